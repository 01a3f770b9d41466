#pragma once
// The image data of an 8-bit RGBA PNG: rows filtered adaptively and deflated
// as one zlib stream. Bands of rows are produced, filtered and compressed in
// parallel; their raw deflate streams are then joined, so every reader
// inflates the result as one stream.

#include <cstdint>
#include <vector>

#include "codecs/output/output_image.h"

namespace codecs::png {

// Pieces of one zlib stream, in order: the first starts with the zlib header
// and the last ends with the Adler-32 of the filtered rows. Throws
// std::runtime_error when a band cannot be joined (a deflate fault).
std::vector<std::vector<std::uint8_t>> compress_rgba_rows(std::uint32_t width, std::uint32_t height,
                                                          const RowSource& rows, PngCompression level);

}  // namespace codecs::png
