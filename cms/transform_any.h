#pragma once
// 8-bit pixels of any channel count through a compiled transform: CMYK,
// gray or RGB with alpha shown on screen. apply_rgb8 stays the fast path for
// the packed RGB of print conversions.

#include <cstddef>
#include <cstdint>
#include <span>

#include "cms/transform.h"

namespace cms {

// Converts pixels of `source_stride` bytes, whose first input_channels bytes
// are the colour, into pixels of `destination_stride` bytes; the pixel count
// is min(source.size() / source_stride, destination.size() /
// destination_stride). Bytes beyond output_channels in each destination
// pixel are left as they are. Large images run in chunks on the work pool.
// Stops the program when a stride is smaller than its channel count.
void apply_8bit(const Transform& transform, std::span<const uint8_t> source, std::size_t source_stride,
                std::span<uint8_t> destination, std::size_t destination_stride);

}  // namespace cms
