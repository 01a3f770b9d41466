/*
 * Checks a declared image size before anything is allocated for it. Each side is compared against
 * max_side first, and only then the total width × height × bytes_per_pixel against max_bytes. The
 * first limit broken is returned as a limit_exceeded error, and nothing is returned when both
 * pass.
 */
#include "codecs/image/limits.h"

#include <string>

namespace codecs {

std::optional<ImageError> check_limits(std::uint64_t width, std::uint64_t height, std::uint64_t bytes_per_pixel,
                                       const DecodeLimits& limits) {
    if (width > limits.max_side || height > limits.max_side)
        return ImageError::limit_exceeded("image size " + std::to_string(width) + " x " + std::to_string(height) +
                                          " exceeds " + std::to_string(limits.max_side) + " pixels per side");
    // Both sides are at most 2^32, so the product of three factors cannot
    // overflow once each is bounded like this.
    const unsigned __int128 bytes = (unsigned __int128)width * height * bytes_per_pixel;
    // Example: 1000 × 1000 pixels at 4 bytes needs 4,000,000 bytes, so a max_bytes of 3,999,999
    // fails here while exactly 4,000,000 passes.
    if (bytes > limits.max_bytes)
        return ImageError::limit_exceeded("decoding " + std::to_string(width) + " x " + std::to_string(height) +
                                          " pixels needs more than " + std::to_string(limits.max_bytes) + " bytes");
    return std::nullopt;
}

// Builds only the detail text; the caller wraps it in its own error.
std::string file_too_large(std::uint64_t max_bytes) {
    return "the file is larger than " + std::to_string(max_bytes) + " bytes";
}

}  // namespace codecs
