#pragma once
// Alpha is not run through the network: like the Vulkan upscaler, the
// enlargement of an RGBA picture takes its alpha from a bicubic ×4
// interpolation (Keys, a = −0.75, pixel centres aligned, edges repeated),
// clamped rather than wrapped where the kernel overshoots.

#include <cstddef>
#include <cstdint>

#include "upscaler/src/PngPicture.h"

namespace velmora::upscale {

// Writes the alpha of output rows [first_row, end_row) into byte 3 of each
// pixel of `rows` (`stride` bytes per row, 4 bytes per pixel).
void enlarge_alpha(const Picture& picture, int first_row, int end_row, std::uint8_t* rows, std::size_t stride);

}  // namespace velmora::upscale
