#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "cms/gamut.h"
#include "cms/transform.h"
#include "codecs/image/input_rows.h"
#include "codecs/output/row_turns.h"
#include "velink/src/Commands.h"
#include "velink/src/Conversion.h"
#include "velink/src/ErrorLines.h"
#include "velink/src/Failure.h"
#include "velink/src/Percent.h"
#include "velink/src/PrinterProfile.h"
#include "velink/src/SameFile.h"
#include "velink/src/Texts.h"

namespace velink {
namespace {

// The writer options of the proof and mask PNGs: the defaults.
const codecs::EncodeOptions kPngOptions{};

// The input kept whole for the gamut check, filled as the proof's bands read
// it: decoding overlaps the proof's conversion and compression.
class SourcePixels {
public:
    explicit SourcePixels(codecs::InputRows& input)
        : input_(input), width_(input.width()),
          rgb_(std::make_unique_for_overwrite<std::uint8_t[]>(pixel_bytes(input.width(), input.height(), 3))),
          alpha_(input.has_alpha()
                     ? std::make_unique_for_overwrite<std::uint8_t[]>(pixel_bytes(input.width(), input.height(), 1))
                     : nullptr) {}

    // Rows [first, first + count), read in turn: decoding goes forward only.
    void read(std::uint32_t first, std::uint32_t count) {
        turns_.take(first, count, [&] {
            const std::size_t at = std::size_t(first) * width_;
            input_.read(count, rgb_.get() + 3 * at, alpha_ ? alpha_.get() + at : nullptr);
        });
    }

    std::span<const std::uint8_t> rgb(std::size_t first_pixel, std::size_t pixels) const {
        return {rgb_.get() + 3 * first_pixel, 3 * pixels};
    }
    std::span<const std::uint8_t> alpha(std::size_t first_pixel, std::size_t pixels) const {
        return alpha_ ? std::span<const std::uint8_t>(alpha_.get() + first_pixel, pixels)
                      : std::span<const std::uint8_t>();
    }

private:
    codecs::InputRows& input_;
    std::size_t width_;
    std::unique_ptr<std::uint8_t[]> rgb_;
    std::unique_ptr<std::uint8_t[]> alpha_;
    codecs::RowTurns turns_;
};

// An RGBA image whose rows are made as the PNG writer asks for them, so that
// neither the proof nor the mask exists whole in memory.
codecs::OutputImage rgba_rows(const codecs::InputRows& input, codecs::RowSource rows) {
    codecs::OutputImage image;
    image.width = input.width();
    image.height = input.height();
    image.layout = codecs::ChannelLayout::Rgba;
    image.rows = std::move(rows);
    return image;
}

// The gamut check's pipelines and grid. They do not need the proof, so
// they are made on the side while the proof is converted and compressed;
// a failure is reported when they are asked for, after the proof is
// written, as if made then. Should the proof fail first, the group cancels
// and waits for the setup as the stack unwinds.
class GamutSetup {
public:
    GamutSetup(const cms::Profile& source, const cms::Profile& printer) {
        group_.run([this, &source, &printer] {
            try {
                pipelines_.emplace(cms::gamut_pipelines(source, printer));
                if (pipelines_->ok()) grid_ = cms::delta_e_grid(pipelines_->value());
            } catch (...) {
                failure_ = std::current_exception();
            }
        });
    }

    // Waits for the setup; throws its failure.
    void wait() {
        group_.wait();
        if (failure_) std::rethrow_exception(failure_);
        if (!pipelines_->ok()) throw Failure(engine_line(texts::kGamutSetupFailed, pipelines_->error()));
    }

    // After wait().
    const cms::GamutPipelines& pipelines() const { return pipelines_->value(); }
    const std::optional<cms::Clut>& grid() const { return grid_; }

private:
    std::optional<cms::Result<cms::GamutPipelines>> pipelines_;
    std::optional<cms::Clut> grid_;
    std::exception_ptr failure_;
    tbb::task_group group_;
};

void write_proof(const Args& args, const codecs::InputRows& input, SourcePixels& source,
                 const cms::Profile& source_profile, const cms::Profile& printer) {
    const cms::Transform transform =
        compile_or_fail(cms::soft_proof_pipeline(source_profile, printer, args.intent), texts::kPreviewSetupFailed);
    const std::size_t width = input.width();
    // Converted straight into the RGBA rows: the fourth byte of each pixel
    // is left alone by the transform and then takes the alpha.
    auto proof_rows = [&](std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
        source.read(first, count);
        const std::size_t begin = first * width, pixels = count * width;
        cms::apply_rgb8(transform, source.rgb(begin, pixels), std::span(out, 4 * pixels), 4);
        const auto alpha = source.alpha(begin, pixels);
        for (std::size_t i = 0; i < pixels; ++i) out[4 * i + 3] = alpha.empty() ? 255 : alpha[i];
    };
    encode_and_write(*args.output, rgba_rows(input, proof_rows), codecs::FileKind::Png, kPngOptions, input);
}

// Counts the pixels out of gamut, writing the mask when one is asked for.
cms::GamutCount check_gamut(const Args& args, const codecs::InputRows& input, const SourcePixels& source,
                            const GamutSetup& setup) {
    const std::size_t width = input.width();
    auto check = [&](std::size_t begin, std::size_t pixels, std::span<std::uint8_t> mask) {
        return cms::gamut_check(source.rgb(begin, pixels), source.alpha(begin, pixels), setup.pipelines(), setup.grid(),
                                args.threshold, mask);
    };
    if (!args.mask) return check(0, width * input.height(), {});

    // The mask rows count the pixels as they are made; each row is made once.
    std::atomic<std::uint64_t> out{0}, considered{0};
    auto mask_rows = [&](std::uint32_t first, std::uint32_t rows, std::uint8_t* bytes) {
        const std::size_t pixels = rows * width;
        std::memset(bytes, 0, 4 * pixels);
        const cms::GamutCount part = check(first * width, pixels, std::span(bytes, 4 * pixels));
        out += part.out;
        considered += part.considered;
    };
    encode_and_write(*args.mask, rgba_rows(input, mask_rows), codecs::FileKind::Png, kPngOptions, input);
    return {out.load(), considered.load()};
}

std::string proof_and_check(const Args& args, codecs::InputRows& input, const cms::Profile& source_profile) {
    const auto printer = load_printer_profile(args.profile);
    SourcePixels source(input);
    GamutSetup gamut(source_profile, *printer);
    write_proof(args, input, source, source_profile, *printer);
    gamut.wait();
    const cms::GamutCount count = check_gamut(args, input, source, gamut);
    return "ok gamut_out_percent=" + format_percent(count.out, count.considered);
}

}  // namespace

std::string soft_proof(const Args& args) {
    if (!args.output) throw Failure(std::string(texts::kNoOutput));
    refuse_overlapping_outputs(args.input, *args.output, args.mask ? &*args.mask : nullptr);
    return with_input(args.input, [&](codecs::InputRows& input, const cms::Profile& source) {
        return proof_and_check(args, input, source);
    });
}

}  // namespace velink
