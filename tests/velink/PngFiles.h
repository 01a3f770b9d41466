#pragma once
// Test fixtures written and results read back with libpng.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velink::testing {

struct PngRecipe {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int channels = 3;  // 1 gray, 2 gray+alpha, 3 RGB, 4 RGBA
    int bit_depth = 8;
    std::vector<std::uint8_t> samples;  // 16-bit samples big-endian, as PNG stores them
    std::optional<std::string> icc;
};

void write_png(const std::string& path, const PngRecipe& recipe);

// A uniform 8-bit RGB or RGBA picture.
PngRecipe uniform_png(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixel);

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// Any 8-bit RGBA PNG; fails the calling test otherwise.
RgbaImage read_rgba_png(const std::string& path);

}  // namespace velink::testing
