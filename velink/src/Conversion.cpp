/*
 * Takes a command from its opened input to its written output. with_input opens the picture and
 * picks its source profile before the conversion runs. compile_or_fail and encode_and_write turn
 * lower-layer errors into Failure lines. In both with_input and encode_and_write, a damaged input
 * is reported before any other failure.
 */
#include "velink/src/Conversion.h"

#include <utility>

#include "codecs/output/write_file.h"
#include "velink/src/ErrorLines.h"
#include "velink/src/SourceProfile.h"

namespace velink {

std::string with_input(const std::string& path,
                       const std::function<std::string(codecs::InputRows&, const cms::Profile&)>& convert) {
    codecs::InputRows input = value_or_fail(codecs::InputRows::open(path), input_line);
    // Opening and profile choice sit outside the try, so their failures propagate without draining
    // the input.
    const cms::Profile source = choose_source_profile(input.icc());
    try {
        return convert(input, source);
    } catch (const Failure&) {
        // Only Failure is caught here; any other exception leaves without the rest of the input
        // being decoded.
        input.drain();
        if (input.error()) throw Failure(input_line(*input.error()));
        // An undamaged input keeps the conversion's own message.
        throw;
    }
}

cms::Transform compile_or_fail(cms::Result<cms::Pipeline> pipeline, std::string_view step) {
    return cms::compile_transform(
        value_or_fail(std::move(pipeline), [&](const cms::CmsError& error) { return engine_line(step, error); }));
}

void encode_and_write(const std::string& path, const codecs::OutputImage& image, codecs::FileKind kind,
                      const codecs::EncodeOptions& options, const codecs::InputRows& input) {
    auto encoded = codecs::encode_image_file(image, kind, options);
    // Checked before the encoder's result, so a damaged input wins over any encoder error.
    if (input.error()) throw Failure(input_line(*input.error()));
    if (!encoded) throw Failure(output_line(encoded.error()));
    // write_file is reached only after encoding succeeded, so a failed encode makes this call
    // write nothing.
    value_or_fail(codecs::write_file(path, encoded->pieces()), output_line);
}

std::size_t pixel_bytes(std::uint32_t width, std::uint32_t height, std::size_t channels) {
    // Both sides are at most 2^32 − 1 and channels at most 4: fits 64 bits.
    return std::size_t(width) * std::size_t(height) * channels;
}

}  // namespace velink
