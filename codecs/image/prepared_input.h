#pragma once
// The input image made ready for colour conversion: accepted only as 8-bit
// RGB/RGBA, composited over white, with the source profile chosen.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cms/profile.h"
#include "codecs/image/decode.h"
#include "codecs/image/result.h"

namespace codecs {

struct PreparedInput {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;                   // 3 bytes per pixel, over white
    std::optional<std::vector<std::uint8_t>> alpha;  // present exactly for RGBA sources
    cms::Profile profile;                            // embedded RGB profile or built-in sRGB
};

// A failure of the input step, carrying the complete message (Korean prefix
// included) that follows "오류: ".
struct InputError {
    std::string message;
    bool operator==(const InputError&) const = default;
};

// The whole file, or the message for a file that cannot be read. Reading
// stops once the file is larger than decoding may hold (an endless device,
// a huge file), with the "limit exceeded" message.
Result<std::vector<std::uint8_t>, InputError> read_input_file(const std::filesystem::path& path,
                                                              const DecodeLimits& limits = {});

// Reads the whole file, then does everything prepare_input does.
Result<PreparedInput, InputError> read_input(const std::filesystem::path& path,
                                             const DecodeLimits& limits = {});

// Recognises, decodes, accepts 8-bit RGB/RGBA only, chooses the profile and
// composites over white.
Result<PreparedInput, InputError> prepare_input(std::span<const std::uint8_t> file,
                                                const DecodeLimits& limits = {});

// The embedded profile when it parses and describes three-channel colour;
// otherwise, silently, the built-in sRGB profile.
cms::Profile choose_source_profile(const std::optional<std::vector<std::uint8_t>>& icc);

// (c × a + (255 − a) × 255 + 127) ÷ 255 per colour channel, truncating.
constexpr std::uint8_t over_white(std::uint8_t c, std::uint8_t a) {
    return std::uint8_t((unsigned(c) * a + (255u - a) * 255u + 127u) / 255u);
}

// Splits straight RGBA into RGB over white and the alpha plane; an empty
// `alpha` means the alpha is not wanted.
void composite_over_white(std::span<const std::uint8_t> rgba, std::span<std::uint8_t> rgb,
                          std::span<std::uint8_t> alpha);

}  // namespace codecs
