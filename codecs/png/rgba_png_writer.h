#pragma once
// The proof and mask PNGs: 8-bit RGBA, only IHDR, IDAT and IEND.

#include <cstdint>
#include <vector>

#include "codecs/image/result.h"
#include "codecs/output/encoded_file.h"
#include "codecs/output/output_image.h"

namespace codecs {

// The file as ranges: its image data stays where it was compressed.
Result<EncodedFile> encode_rgba_png(const OutputImage& image, const EncodeOptions& options);

}  // namespace codecs
