#pragma once
// PNG input through libpng, row by row: the header (with the embedded
// profile) is read when opened, the rows as they are asked for. Palette and
// low-bit gray are expanded to 8 bits, transparency chunks to an alpha
// channel; 16-bit samples stay 16-bit, in the machine's byte order.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codecs/image/decode.h"
#include "codecs/image/result.h"

namespace codecs {

class PngRowReader {
public:
    // Reads the header and checks the limits against the declared size.
    // `file` must outlive the reader.
    static Result<std::unique_ptr<PngRowReader>> open(std::span<const std::uint8_t> file, const DecodeLimits& limits);
    ~PngRowReader();
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    ChannelLayout layout() const { return layout_; }
    SampleType sample_type() const { return sample_type_; }
    std::size_t row_bytes() const { return row_bytes_; }
    // Interlaced rows are complete only after the last pass: read them all at once.
    bool interlaced() const { return interlaced_; }
    const std::optional<std::vector<std::uint8_t>>& icc() const { return icc_; }

    // The next `count` rows, row_bytes() each; an interlaced image must be
    // read whole in one call. On failure the error stays and every later
    // call fails too.
    Result<void> read_rows(std::uint32_t count, std::uint8_t* out);

    // Every pixel is in; a damaged or missing tail (IEND) loses nothing.
    void finish();

    struct State;  // libpng's handles and the read position

private:
    explicit PngRowReader(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
    std::uint32_t width_ = 0, height_ = 0;
    ChannelLayout layout_ = ChannelLayout::Rgb;
    SampleType sample_type_ = SampleType::U8;
    std::size_t row_bytes_ = 0;
    bool interlaced_ = false;
    std::uint32_t rows_read_ = 0;
    std::optional<std::vector<std::uint8_t>> icc_;
};

}  // namespace codecs
