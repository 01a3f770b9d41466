#pragma once
// The CMYK JPEG of `cmyk`: JFIF 1.02, an Adobe segment without colour
// transform, the ICC profile in APP2 chunks, 4:4:4 baseline, inverted samples.

#include <cstdint>
#include <vector>

#include "codecs/image/result.h"
#include "codecs/output/output_image.h"

namespace codecs {

Result<std::vector<std::uint8_t>> encode_cmyk_jpeg(const OutputImage& image, const EncodeOptions& options);

inline constexpr std::uint32_t kJpegMaxSide = 65'535;
inline constexpr std::size_t kIccChunkBytes = 65'519;
inline constexpr std::size_t kMaxIccChunks = 254;

}  // namespace codecs
