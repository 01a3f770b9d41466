#include "codecs/tiff/cmyk_tiff_writer.h"

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "codecs/resolution/resolution.h"
#include "codecs/tiff/lzw_encoder.h"
#include "codecs/tiff/tiff_directory.h"

namespace codecs {
namespace {

constexpr std::uint16_t kImageWidth = 256, kImageLength = 257, kBitsPerSample = 258,
                        kCompression = 259, kPhotometric = 262, kStripOffsets = 273,
                        kSamplesPerPixel = 277, kRowsPerStrip = 278, kStripByteCounts = 279,
                        kXResolution = 282, kYResolution = 283, kResolutionUnit = 296,
                        kPredictor = 317, kSampleFormat = 339, kIccProfile = 34675;

constexpr std::uint64_t kClassicLimit = std::numeric_limits<std::uint32_t>::max();

struct Strips {
    std::vector<std::uint64_t> offsets;
    std::vector<std::uint64_t> byte_counts;
};

std::vector<tiff::Field> directory_fields(const OutputImage& image, const EncodeOptions& options,
                                          std::uint32_t rows_per_strip, const Strips& strips,
                                          bool big) {
    using namespace tiff;
    const bool lzw = options.tiff_compression == TiffCompression::Lzw;
    const auto resolution = options.write_metadata ? usable_resolution(image.resolution)
                                                   : std::nullopt;
    const TiffRational x = resolution ? tiff_resolution(resolution->x_dpi) : TiffRational{};
    const TiffRational y = resolution ? tiff_resolution(resolution->y_dpi) : TiffRational{};

    auto one_short = [](std::uint16_t tag, std::uint16_t v) {
        return shorts(tag, std::array<std::uint16_t, 1>{v});
    };
    auto one_long = [](std::uint16_t tag, std::uint32_t v) {
        return longs(tag, std::array<std::uint32_t, 1>{v});
    };
    auto offsets_field = [&](std::uint16_t tag, const std::vector<std::uint64_t>& values) {
        if (big) return long8s(tag, values);
        std::vector<std::uint32_t> narrow(values.begin(), values.end());
        return longs(tag, narrow);
    };

    std::vector<Field> fields;
    fields.push_back(one_long(kImageWidth, image.width));
    fields.push_back(one_long(kImageLength, image.height));
    fields.push_back(shorts(kBitsPerSample, std::array<std::uint16_t, 4>{8, 8, 8, 8}));
    fields.push_back(one_short(kCompression, lzw ? 5 : 1));
    fields.push_back(one_short(kPhotometric, 5));
    fields.push_back(offsets_field(kStripOffsets, strips.offsets));
    fields.push_back(one_short(kSamplesPerPixel, 4));
    fields.push_back(one_long(kRowsPerStrip, rows_per_strip));
    fields.push_back(offsets_field(kStripByteCounts, strips.byte_counts));
    fields.push_back(rational(kXResolution, x.numerator, x.denominator));
    fields.push_back(rational(kYResolution, y.numerator, y.denominator));
    fields.push_back(one_short(kResolutionUnit, resolution ? 2 : 1));
    fields.push_back(one_short(kPredictor, lzw ? 2 : 1));
    fields.push_back(shorts(kSampleFormat, std::array<std::uint16_t, 4>{1, 1, 1, 1}));
    if (options.embed_icc && image.icc && !image.icc->empty())
        fields.push_back(undefined(kIccProfile, *image.icc));
    return fields;
}

void put_header(std::vector<std::uint8_t>& out, bool big, std::uint64_t directory_offset) {
    auto put = [&](std::size_t at, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    out[0] = 'I';
    out[1] = 'I';
    if (big) {
        put(2, 43, 2);
        put(4, 8, 2);
        put(6, 0, 2);
        put(8, directory_offset, 8);
    } else {
        put(2, 42, 2);
        put(4, directory_offset, 4);
    }
}

// Compresses the strips a few at a time, in parallel within each batch, and
// appends them in order, so that only a batch of compressed strips exists
// beside the output.
Strips append_strips(std::vector<std::uint8_t>& out, const OutputImage& image,
                     std::uint32_t rows_per_strip, bool lzw) {
    const std::size_t row_bytes = std::size_t(image.width) * 4;
    const std::size_t strip_count = (std::size_t(image.height) + rows_per_strip - 1) / rows_per_strip;
    const std::size_t batch = std::size_t(std::max(1, tbb::this_task_arena::max_concurrency())) * 2;

    Strips strips;
    strips.offsets.reserve(strip_count);
    strips.byte_counts.reserve(strip_count);
    std::vector<std::vector<std::uint8_t>> compressed(std::min(batch, strip_count));

    for (std::size_t first = 0; first < strip_count; first += batch) {
        const std::size_t n = std::min(batch, strip_count - first);
        auto strip_rows = [&](std::size_t s) {
            const std::size_t row = s * rows_per_strip;
            return std::pair{row, std::min<std::size_t>(rows_per_strip, image.height - row)};
        };
        if (lzw) {
            tbb::parallel_for(std::size_t(0), n, [&](std::size_t i) {
                const auto [row, rows] = strip_rows(first + i);
                compressed[i].clear();
                lzw_encode_rows(image.pixels.data() + row * row_bytes, row_bytes, rows, 4,
                                compressed[i]);
            });
        }
        for (std::size_t i = 0; i < n; ++i) {
            strips.offsets.push_back(out.size());
            if (lzw) {
                out.insert(out.end(), compressed[i].begin(), compressed[i].end());
                strips.byte_counts.push_back(compressed[i].size());
            } else {
                const auto [row, rows] = strip_rows(first + i);
                const auto* begin = image.pixels.data() + row * row_bytes;
                out.insert(out.end(), begin, begin + rows * row_bytes);
                strips.byte_counts.push_back(rows * row_bytes);
            }
        }
    }
    return strips;
}

}  // namespace

std::uint32_t cmyk_rows_per_strip(std::uint32_t width) {
    if (width == 0) return 1;
    const std::uint64_t row_bytes = std::uint64_t(width) * 4;
    return std::uint32_t(std::max<std::uint64_t>(1, (1'000'000 + row_bytes - 1) / row_bytes));
}

Result<std::vector<std::uint8_t>> encode_cmyk_tiff(const OutputImage& image,
                                                   const EncodeOptions& options) {
    if (image.width == 0 || image.height == 0)
        return ImageError::invalid_image("cannot encode an empty image");
    if (image.layout != ChannelLayout::Cmyk)
        return ImageError::invalid_image("a CMYK TIFF needs 4-channel CMYK pixels");
    const std::uint64_t pixel_bytes = std::uint64_t(image.width) * image.height * 4;
    if (image.pixels.size() < pixel_bytes)
        return ImageError::invalid_image("pixel buffer smaller than " +
                                         std::to_string(image.width) + " x " +
                                         std::to_string(image.height) + " CMYK pixels");

    const bool lzw = options.tiff_compression == TiffCompression::Lzw;
    const std::uint32_t rows_per_strip = cmyk_rows_per_strip(image.width);
    const std::size_t strip_count = (std::size_t(image.height) + rows_per_strip - 1) / rows_per_strip;

    // Sizes are not known before compression, so the decision between
    // classic and BigTIFF starts from the uncompressed size.
    Strips placeholder{std::vector<std::uint64_t>(strip_count), std::vector<std::uint64_t>(strip_count)};
    const std::uint64_t metadata =
        tiff::directory_size(directory_fields(image, options, rows_per_strip, placeholder, false), false);
    const std::uint64_t estimate = pixel_bytes + metadata + 16 * (pixel_bytes >> 20) + 16;
    bool big = options.force_bigtiff || estimate >= kBigTiffThreshold;

    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(estimate));  // address space only; pages are touched as written
    out.resize(big ? 16 : 8);
    Strips strips = append_strips(out, image, rows_per_strip, lzw);

    auto directory_bytes = [&](bool as_big) {
        return tiff::directory_size(directory_fields(image, options, rows_per_strip, strips, as_big),
                                    as_big);
    };
    if (!big && out.size() + 1 + directory_bytes(false) > kClassicLimit) {
        // Compression made the file outgrow classic offsets: same strips,
        // BigTIFF header and directory.
        big = true;
        out.insert(out.begin(), 8, 0);
        for (auto& offset : strips.offsets) offset += 8;
    }
    if (out.size() & 1) out.push_back(0);
    const std::uint64_t directory_offset = out.size();
    const auto fields = directory_fields(image, options, rows_per_strip, strips, big);
    tiff::append_directory(out, fields, big);
    put_header(out, big, directory_offset);
    return out;
}

}  // namespace codecs
