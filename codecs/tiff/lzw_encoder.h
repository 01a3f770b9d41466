#pragma once
// The LZW coder of TIFF (compression 5): MSB-first codes of 9 to 12 bits,
// Clear 256, EndOfInformation 257, code width growing one entry early as
// TIFF readers expect.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace codecs {

// Room the stream for `bytes` input bytes needs at most: one 12-bit code per
// byte, a Clear per table fill and a few codes around them, plus one word
// for the coder's whole-word stores.
constexpr std::size_t lzw_bound(std::size_t bytes) { return bytes + bytes / 2 + bytes / 1024 + 16 + 8; }

// Writes one complete LZW stream for the rows into `out`, which has room for
// lzw_bound(row_bytes × row_count) bytes; returns the stream's length.
std::size_t lzw_encode_rows(const std::uint8_t* rows, std::size_t row_bytes, std::size_t row_count,
                            std::size_t predictor_stride, std::uint8_t* out);

// Appends one complete LZW stream (Clear … EndOfInformation) for the rows to
// `out`. With `predictor_stride` > 0 every row is horizontally differenced
// first: each byte minus the byte `predictor_stride` before it in the row.
void lzw_encode_rows(const std::uint8_t* rows, std::size_t row_bytes, std::size_t row_count,
                     std::size_t predictor_stride, std::vector<std::uint8_t>& out);

inline void lzw_encode(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
    lzw_encode_rows(data.data(), data.size(), data.empty() ? 0 : 1, 0, out);
}

}  // namespace codecs
