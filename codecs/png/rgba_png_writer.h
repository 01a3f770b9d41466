#pragma once
// The proof and mask PNGs: 8-bit RGBA, only IHDR, IDAT and IEND.

#include <cstdint>
#include <vector>

#include "codecs/image/result.h"
#include "codecs/output/encoded_file.h"
#include "codecs/output/output_image.h"

namespace codecs {

Result<std::vector<std::uint8_t>> encode_rgba_png(const OutputImage& image,
                                                  const EncodeOptions& options);

// The same file, its image data left where it was compressed.
Result<EncodedFile> encode_rgba_png_file(const OutputImage& image, const EncodeOptions& options);

}  // namespace codecs
