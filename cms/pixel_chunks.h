#pragma once
// How apply_rgb8 splits an image between the work pool's threads.

#include <cstddef>

namespace cms {

inline constexpr std::size_t kChunkPixels = 8192;
// Images of more pixels than this are processed in parallel chunks.
inline constexpr std::size_t kSerialPixelLimit = 16383;

// Chunks handed to the pool, or 0 when the calling thread does the work.
constexpr std::size_t parallel_chunk_count(std::size_t pixels) {
    return pixels > kSerialPixelLimit ? (pixels + kChunkPixels - 1) / kChunkPixels : 0;
}

}  // namespace cms
