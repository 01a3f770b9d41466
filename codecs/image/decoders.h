#pragma once
// One decoder per format that the image input can actually decode. Each
// takes the whole file and returns the first image.

#include <cstdint>
#include <span>

#include "codecs/image/decode.h"

namespace codecs {

using FileBytes = std::span<const std::uint8_t>;

Result<DecodedImage> decode_png(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_jpeg(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_tiff(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_webp(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_gif(FileBytes file, const DecodeLimits& limits);
Result<DecodedImage> decode_bmp(FileBytes file, const DecodeLimits& limits);

}  // namespace codecs
