#pragma once
// The CMYK TIFF of `cmyk`: little-endian, one directory with a fixed set of
// entries, LZW strips with horizontal differencing, BigTIFF when needed.

#include <cstdint>
#include <vector>

#include "codecs/image/result.h"
#include "codecs/output/encoded_file.h"
#include "codecs/output/output_image.h"

namespace codecs {

// The file as ranges: its strips stay where they were compressed.
Result<EncodedFile> encode_cmyk_tiff(const OutputImage& image, const EncodeOptions& options);

// ceil(1,000,000 ÷ (width × 4)); at least 1.
std::uint32_t cmyk_rows_per_strip(std::uint32_t width);

// Classic TIFF is used below this estimated file size.
inline constexpr std::uint64_t kBigTiffThreshold = 0xFFF0'0000;

}  // namespace codecs
