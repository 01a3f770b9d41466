#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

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

// The writer options of the proof and mask PNGs: the defaults.
const codecs::EncodeOptions kPngOptions{};

// An RGBA image whose rows are made as the PNG writer asks for them, so that
// neither the proof nor the mask exists whole in memory.
codecs::OutputImage rgba_rows(const codecs::PreparedInput& input, codecs::RowSource rows) {
    codecs::OutputImage image;
    image.width = input.width;
    image.height = input.height;
    image.layout = codecs::ChannelLayout::Rgba;
    image.rows = std::move(rows);
    return image;
}

std::span<const std::uint8_t> alpha_of(const codecs::PreparedInput& input) {
    return input.alpha ? std::span<const std::uint8_t>(*input.alpha) : std::span<const std::uint8_t>();
}

}  // namespace

std::string soft_proof(const Args& args) {
    if (!args.output) throw Failure(std::string(texts::kNoOutput));
    const codecs::PreparedInput input = read_input_image(args.input);
    const auto printer = load_printer_profile(args.profile);
    const std::span<const std::uint8_t> alpha = alpha_of(input);
    const std::size_t width = input.width;

    {
        const cms::Transform transform = compile_or_fail(
            cms::soft_proof_pipeline(input.profile, *printer, args.intent), texts::kPreviewSetupFailed);
        // Converted straight into the RGBA rows: the fourth byte of each
        // pixel is left alone by the transform and then takes the alpha.
        auto proof_rows = [&](std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
            const std::size_t begin = first * width, pixels = count * width;
            cms::apply_rgb8(transform, std::span(input.rgb).subspan(3 * begin, 3 * pixels),
                            std::span(out, 4 * pixels), 4);
            for (std::size_t i = 0; i < pixels; ++i) out[4 * i + 3] = alpha.empty() ? 255 : alpha[begin + i];
        };
        encode_and_write(*args.output, rgba_rows(input, proof_rows), codecs::FileKind::Png, kPngOptions);
    }

    auto pipelines = cms::gamut_pipelines(input.profile, *printer);
    if (!pipelines) throw Failure(std::string(texts::kGamutSetupFailed) + pipelines.error().diagnostic());
    const auto grid = cms::delta_e_grid(pipelines.value());
    auto check = [&](std::size_t begin, std::size_t pixels, std::span<std::uint8_t> mask) {
        return cms::gamut_check(std::span(input.rgb).subspan(3 * begin, 3 * pixels),
                                alpha.empty() ? alpha : alpha.subspan(begin, pixels), pipelines.value(), grid,
                                args.threshold, mask);
    };

    cms::GamutCount count;
    if (args.mask) {
        // The mask rows count the pixels as they are made; each row is made once.
        std::atomic<std::uint64_t> out{0}, considered{0};
        auto mask_rows = [&](std::uint32_t first, std::uint32_t rows, std::uint8_t* bytes) {
            const std::size_t pixels = rows * width;
            std::memset(bytes, 0, 4 * pixels);
            const cms::GamutCount part = check(first * width, pixels, std::span(bytes, 4 * pixels));
            out += part.out;
            considered += part.considered;
        };
        encode_and_write(*args.mask, rgba_rows(input, mask_rows), codecs::FileKind::Png, kPngOptions);
        count = {out.load(), considered.load()};
    } else {
        count = check(0, std::size_t(input.width) * input.height, {});
    }
    return "ok gamut_out_percent=" + format_percent(count.out, count.considered);
}

}  // namespace velink
