#pragma once
// The rows of a well-formed non-interlaced 8-bit RGB or RGBA PNG, inflated
// in one go with libdeflate (about twice as fast as zlib's streaming
// inflate behind libpng) on a thread of its own while the caller prepares
// its conversion, then unfiltered in place as they are read.
//
// It only ever declines, never fails: a damaged chunk, a stream that is
// short, long or fails its check, or an unknown filter type is found before
// the first row is handed out, and libpng then reads the file as before,
// with its own words for the fault.

#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <vector>

namespace codecs {

class PngInflatedRows {
public:
    // Starts inflating the image data of `file` (which must outlive this)
    // for an image of the given size and 3 or 4 channels.
    PngInflatedRows(std::span<const std::uint8_t> file, std::uint32_t width, std::uint32_t height, int channels);
    ~PngInflatedRows();
    PngInflatedRows(const PngInflatedRows&) = delete;
    PngInflatedRows& operator=(const PngInflatedRows&) = delete;

    // Waits for the inflate; whether the rows can be read from here.
    bool ready();

    // The next `count` rows, width × channels bytes each. After ready().
    void read_rows(std::uint32_t count, std::uint8_t* out);

private:
    void inflate();
    bool inflate_all();

    std::span<const std::uint8_t> file_;
    std::size_t row_bytes_;
    std::uint32_t height_;
    int channels_;
    // height × (1 + row_bytes): filter type, then the row; left uninitialised,
    // as the inflate writes every byte.
    std::unique_ptr<std::uint8_t[]> filtered_;
    std::vector<std::uint8_t> zeros_;  // the row above the first
    std::uint32_t next_row_ = 0;
    bool usable_ = false;
    std::thread worker_;
};

}  // namespace codecs
