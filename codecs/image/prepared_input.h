#pragma once
// The input image made ready for colour conversion: accepted only as 8-bit
// RGB/RGBA and composited over white, with its embedded profile (if any)
// kept for the caller to judge.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codecs/image/decode.h"
#include "codecs/image/result.h"

namespace codecs {

struct PreparedInput {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;                   // 3 bytes per pixel, over white
    std::optional<std::vector<std::uint8_t>> alpha;  // present exactly for RGBA sources
    std::optional<std::vector<std::uint8_t>> icc;    // the embedded profile's bytes
};

// Reads the whole file, then does everything prepare_input does. A file
// larger than decoding may hold is refused while it is read.
Result<PreparedInput> read_input(const std::filesystem::path& path, const DecodeLimits& limits = {});

// Recognises, decodes, accepts 8-bit RGB/RGBA only (NotRgb8 otherwise) and
// composites over white.
Result<PreparedInput> prepare_input(std::span<const std::uint8_t> file, const DecodeLimits& limits = {});

// (c × a + (255 − a) × 255 + 127) ÷ 255 per colour channel, truncating.
constexpr std::uint8_t over_white(std::uint8_t c, std::uint8_t a) {
    return std::uint8_t((unsigned(c) * a + (255u - a) * 255u + 127u) / 255u);
}

// Splits straight RGBA into RGB over white and the alpha plane; an empty
// `alpha` means the alpha is not wanted.
void composite_over_white(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> rgb,
                          std::span<std::uint8_t> alpha);

}  // namespace codecs
