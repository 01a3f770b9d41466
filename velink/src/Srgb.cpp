// `srgb`: any picture velink reads, shown as it looks — through its embedded
// profile, or the one its kind implies — in 8-bit sRGB.

#include <tbb/enumerable_thread_specific.h>

#include <optional>
#include <string>
#include <vector>

#include "cms/builtin.h"
#include "cms/transform_any.h"
#include "codecs/file/read_file.h"
#include "codecs/image/decode.h"
#include "codecs/output/encode.h"
#include "codecs/output/write_file.h"
#include "velink/src/Commands.h"
#include "velink/src/Conversion.h"
#include "velink/src/DisplaySamples.h"
#include "velink/src/ErrorLines.h"
#include "velink/src/Failure.h"
#include "velink/src/SameFile.h"
#include "velink/src/Texts.h"

namespace velink {
namespace {

// The embedded profile when it parses and describes as many colour
// channels as the picture has; anything else is ignored, as for `cmyk`.
std::optional<cms::Profile> embedded_profile(const std::optional<std::vector<std::uint8_t>>& icc, int channels) {
    if (!icc) return std::nullopt;
    auto parsed = cms::parse_profile(*icc);
    if (!parsed.ok()) return std::nullopt;
    const cms::ColorSpace space = parsed.value().color_space;
    if (space.kind == cms::ColorSpaceKind::Unknown || int(cms::channel_count(space)) != channels) return std::nullopt;
    return std::move(parsed).value();
}

// Relative colorimetric with black point compensation, as the soft proof
// shows a print: a CMYK file reopened looks like its proof did.
cms::Result<cms::Pipeline> to_srgb(const cms::Profile& source) {
    return cms::build_pipeline(source, cms::builtin_profile(cms::BuiltinProfile::Srgb),
                               cms::RenderingIntent::RelativeColorimetric, true);
}

// The transform from the picture's colours to sRGB; none when they are sRGB
// already (RGB and gray without a usable profile), so they pass unchanged.
std::optional<cms::Transform> display_transform(const std::optional<std::vector<std::uint8_t>>& icc, int channels) {
    if (auto embedded = embedded_profile(icc, channels)) {
        // A profile the engine cannot build from counts as no profile.
        if (auto pipeline = to_srgb(*embedded); pipeline.ok())
            return cms::compile_transform(std::move(pipeline).value());
    }
    if (channels != 4) return std::nullopt;
    return compile_or_fail(to_srgb(cms::builtin_profile(cms::BuiltinProfile::CoatedCmyk)),
                           texts::kConversionSetupFailed);
}

// RGBA rows made as the PNG writer asks for them.
class SrgbRows {
public:
    SrgbRows(const DisplaySamples& samples, const std::optional<cms::Transform>& transform, std::uint32_t width)
        : samples_(samples), transform_(transform), width_(width) {}

    void operator()(std::uint32_t first, std::uint32_t count, std::uint8_t* rgba) {
        std::vector<std::uint8_t>& colour = colour_.local();
        std::vector<std::uint8_t>& alpha = alpha_.local();
        const std::size_t channels = std::size_t(samples_.colour_channels());
        colour.resize(width_ * channels);
        alpha.resize(width_);
        for (std::uint32_t r = 0; r < count; ++r) {
            std::uint8_t* out = rgba + std::size_t(r) * width_ * 4;
            samples_.row(first + r, colour.data(), alpha.data());
            if (transform_) {
                cms::apply_8bit(*transform_, colour, channels, std::span(out, width_ * 4), 4);
            } else {
                for (std::size_t x = 0; x < width_; ++x)
                    for (std::size_t c = 0; c < 3; ++c) out[4 * x + c] = colour[x * channels + (channels == 1 ? 0 : c)];
            }
            for (std::size_t x = 0; x < width_; ++x) out[4 * x + 3] = alpha[x];
        }
    }

private:
    const DisplaySamples& samples_;
    const std::optional<cms::Transform>& transform_;
    std::size_t width_;
    tbb::enumerable_thread_specific<std::vector<std::uint8_t>> colour_, alpha_;
};

}  // namespace

std::string render_srgb(const Args& args) {
    if (!args.output) throw Failure(std::string(texts::kNoOutput));
    refuse_overlapping_outputs(args.input, *args.output, nullptr);
    const codecs::DecodeLimits limits;
    const auto file = value_or_fail(codecs::read_file(args.input, limits.max_bytes), input_line);
    const codecs::DecodedImage image = value_or_fail(codecs::decode_image(file, limits), input_line);

    const DisplaySamples samples(image);
    const std::optional<cms::Transform> transform = display_transform(image.icc, samples.colour_channels());
    SrgbRows rows(samples, transform, image.width);
    codecs::OutputImage output;
    output.width = image.width;
    output.height = image.height;
    output.layout = codecs::ChannelLayout::Rgba;
    output.rows = std::ref(rows);
    const auto encoded = value_or_fail(codecs::encode_image_file(output, codecs::FileKind::Png, {}), output_line);
    value_or_fail(codecs::write_file(*args.output, encoded.pieces()), output_line);
    return "ok " + std::to_string(image.width) + "x" + std::to_string(image.height) + " srgb";
}

}  // namespace velink
