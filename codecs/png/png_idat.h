#pragma once
// The image data of an 8-bit RGBA PNG: rows filtered adaptively and deflated
// as one zlib stream. Bands of rows are produced, filtered and compressed in
// parallel; their raw deflate streams are then joined, so every reader
// inflates the result as one stream.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "codecs/output/output_image.h"

namespace codecs::png {

// The image data as complete IDAT chunks (length, type, data, CRC), one per
// band, in file order; together their data is one zlib stream whose last
// four bytes are the Adler-32 of the filtered rows. The chunks live in
// `block`. Throws std::runtime_error when a band cannot be joined (a
// deflate fault).
struct IdatChunks {
    std::shared_ptr<std::uint8_t[]> block;
    std::vector<std::span<const std::uint8_t>> chunks;
};

IdatChunks idat_chunks(std::uint32_t width, std::uint32_t height, const RowSource& rows, PngCompression level);

}  // namespace codecs::png
