#pragma once
// Encoding an output image into a complete file in memory. Nothing touches
// the disk here, so any failure leaves every destination as it was.

#include <cstdint>
#include <vector>

#include "codecs/image/result.h"
#include "codecs/output/encoded_file.h"
#include "codecs/output/output_image.h"

namespace codecs {

// TIFF and JPEG take CMYK ink amounts (0 = no ink); PNG takes straight RGBA.
// Errors carry the writer's text (ImageError::text()).
Result<std::vector<std::uint8_t>> encode_image(const OutputImage& image, FileKind kind, const EncodeOptions& options);

// The same file as ranges, for write_file: a TIFF's strips stay where they
// were compressed instead of being copied together.
Result<EncodedFile> encode_image_file(const OutputImage& image, FileKind kind, const EncodeOptions& options);

}  // namespace codecs
