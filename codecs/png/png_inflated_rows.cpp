/*
 * Inflates a PNG's joined IDAT data on a worker thread into one buffer of filtered rows, while
 * read_rows unfilters and copies rows as soon as they are fully inflated. The constructor starts
 * the worker. inflate wraps inflate_all so that an exception counts as an incomplete run, and the
 * destructor sets stopping_ and joins. Worker and reader share ready_bytes_, ended_ and stopping_
 * under mutex_, signalled through more_. The reader touches only bytes of filtered_ below a
 * ready_bytes_ value it saw under the lock. Every fault ends as a false return from read_rows,
 * never as an error report.
 */
#include "codecs/png/png_inflated_rows.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "codecs/image/endian.h"

namespace codecs {
namespace {

// Bytes inflated between two reports to the reader.
constexpr std::size_t kStep = std::size_t(1) << 18;

// The zlib stream of the image data: the data of every IDAT chunk, which
// must follow each other with intact CRCs. Empty when anything is amiss.
std::vector<std::span<const std::uint8_t>> image_data_pieces(std::span<const std::uint8_t> file) {
    std::vector<std::span<const std::uint8_t>> pieces;
    bool in_image_data = false;
    // Starts after the 8-byte signature. Each chunk needs 12 bytes of length, type and CRC around
    // its data.
    for (std::size_t at = 8; file.size() - at >= 12;) {
        const std::uint32_t length = be32(file, at);
        // A length that runs past the bytes left after the 12 framing bytes means a cut chunk.
        if (length > file.size() - at - 12) return {};
        const bool idat = std::memcmp(&file[at + 4], "IDAT", 4) == 0;
        // The first other chunk after the image data ends the run, so IDATs must be consecutive.
        if (in_image_data && !idat) return pieces;
        if (idat) {
            in_image_data = true;
            // The CRC covers the type and the data, which is length + 4 bytes starting at the
            // type.
            if (libdeflate_crc32(0, &file[at + 4], length + 4) != be32(file, at + 8 + length)) return {};
            pieces.push_back(file.subspan(at + 8, length));
        } else if (std::memcmp(&file[at + 4], "IEND", 4) == 0) {
            break;
        }
        at += 12 + std::size_t(length);
    }
    // A file with no IDAT at all also gives an empty list.
    return in_image_data ? pieces : std::vector<std::span<const std::uint8_t>>{};
}

// The Paeth predictor. pa, pb and pc are the distances of a + b − c from a, b and c, and ties
// prefer a, then b. Example: a=10, b=20, c=15 gives pa=5, pb=5, pc=0, so c is returned.
inline std::uint8_t paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes one row's filter in place; `prior` is the unfiltered row above.
template <int Bpp>
void unfilter(std::uint8_t type, std::uint8_t* row, const std::uint8_t* prior, std::size_t n) {
    // Types 1 to 4 are Sub, Up, Average and Paeth. Type 0 and anything else leave the row as it
    // is, and read_rows rejects types above 4 before calling this.
    switch (type) {
        case 1:
            for (std::size_t i = Bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + row[i - Bpp]);
            break;
        case 2:
            for (std::size_t i = 0; i < n; ++i) row[i] = std::uint8_t(row[i] + prior[i]);
            break;
        case 3:
            // The first Bpp bytes have no left neighbour, which counts as zero.
            for (std::size_t i = 0; i < Bpp && i < n; ++i) row[i] = std::uint8_t(row[i] + (prior[i] >> 1));
            // The sum is taken in int before halving, so 200 + 100 gives 150 rather than a wrapped
            // byte.
            for (std::size_t i = Bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + ((row[i - Bpp] + prior[i]) >> 1));
            break;
        case 4:
            for (std::size_t i = 0; i < Bpp && i < n; ++i) row[i] = std::uint8_t(row[i] + prior[i]);
            for (std::size_t i = Bpp; i < n; ++i)
                row[i] = std::uint8_t(row[i] + paeth(row[i - Bpp], prior[i], prior[i - Bpp]));
            break;
        default: break;
    }
}

// Owns a z_stream. inflateEnd runs only when inflateInit succeeded, and zero-initialisation gives
// zlib default allocators and empty input.
struct Inflater {
    z_stream z{};
    bool ready = false;
    Inflater() { ready = inflateInit(&z) == Z_OK; }
    ~Inflater() {
        if (ready) inflateEnd(&z);
    }
};

}  // namespace

// One filter byte precedes each row. For width 100 with 4 channels, row_bytes_ is 400, and a
// height of 50 makes size_ 50 × 401 = 20050.
PngInflatedRows::PngInflatedRows(std::span<const std::uint8_t> file, std::uint32_t width, std::uint32_t height,
                                 int channels)
    : file_(file), row_bytes_(std::size_t(width) * std::size_t(channels)), height_(height), channels_(channels),
      size_(std::size_t(height) * (row_bytes_ + 1)) {
    // The worker starts only after every member it uses has been initialised.
    worker_ = std::thread([this] { inflate(); });
}

PngInflatedRows::~PngInflatedRows() {
    {
        std::lock_guard lock(mutex_);
        // The worker checks stopping_ once per inflate step, so the join waits for at most one
        // step.
        stopping_ = true;
    }
    if (worker_.joinable()) worker_.join();
}

void PngInflatedRows::publish(std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        // Callers pass values that never shrink, so readers only ever see the ready region grow.
        ready_bytes_ = bytes;
    }
    more_.notify_all();
}

void PngInflatedRows::inflate() {
    // On its own thread: nothing may escape, and running out of memory is
    // one more reason to leave the file to libpng.
    bool complete = false;
    try {
        complete = inflate_all();
    } catch (...) {
        complete = false;
    }
    {
        std::lock_guard lock(mutex_);
        // On success every byte becomes readable, including the withheld last row. On failure the
        // last published count stays, so rows already published can still be read.
        if (complete) ready_bytes_ = size_;
        ended_ = true;
    }
    more_.notify_all();
}

bool PngInflatedRows::inflate_all() {
    // Only 3- and 4-byte pixels have unfilter instantiations.
    if (channels_ != 3 && channels_ != 4) return false;
    const auto pieces = image_data_pieces(file_);
    if (pieces.empty()) return false;
    filtered_ = std::make_unique_for_overwrite<std::uint8_t[]>(size_);
    // The all-zero prior row that the Up, Average and Paeth filters use for the first row.
    zeros_.assign(row_bytes_, 0);
    Inflater inflater;
    if (!inflater.ready) return false;
    z_stream& z = inflater.z;
    std::size_t produced = 0, piece = 0;
    // Empty input makes the first loop turn load the first piece.
    z.avail_in = 0;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return false;
        }
        if (z.avail_in == 0) {
            if (piece == pieces.size()) return false;  // the stream ends early
            z.next_in = const_cast<std::uint8_t*>(pieces[piece].data());
            z.avail_in = uInt(std::min<std::size_t>(pieces[piece].size(), 0x7FFFFFFF));
            ++piece;
        }
        z.next_out = filtered_.get() + produced;
        // Each call writes at most kStep (262144) bytes, so progress is published at that pace. It
        // never writes past size_.
        z.avail_out = uInt(std::min(kStep, size_ - produced));
        const int status = ::inflate(&z, Z_NO_FLUSH);
        produced = std::size_t(z.next_out - filtered_.get());
        // zlib reports the stream end only after its Adler-32 check passes. The stream must then
        // have filled the buffer exactly.
        if (status == Z_STREAM_END) return produced == size_;
        // No progress was possible. With the input used up, the next chunk is loaded. With input
        // left, the output room must be gone, because produced has reached size_.
        if (status == Z_BUF_ERROR) {
            if (z.avail_in == 0) continue;  // on to the next chunk
            return false;                   // no room left: the stream holds more than the rows
        }
        if (status != Z_OK) return false;
        // The last row waits for the stream's check.
        publish(std::min(produced, size_ - (row_bytes_ + 1)));
    }
}

bool PngInflatedRows::read_rows(std::uint32_t count, std::uint8_t* out) {
    // Clamped to the rows left, so asking at the end returns true with nothing written.
    count = std::min(count, height_ - next_row_);
    const std::size_t stride = row_bytes_ + 1;
    // Bytes through the end of the last requested row, filter bytes included. Example: next_row_
    // 2, count 3 and stride 401 give 2005.
    const std::size_t needed = (std::size_t(next_row_) + count) * stride;
    {
        std::unique_lock lock(mutex_);
        more_.wait(lock, [&] { return ready_bytes_ >= needed || ended_; });
        // The worker ended without making these rows ready.
        if (ready_bytes_ < needed) return false;
    }
    for (std::uint32_t k = 0; k < count; ++k)
        if (filtered_[(std::size_t(next_row_) + k) * stride] > 4) return false;
    for (std::uint32_t k = 0; k < count; ++k, ++next_row_) {
        std::uint8_t* row = filtered_.get() + std::size_t(next_row_) * stride + 1;
        // Rows are taken in order, so the row above has already been unfiltered in place by this
        // or an earlier call.
        const std::uint8_t* prior = next_row_ ? row - stride : zeros_.data();
        if (channels_ == 3)
            unfilter<3>(row[-1], row, prior, row_bytes_);
        else
            unfilter<4>(row[-1], row, prior, row_bytes_);
        // The filter byte is dropped, so out is packed at row_bytes_ per row.
        std::memcpy(out + std::size_t(k) * row_bytes_, row, row_bytes_);
    }
    return true;
}

}  // namespace codecs
