#pragma once
// The decoding limits, checked against the size a file declares before the
// decoder allocates for it.

#include <cstdint>
#include <optional>
#include <string>

#include "codecs/image/decode.h"
#include "codecs/image/image_error.h"

namespace codecs {

std::optional<ImageError> check_limits(std::uint64_t width, std::uint64_t height, std::uint64_t bytes_per_pixel,
                                       const DecodeLimits& limits);

// The detail of "limit exceeded" for a file larger than the decoding memory.
std::string file_too_large(std::uint64_t max_bytes);

}  // namespace codecs
