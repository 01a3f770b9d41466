#pragma once
// The rows of a well-formed non-interlaced 8-bit RGB or RGBA PNG, inflated
// by a thread of its own into one block while the caller converts the rows
// already there, and unfiltered in place as they are read. Decoding then
// runs beside the conversion instead of in turns with it.
//
// It never fails; it stops: at a damaged image data chunk (all are checked
// before the first row), a stream that is short, long or fails its check,
// or an unknown filter type, read_rows() declines and says how many rows it
// gave. The caller then lets libpng read the file from there, with libpng's
// own handling and words for the fault. The last row is given only once the
// stream's check has passed.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace codecs {

class PngInflatedRows {
public:
    // Pictures of up to this many bytes once inflated (a 600 × 1800 mm banner
    // at 120 dpi is 72 MB) are worth holding whole; larger ones stream
    // through libpng, which never holds the whole picture.
    static constexpr std::uint64_t kMaxInflatedBytes = std::uint64_t(256) << 20;
    static bool worth_it(std::uint32_t width, std::uint32_t height, int channels) {
        return std::uint64_t(height) * (std::uint64_t(width) * std::uint64_t(channels) + 1) <= kMaxInflatedBytes;
    }

    // Starts inflating the image data of `file` (which must outlive this)
    // for an image of the given size and 3 or 4 channels.
    PngInflatedRows(std::span<const std::uint8_t> file, std::uint32_t width, std::uint32_t height, int channels);
    ~PngInflatedRows();
    PngInflatedRows(const PngInflatedRows&) = delete;
    PngInflatedRows& operator=(const PngInflatedRows&) = delete;

    // The next `count` rows, width × channels bytes each, once inflated;
    // false, with nothing written, where the fast way stops.
    bool read_rows(std::uint32_t count, std::uint8_t* out);
    // Rows given so far.
    std::uint32_t rows_given() const { return next_row_; }

private:
    void inflate();
    bool inflate_all();
    void publish(std::size_t bytes);

    std::span<const std::uint8_t> file_;
    std::size_t row_bytes_;
    std::uint32_t height_;
    int channels_;
    std::size_t size_;  // height × (1 + row_bytes): filter type, then the row
    // Left uninitialised: the inflate writes every byte before it is read.
    std::unique_ptr<std::uint8_t[]> filtered_;
    std::vector<std::uint8_t> zeros_;  // the row above the first
    std::uint32_t next_row_ = 0;

    std::mutex mutex_;
    std::condition_variable more_;
    std::size_t ready_bytes_ = 0;  // inflated and safe to read
    bool ended_ = false;           // the worker is done: every byte is in, or it stopped
    bool stopping_ = false;        // the reader is gone
    std::thread worker_;
};

}  // namespace codecs
