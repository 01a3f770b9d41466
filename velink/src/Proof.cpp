#include <string>
#include <vector>

#include "cms/gamut.h"
#include "cms/transform.h"
#include "velink/src/Commands.h"
#include "velink/src/Conversion.h"
#include "velink/src/Failure.h"
#include "velink/src/Percent.h"
#include "velink/src/PrinterProfile.h"
#include "velink/src/Texts.h"

namespace velink {
namespace {

codecs::OutputImage rgba_image(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels) {
    codecs::OutputImage image;
    image.width = width;
    image.height = height;
    image.layout = codecs::ChannelLayout::Rgba;
    image.pixels = pixels;
    return image;
}

// The writer options of the proof and mask PNGs: the defaults.
const codecs::EncodeOptions kPngOptions{};

}  // namespace

std::string soft_proof(const Args& args) {
    if (!args.output) throw Failure(std::string(texts::kNoOutput));
    const codecs::PreparedInput input = read_input_image(args.input);
    const auto printer = load_printer_profile(args.profile);

    {
        const cms::Transform transform = compile_or_fail(
            cms::soft_proof_pipeline(input.profile, *printer, args.intent), texts::kPreviewSetupFailed);
        // Converted straight into the RGBA buffer: the fourth byte of each
        // pixel is left alone by the transform and then takes the alpha.
        PixelBuffer buffer(pixel_bytes(input.width, input.height, 4));
        const std::span<std::uint8_t> proof = buffer.bytes();
        cms::apply_rgb8(transform, input.rgb, proof, 4);
        const std::size_t pixels = proof.size() / 4;
        for (std::size_t i = 0; i < pixels; ++i) proof[4 * i + 3] = input.alpha ? (*input.alpha)[i] : 255;
        encode_and_write(*args.output, rgba_image(input.width, input.height, proof), codecs::FileKind::Png,
                         kPngOptions);
    }

    auto pipelines = cms::gamut_pipelines(input.profile, *printer);
    if (!pipelines) throw Failure(std::string(texts::kGamutSetupFailed) + pipelines.error().diagnostic());
    std::vector<std::uint8_t> mask;
    if (args.mask) mask.assign(pixel_bytes(input.width, input.height, 4), 0);
    const std::span<const std::uint8_t> alpha =
        input.alpha ? std::span<const std::uint8_t>(*input.alpha) : std::span<const std::uint8_t>();
    const cms::GamutCount count = cms::gamut_check(input.rgb, alpha, pipelines.value(), args.threshold, mask);
    if (args.mask)
        encode_and_write(*args.mask, rgba_image(input.width, input.height, mask), codecs::FileKind::Png, kPngOptions);
    return "ok gamut_out_percent=" + format_percent(count.out, count.considered);
}

}  // namespace velink
