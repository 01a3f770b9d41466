#pragma once
// The proof and mask PNGs: 8-bit RGBA, only IHDR, IDAT and IEND.

#include <cstdint>
#include <vector>

#include "codecs/image/result.h"
#include "codecs/output/output_image.h"

namespace codecs {

Result<std::vector<std::uint8_t>> encode_rgba_png(const OutputImage& image,
                                                  const EncodeOptions& options);

}  // namespace codecs
