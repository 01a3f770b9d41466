#include "velink/src/Conversion.h"

#include <utility>

#include "codecs/output/write_file.h"
#include "velink/src/Failure.h"

namespace velink {

std::string with_input(const std::string& path, const std::function<std::string(codecs::InputRows&)>& convert) {
    auto opened = codecs::InputRows::open(path);
    if (!opened) throw Failure(opened.error().message);
    codecs::InputRows& input = opened.value();
    try {
        return convert(input);
    } catch (const Failure&) {
        input.drain();
        if (input.error()) throw Failure(input.error()->message);
        throw;
    }
}

cms::Transform compile_or_fail(cms::Result<cms::Pipeline> pipeline, std::string_view prefix) {
    if (!pipeline) throw Failure(std::string(prefix) + pipeline.error().diagnostic());
    return cms::compile_transform(std::move(pipeline).value());
}

void encode_and_write(const std::string& path, const codecs::OutputImage& image, codecs::FileKind kind,
                      const codecs::EncodeOptions& options, const codecs::InputRows& input) {
    auto encoded = codecs::encode_image_file(image, kind, options);
    if (input.error()) throw Failure(input.error()->message);
    if (!encoded) throw Failure(encoded.error().text());
    auto written = codecs::write_file(path, encoded->pieces());
    if (!written) throw Failure(written.error().message);
}

std::size_t pixel_bytes(std::uint32_t width, std::uint32_t height, std::size_t channels) {
    // Both sides are at most 2^32 − 1 and channels at most 4: fits 64 bits.
    return std::size_t(width) * std::size_t(height) * channels;
}

}  // namespace velink
