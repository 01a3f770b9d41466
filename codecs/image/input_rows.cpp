/*
 * Implements InputRows over two sources. open recognizes a non-interlaced 8-bit RGB or RGBA PNG
 * and keeps a PngRowReader over the owned file bytes, plus a PngInflatedRows when worth_it allows
 * it. Any other file is decoded whole by prepare_input, and its bytes are then dropped. read hands
 * out rows in order, composites RGBA over white, and after the first failure records the error and
 * returns white rows. drain decodes the rows still unread only to bring errors to light.
 */
#include "codecs/image/input_rows.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "codecs/file/read_file.h"
#include "codecs/format/format.h"
#include "codecs/png/png_inflated_rows.h"
#include "codecs/png/png_row_reader.h"

namespace codecs {

// Defined here, where PngRowReader and PngInflatedRows are complete, because the header only
// forward-declares the types that these unique_ptr members destroy.
InputRows::InputRows() = default;
InputRows::InputRows(InputRows&&) noexcept = default;
InputRows& InputRows::operator=(InputRows&&) noexcept = default;
InputRows::~InputRows() = default;

Result<InputRows> InputRows::open(const std::filesystem::path& path, const DecodeLimits& limits) {
    return open(VELMORA_TRY(read_file(path, limits.max_bytes)), limits);
}

Result<InputRows> InputRows::open(std::vector<std::uint8_t> file, const DecodeLimits& limits) {
    InputRows input;
    // png_ and inflated_ read from these bytes, so file_ stays for as long as they do; the
    // whole-file path releases it below.
    input.file_ = std::make_unique<std::vector<std::uint8_t>>(std::move(file));
    const std::span<const std::uint8_t> bytes(*input.file_);

    if (recognize_format(bytes) == ImageFormat::Png) {
        std::unique_ptr<PngRowReader> png = VELMORA_TRY(PngRowReader::open(bytes, limits));
        const bool rgb = png->layout() == ChannelLayout::Rgb, rgba = png->layout() == ChannelLayout::Rgba;
        // Anything else takes the whole-file path, which also decides which
        // of several faults is reported.
        if (!png->interlaced() && png->sample_type() == SampleType::U8 && (rgb || rgba)) {
            input.width_ = png->width();
            input.height_ = png->height();
            input.has_alpha_ = rgba;
            input.icc_ = png->icc();
            if (PngInflatedRows::worth_it(png->width(), png->height(), rgba ? 4 : 3))
                input.inflated_ = std::make_unique<PngInflatedRows>(bytes, png->width(), png->height(), rgba ? 4 : 3);
            input.png_ = std::move(png);
            return input;
        }
    }

    // Invoked at once, so that running out of memory in the whole-file decode becomes the same
    // limit_exceeded error that decode_image returns.
    auto prepared = [&]() -> Result<PreparedInput> {
        try {
            return prepare_input(bytes, limits);
        } catch (const std::bad_alloc&) {
            return ImageError::limit_exceeded("not enough memory to decode the image");
        }
    }();
    input.whole_ = VELMORA_TRY(std::move(prepared));
    input.width_ = input.whole_->width;
    input.height_ = input.whole_->height;
    input.has_alpha_ = input.whole_->alpha.has_value();
    input.icc_ = std::move(input.whole_->icc);
    input.file_.reset();
    return input;
}

void InputRows::read(std::uint32_t count, std::uint8_t* rgb, std::uint8_t* alpha) {
    // Clamped to the rows left: with height 100 and 96 rows already read, a request for 16 yields
    // 4, and the buffers need room only for that count.
    count = std::min(count, height_ - next_row_);
    const std::size_t pixels = std::size_t(count) * width_;
    const std::size_t first = std::size_t(next_row_) * width_;
    next_row_ += count;
    if (whole_) {
        std::memcpy(rgb, whole_->rgb.data() + 3 * first, 3 * pixels);
        if (alpha && whole_->alpha) std::memcpy(alpha, whole_->alpha->data() + first, pixels);
        return;
    }
    // After a failure, every later band is white, with opaque alpha when alpha is requested.
    if (error_) {
        std::memset(rgb, 255, 3 * pixels);
        if (alpha && has_alpha_) std::memset(alpha, 255, pixels);
        return;
    }
    auto read_rows = [&](std::uint8_t* out) -> Result<void> {
        if (inflated_) {
            if (inflated_->read_rows(count, out)) return {};
            // libpng takes over where the fast way stopped: past the rows
            // already given, it reads on as it would have from the start.
            const std::uint32_t given = inflated_->rows_given();
            inflated_.reset();
            std::vector<std::uint8_t> skipped(png_->row_bytes());
            // Rows are re-read one at a time into a scratch row, which brings libpng to the point
            // where the fast reader stopped.
            for (std::uint32_t row = 0; row < given; ++row) VELMORA_TRY(png_->read_rows(1, skipped.data()));
        }
        return png_->read_rows(count, out);
    };
    Result<void> rows;
    if (!has_alpha_) {
        rows = read_rows(rgb);
    } else {
        // The RGBA band is staged in rgba_, which is reused across calls, and then composited into
        // rgb and, when given, into alpha.
        rgba_.resize(4 * pixels);
        rows = read_rows(rgba_.data());
        if (rows)
            composite_over_white(rgba_, std::span(rgb, 3 * pixels),
                                 alpha ? std::span(alpha, pixels) : std::span<std::uint8_t>());
    }
    // Only the first failure is kept; later calls take the white branch above and decode nothing.
    if (!rows) {
        error_ = rows.error();
        std::memset(rgb, 255, 3 * pixels);
        if (alpha) std::memset(alpha, 255, pixels);
        return;
    }
    // Runs when the last row is out and libpng has read the rows itself; while inflated_ served
    // them, libpng never got that far.
    if (next_row_ == height_ && !inflated_) png_->finish();
}

void InputRows::drain() {
    // Nothing to do for a whole-file input (no png_), after an error, or when every row has been
    // read.
    if (!png_ || error_ || next_row_ == height_) return;
    std::vector<std::uint8_t> rgb(std::size_t(width_) * 3 * 16);
    while (next_row_ < height_ && !error_) read(16, rgb.data(), nullptr);
}

}  // namespace codecs
