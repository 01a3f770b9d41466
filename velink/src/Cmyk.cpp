#include <tbb/enumerable_thread_specific.h>

#include <string>
#include <vector>

#include "cms/transform.h"
#include "cms/write.h"
#include "codecs/image/input_rows.h"
#include "codecs/output/row_turns.h"
#include "velink/src/Commands.h"
#include "velink/src/Conversion.h"
#include "velink/src/Failure.h"
#include "velink/src/OutputKind.h"
#include "velink/src/PrinterProfile.h"
#include "velink/src/SameFile.h"
#include "velink/src/Texts.h"

namespace velink {
namespace {

// Ink rows made from the input as the writer asks for them: each band reads
// its rows in turn (decoding goes forward only), then converts them while
// the next band reads.
class InkRows {
public:
    InkRows(codecs::InputRows& input, const cms::Transform& transform) : input_(input), transform_(transform) {}

    void operator()(std::uint32_t first, std::uint32_t count, std::uint8_t* ink) {
        std::vector<std::uint8_t>& rgb = rgb_.local();
        rgb.resize(std::size_t(count) * input_.width() * 3);
        turns_.take(first, count, [&] { input_.read(count, rgb.data(), nullptr); });
        // Row by row: each band is one thread's work, the bands themselves
        // run in parallel.
        const std::size_t width = input_.width();
        for (std::uint32_t row = 0; row < count; ++row)
            cms::apply_rgb8(transform_, std::span(rgb).subspan(row * width * 3, width * 3),
                            std::span(ink + row * width * 4, width * 4), 4);
    }

private:
    codecs::InputRows& input_;
    const cms::Transform& transform_;
    tbb::enumerable_thread_specific<std::vector<std::uint8_t>> rgb_;
    codecs::RowTurns turns_;
};

std::string convert(const Args& args, codecs::InputRows& input, const cms::Profile& source) {
    const auto printer = load_printer_profile(args.profile);
    cms::Transform transform =
        compile_or_fail(cms::build_pipeline(source, *printer, args.intent, true), texts::kConversionSetupFailed);
    // Paper white stays unprinted, except where the user asked for the
    // paper's own tint to be simulated.
    if (args.intent != cms::RenderingIntent::AbsoluteColorimetric)
        cms::preserve_white(transform, source.color_space, printer->color_space);

    std::vector<std::uint8_t> written_profile;
    std::span<const std::uint8_t> icc;
    if (printer->raw_icc) {
        icc = *printer->raw_icc;
    } else {
        written_profile = cms::write_profile(*printer);
        icc = written_profile;
    }

    InkRows ink(input, transform);
    codecs::OutputImage image;
    image.width = input.width();
    image.height = input.height();
    image.layout = codecs::ChannelLayout::Cmyk;
    image.rows = std::ref(ink);
    image.icc = icc;
    if (args.dpi) image.resolution = codecs::Resolution{*args.dpi, *args.dpi};

    encode_and_write(*args.output, image, cmyk_file_kind(*args.output), codecs::cmyk_encode_options(args.quality),
                     input);
    return "ok " + std::to_string(input.width()) + "x" + std::to_string(input.height()) + " cmyk";
}

}  // namespace

std::string convert_to_cmyk(const Args& args) {
    if (!args.output) throw Failure(std::string(texts::kNoOutput));
    refuse_overlapping_outputs(args.input, *args.output, nullptr);
    return with_input(
        args.input, [&](codecs::InputRows& input, const cms::Profile& source) { return convert(args, input, source); });
}

}  // namespace velink
