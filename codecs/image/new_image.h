#pragma once
// The pixel buffer of a decoded image, allocated only once the size the file
// declares has passed the limits.

#include <cstdint>
#include <string>

#include "codecs/image/decode.h"

namespace codecs {

// `working_bytes_per_pixel` counts the decoder's own buffers beside the
// result (a library's planes, a palette-index image, ...).
Result<DecodedImage> new_image(const std::string& format, std::uint64_t width, std::uint64_t height, SampleType type,
                               ChannelLayout layout, const DecodeLimits& limits,
                               std::uint64_t working_bytes_per_pixel = 0);

}  // namespace codecs
