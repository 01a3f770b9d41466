#pragma once
// 8-bit RGB or RGBA pictures read from PNG files, any PNG colour type and
// depth widened or narrowed to that.

#include <cstdint>
#include <string>
#include <vector>

#include "upscaler/src/Result.h"

namespace velmora::upscale {

struct Picture {
    int width = 0;
    int height = 0;
    int channels = 0;                  // 3 or 4 (straight alpha last)
    std::vector<std::uint8_t> pixels;  // rows top to bottom, no padding

    const std::uint8_t* at(int x, int y) const {
        return pixels.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(channels);
    }
};

// Each side is at most this many pixels, and the product at most
// kMaxInputPixels: the output is 16 times larger.
constexpr int kMaxInputSide = 32768;
constexpr std::int64_t kMaxInputPixels = std::int64_t(1) << 25;

Result<Picture> read_png(const std::string& path);

}  // namespace velmora::upscale
