#include "codecs/png/png_inflated_rows.h"

#include <libdeflate.h>

#include <cstdlib>
#include <cstring>

#include "codecs/image/endian.h"

namespace codecs {
namespace {

// The zlib stream of the image data: the data of every IDAT chunk, which
// must follow each other with intact CRCs. Empty when anything is amiss.
std::vector<std::span<const std::uint8_t>> image_data_pieces(std::span<const std::uint8_t> file) {
    std::vector<std::span<const std::uint8_t>> pieces;
    bool in_image_data = false;
    for (std::size_t at = 8; file.size() - at >= 12;) {
        const std::uint32_t length = be32(file, at);
        if (length > file.size() - at - 12) return {};
        const bool idat = std::memcmp(&file[at + 4], "IDAT", 4) == 0;
        if (in_image_data && !idat) return pieces;
        if (idat) {
            in_image_data = true;
            if (libdeflate_crc32(0, &file[at + 4], length + 4) != be32(file, at + 8 + length)) return {};
            pieces.push_back(file.subspan(at + 8, length));
        } else if (std::memcmp(&file[at + 4], "IEND", 4) == 0) {
            break;
        }
        at += 12 + std::size_t(length);
    }
    return in_image_data ? pieces : std::vector<std::span<const std::uint8_t>>{};
}

inline std::uint8_t paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes one row's filter in place; `prior` is the unfiltered row above.
template <int Bpp>
void unfilter(std::uint8_t type, std::uint8_t* row, const std::uint8_t* prior, std::size_t n) {
    switch (type) {
        case 1:
            for (std::size_t i = Bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + row[i - Bpp]);
            break;
        case 2:
            for (std::size_t i = 0; i < n; ++i) row[i] = std::uint8_t(row[i] + prior[i]);
            break;
        case 3:
            for (std::size_t i = 0; i < Bpp && i < n; ++i) row[i] = std::uint8_t(row[i] + (prior[i] >> 1));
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

}  // namespace

PngInflatedRows::PngInflatedRows(std::span<const std::uint8_t> file, std::uint32_t width, std::uint32_t height,
                                 int channels)
    : file_(file), row_bytes_(std::size_t(width) * std::size_t(channels)), height_(height), channels_(channels) {
    worker_ = std::thread([this] { inflate(); });
}

PngInflatedRows::~PngInflatedRows() {
    if (worker_.joinable()) worker_.join();
}

void PngInflatedRows::inflate() {
    // On its own thread: nothing may escape, and running out of memory is
    // one more reason to leave the file to libpng.
    try {
        usable_ = inflate_all();
    } catch (...) {
        usable_ = false;
    }
}

bool PngInflatedRows::inflate_all() {
    const auto pieces = image_data_pieces(file_);
    if (pieces.empty() || (channels_ != 3 && channels_ != 4)) return false;
    std::vector<std::uint8_t> joined;
    std::span<const std::uint8_t> stream = pieces.front();
    if (pieces.size() > 1) {
        std::size_t total = 0;
        for (const auto& piece : pieces) total += piece.size();
        joined.reserve(total);
        for (const auto& piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
        stream = joined;
    }
    const std::size_t size = std::size_t(height_) * (row_bytes_ + 1);
    filtered_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    zeros_.assign(row_bytes_, 0);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) return false;
    // Without an actual-size result, a stream that holds fewer bytes than
    // the rows need is refused as well as one that holds more.
    const libdeflate_result result =
        libdeflate_zlib_decompress(d, stream.data(), stream.size(), filtered_.get(), size, nullptr);
    libdeflate_free_decompressor(d);
    if (result != LIBDEFLATE_SUCCESS) return false;
    for (std::uint32_t y = 0; y < height_; ++y)
        if (filtered_[std::size_t(y) * (row_bytes_ + 1)] > 4) return false;
    return true;
}

bool PngInflatedRows::ready() {
    if (worker_.joinable()) worker_.join();
    if (!usable_) {
        filtered_.reset();
        zeros_ = {};
    }
    return usable_;
}

void PngInflatedRows::read_rows(std::uint32_t count, std::uint8_t* out) {
    const std::size_t stride = row_bytes_ + 1;
    for (std::uint32_t k = 0; k < count && next_row_ < height_; ++k, ++next_row_) {
        std::uint8_t* row = filtered_.get() + std::size_t(next_row_) * stride + 1;
        const std::uint8_t* prior = next_row_ ? row - stride : zeros_.data();
        if (channels_ == 3)
            unfilter<3>(row[-1], row, prior, row_bytes_);
        else
            unfilter<4>(row[-1], row, prior, row_bytes_);
        std::memcpy(out + std::size_t(k) * row_bytes_, row, row_bytes_);
    }
}

}  // namespace codecs
