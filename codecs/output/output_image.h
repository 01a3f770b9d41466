#pragma once
// What the writers take: 8-bit pixels they only read, and the metadata to
// embed. The pixels are borrowed so that print-size buffers are never copied.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "codecs/image/decoded_image.h"

namespace codecs {

// Dots per inch; a writer stores it only when both values are greater than 0
// (0, negative and NaN mean "no resolution").
struct Resolution {
    float x_dpi = 0;
    float y_dpi = 0;
};

// Fills rows [first, first + count) into `out` (count × width × channels
// bytes). Writers call it from several threads at once for disjoint bands,
// each row exactly once, and start the bands in row order, so a source may
// decode its input as it goes.
using RowSource = std::function<void(std::uint32_t first, std::uint32_t count, std::uint8_t* out)>;

struct OutputImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ChannelLayout layout = ChannelLayout::Cmyk;  // Cmyk for TIFF/JPEG, Rgba for PNG
    std::span<const std::uint8_t> pixels;        // width × height × channels, no padding
    RowSource rows;                              // when set, used instead of `pixels`
    std::optional<std::span<const std::uint8_t>> icc;
    std::optional<Resolution> resolution;
};

enum class FileKind : std::uint8_t { Png, Jpeg, Tiff };

enum class TiffCompression : std::uint8_t { None, Lzw };

enum class PngCompression : std::uint8_t { Fast, Balanced, Best };

// One record for every kind; each writer reads the fields of its own kind.
struct EncodeOptions {
    bool chroma_subsampling = true;  // RGB JPEG only; CMYK JPEG is always 4:4:4
    bool force_bigtiff = false;
    bool embed_icc = true;
    bool write_metadata = true;  // resolution
    PngCompression png_compression = PngCompression::Balanced;
    TiffCompression tiff_compression = TiffCompression::Lzw;
    int jpeg_quality = 90;  // clamped to 1..100
};

// The options of `cmyk`: quality as given on the command line.
inline EncodeOptions cmyk_encode_options(int jpeg_quality) {
    EncodeOptions options;
    options.chroma_subsampling = false;
    options.jpeg_quality = jpeg_quality;
    return options;
}

}  // namespace codecs
