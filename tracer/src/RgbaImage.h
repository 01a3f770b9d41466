#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vtracer {

// Straight (not premultiplied) 8-bit RGBA, rows top to bottom.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// Pictures above this many pixels are refused before decoding.
inline constexpr long long kMaxPixels = 100'000'000;

// Reads a PNG, JPEG, BMP, GIF or TGA file. Returns false and sets `error` when
// the file cannot be read or decoded.
bool loadImage(const std::string& path, RgbaImage& image, std::string& error);

}  // namespace vtracer
