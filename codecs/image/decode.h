#pragma once
// Decoding a whole image file held in memory.

#include <cstdint>
#include <span>

#include "codecs/image/decoded_image.h"
#include "codecs/image/result.h"

namespace codecs {

struct DecodeLimits {
    std::uint32_t max_side = 262'144;         // pixels, each of width and height
    std::uint64_t max_bytes = 1'073'741'824;  // decoded pixels plus decoder buffers
};

// Recognises the format from the leading bytes and runs its decoder. Limits
// are checked against the declared size before any pixel buffer is allocated.
// Only the first image of multi-image files is decoded.
Result<DecodedImage> decode_image(std::span<const std::uint8_t> file, const DecodeLimits& limits = {});

}  // namespace codecs
