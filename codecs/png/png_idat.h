#pragma once
// The image data of an 8-bit RGBA PNG: rows filtered adaptively, then
// deflated as one zlib stream. Bands of rows are filtered and compressed in
// parallel; each band is primed with the 32 KiB that precede it, so the
// stream compresses almost as well as a sequential one and every reader
// inflates it as usual.

#include <cstdint>
#include <span>
#include <vector>

namespace codecs::png {

// The zlib stream (header, deflate data, Adler-32) of the filtered rows.
std::vector<std::uint8_t> compress_rgba_rows(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                             std::uint32_t height, int zlib_level);

}  // namespace codecs::png
