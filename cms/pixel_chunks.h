#pragma once
// How images are split between the work pool's threads (apply_rgb8, the
// gamut check).

#include <algorithm>
#include <cstddef>

namespace cms {

inline constexpr std::size_t kChunkPixels = 8192;
// Images of more pixels than this are processed in parallel chunks.
inline constexpr std::size_t kSerialPixelLimit = 16383;

// Chunks handed to the pool, or 0 when the calling thread does the work.
constexpr std::size_t parallel_chunk_count(std::size_t pixels) {
    return pixels > kSerialPixelLimit ? (pixels + kChunkPixels - 1) / kChunkPixels : 0;
}

struct PixelChunk {
    std::size_t first = 0;
    std::size_t count = 0;
};

// Chunk `index` of the parallel_chunk_count(pixels) chunks: in order, each
// starting where the one before ended, together covering every pixel once.
constexpr PixelChunk pixel_chunk(std::size_t pixels, std::size_t index) {
    const std::size_t first = index * kChunkPixels;
    return {first, std::min(kChunkPixels, pixels - first)};
}

}  // namespace cms
