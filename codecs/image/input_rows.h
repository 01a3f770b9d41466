#pragma once
// The input image read band by band for a conversion that needs every pixel
// once: a non-interlaced 8-bit RGB/RGBA PNG (what the application hands over)
// is decoded as its rows are asked for, so decoding overlaps the conversion
// and the whole picture never sits in memory; any other file is decoded whole
// first. Errors and limits are those of read_input.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "codecs/image/prepared_input.h"

namespace codecs {

class PngRowReader;
class PngInflatedRows;

class InputRows {
public:
    // Reads the file and everything up to the first row: recognition, the
    // header and acceptance as 8-bit RGB/RGBA.
    static Result<InputRows> open(const std::filesystem::path& path, const DecodeLimits& limits = {});
    static Result<InputRows> open(std::vector<std::uint8_t> file, const DecodeLimits& limits = {});

    InputRows(InputRows&&) noexcept;
    InputRows& operator=(InputRows&&) noexcept;
    ~InputRows();

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    bool has_alpha() const { return has_alpha_; }
    // The embedded profile's bytes, when the file has one.
    const std::optional<std::vector<std::uint8_t>>& icc() const { return icc_; }

    // The next `count` rows over white, 3 bytes per pixel, and their alpha
    // when `alpha` is given and the image has one. Rows of a damaged file
    // come back white; error() then says why. One caller at a time.
    void read(std::uint32_t count, std::uint8_t* rgb, std::uint8_t* alpha);

    // Decodes whatever has not been read, so that damage anywhere is known.
    void drain();

    // The first decoding failure.
    const std::optional<ImageError>& error() const { return error_; }

private:
    InputRows();

    std::unique_ptr<std::vector<std::uint8_t>> file_;  // the decoder reads from it
    std::unique_ptr<PngRowReader> png_;
    std::unique_ptr<PngInflatedRows> inflated_;  // the fast way to png_'s rows, until it declines
    std::optional<PreparedInput> whole_;
    std::vector<std::uint8_t> rgba_;  // RGBA rows before compositing
    std::uint32_t width_ = 0, height_ = 0, next_row_ = 0;
    bool has_alpha_ = false;
    std::optional<std::vector<std::uint8_t>> icc_;
    std::optional<ImageError> error_;
};

}  // namespace codecs
