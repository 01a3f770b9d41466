/*
 * Writes an 8-bit, 4-channel CMYK image as a little-endian TIFF, classic or BigTIFF.
 * encode_cmyk_tiff checks the image, picks strips of about a million bytes and chooses BigTIFF
 * from an uncompressed estimate. compress_strips then codes the strips in parallel into one shared
 * block. The strips are placed after the header in strip order, and the real compressed sizes are
 * checked again against classic offsets. The file is built from the header, ranges of the shared
 * block and a padded directory. directory_fields is called both to measure the directory and to
 * write it, so it must give the same entries for the same inputs.
 */
#include "codecs/tiff/cmyk_tiff_writer.h"

#include <tbb/enumerable_thread_specific.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "codecs/output/bands.h"
#include "codecs/output/encoded_file.h"
#include "codecs/resolution/resolution.h"
#include "codecs/tiff/lzw_encoder.h"
#include "codecs/tiff/tiff_directory.h"

namespace codecs {
namespace {

// TIFF tag numbers, listed in ascending order as the directory entries are pushed.
constexpr std::uint16_t kImageWidth = 256, kImageLength = 257, kBitsPerSample = 258, kCompression = 259,
                        kPhotometric = 262, kStripOffsets = 273, kSamplesPerPixel = 277, kRowsPerStrip = 278,
                        kStripByteCounts = 279, kXResolution = 282, kYResolution = 283, kResolutionUnit = 296,
                        kPredictor = 317, kSampleFormat = 339, kIccProfile = 34675;

// Classic TIFF offsets and counts are 32-bit, so no part of a classic file may lie beyond this.
constexpr std::uint64_t kClassicLimit = std::numeric_limits<std::uint32_t>::max();

// One entry per strip, in strip order, for the StripOffsets and StripByteCounts tags.
struct Strips {
    std::vector<std::uint64_t> offsets;
    std::vector<std::uint64_t> byte_counts;
};

std::vector<tiff::Field> directory_fields(const OutputImage& image, const EncodeOptions& options,
                                          std::uint32_t rows_per_strip, const Strips& strips, bool big) {
    using namespace tiff;
    // LZW selects compression 5 with predictor 2 (horizontal differencing); otherwise compression
    // 1 and predictor 1.
    const bool lzw = options.tiff_compression == TiffCompression::Lzw;
    // Without a usable resolution both rationals stay 1/1 and the unit becomes 1 (no unit); with
    // one, the unit is 2 (inch).
    const auto resolution = options.write_metadata ? usable_resolution(image.resolution) : std::nullopt;
    const TiffRational x = resolution ? tiff_resolution(resolution->x_dpi) : TiffRational{};
    const TiffRational y = resolution ? tiff_resolution(resolution->y_dpi) : TiffRational{};

    auto one_short = [](std::uint16_t tag, std::uint16_t v) { return shorts(tag, std::array<std::uint16_t, 1>{v}); };
    auto one_long = [](std::uint16_t tag, std::uint32_t v) { return longs(tag, std::array<std::uint32_t, 1>{v}); };
    // BigTIFF stores LONG8 values; classic narrows each value to 32 bits, which the size check in
    // encode_cmyk_tiff keeps in range.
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
    // Photometric 5 is the separated (CMYK) interpretation.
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
    // The ICC profile is written only when asked for and not empty.
    if (options.embed_icc && image.icc && !image.icc->empty()) fields.push_back(undefined(kIccProfile, *image.icc));
    return fields;
}

// `out` must already hold 8 bytes (classic) or 16 bytes (BigTIFF). Classic writes "II", 42 and a
// 4-byte directory offset; BigTIFF writes "II", 43, an offset size of 8, a zero and an 8-byte
// offset.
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

// The strips as compressed, packed one after the other in the order they
// were finished into one block sized for the worst case, of which only the
// pages written are ever touched.
struct StagedStrips {
    // Shared, so the EncodedFile ranges keep the block alive after StagedStrips is gone.
    std::shared_ptr<std::uint8_t[]> block;
    // Indexed by strip number, not by position in the block.
    std::vector<std::size_t> starts;
    std::vector<std::size_t> sizes;
};

// Makes and compresses the strips in parallel, each from its band of rows.
StagedStrips compress_strips(const OutputImage& image, std::uint32_t rows_per_strip, bool lzw) {
    const std::size_t row_bytes = std::size_t(image.width) * 4;
    const std::size_t strip_count = (std::size_t(image.height) + rows_per_strip - 1) / rows_per_strip;
    // The worst-case size of one strip; each staged size stays within it, so the block never
    // overflows.
    const std::size_t strip_room = lzw ? lzw_bound(row_bytes * rows_per_strip) : row_bytes * rows_per_strip;
    const RowSource source = image.rows;

    // Left uninitialised, so pages that no strip reaches are never touched.
    StagedStrips staged{std::make_unique_for_overwrite<std::uint8_t[]>(strip_count * strip_room),
                        std::vector<std::size_t>(strip_count), std::vector<std::size_t>(strip_count)};
    std::atomic<std::size_t> top{0};
    auto stage = [&](std::size_t s, const std::uint8_t* bytes, std::size_t size) {
        // fetch_add hands each strip its own range; finishing order decides the position, hence
        // the recorded start.
        const std::size_t at = top.fetch_add(size);
        std::memcpy(staged.block.get() + at, bytes, size);
        staged.starts[s] = at;
        staged.sizes[s] = size;
    };
    // Per thread: the strip's rows when they come from a source, and the
    // coder's output; both reused from strip to strip.
    struct Scratch {
        std::vector<std::uint8_t> rows, coded;
    };
    tbb::enumerable_thread_specific<Scratch> scratch;
    for_each_band_in_order(strip_count, [&](std::size_t s) {
        const std::size_t row = s * rows_per_strip;
        // The last strip may be shorter: for a height of 1000 with 300 rows per strip, strip 3 has
        // 100 rows.
        const std::size_t rows = std::min<std::size_t>(rows_per_strip, image.height - row);
        Scratch& local = scratch.local();
        // Rows are read from the image buffer unless a row source fills them into scratch.
        const std::uint8_t* pixels = image.pixels.data() + row * row_bytes;
        if (source) {
            local.rows.resize(rows * row_bytes);
            source(std::uint32_t(row), std::uint32_t(rows), local.rows.data());
            pixels = local.rows.data();
        }
        if (!lzw) return stage(s, pixels, rows * row_bytes);
        // Resized only when the strip grows, so the room is not cleared each time.
        if (local.coded.size() < strip_room) local.coded.resize(strip_room);
        // Stride 4 differences each byte against the same channel of the previous pixel.
        stage(s, local.coded.data(), lzw_encode_rows(pixels, row_bytes, rows, 4, local.coded.data()));
    });
    return staged;
}

Result<void> check_encodable(const OutputImage& image, std::uint64_t pixel_bytes) {
    if (image.width == 0 || image.height == 0) return ImageError::invalid_image("cannot encode an empty image");
    if (image.layout != ChannelLayout::Cmyk)
        return ImageError::invalid_image("a CMYK TIFF needs 4-channel CMYK pixels");
    // With a row source, the pixel buffer is not required.
    if (!image.rows && image.pixels.size() < pixel_bytes)
        return ImageError::invalid_image("pixel buffer smaller than " + std::to_string(image.width) + " x " +
                                         std::to_string(image.height) + " CMYK pixels");
    return {};
}

}  // namespace

// For a width of 1000, a row is 4000 bytes, giving 250 rows and 1,000,000-byte strips; any width
// of 250,000 or more gives 1 row.
std::uint32_t cmyk_rows_per_strip(std::uint32_t width) {
    if (width == 0) return 1;
    const std::uint64_t row_bytes = std::uint64_t(width) * 4;
    return std::uint32_t(std::max<std::uint64_t>(1, (1'000'000 + row_bytes - 1) / row_bytes));
}

Result<EncodedFile> encode_cmyk_tiff(const OutputImage& image, const EncodeOptions& options) {
    const std::uint64_t pixel_bytes = std::uint64_t(image.width) * image.height * 4;
    VELMORA_TRY(check_encodable(image, pixel_bytes));

    const bool lzw = options.tiff_compression == TiffCompression::Lzw;
    const std::uint32_t rows_per_strip = cmyk_rows_per_strip(image.width);
    const std::size_t strip_count = (std::size_t(image.height) + rows_per_strip - 1) / rows_per_strip;

    // Sizes are not known before compression, so the decision between
    // classic and BigTIFF starts from the uncompressed size.
    Strips placeholder{std::vector<std::uint64_t>(strip_count), std::vector<std::uint64_t>(strip_count)};
    // Placeholder zeros give the same entry counts as the real strips, so the size holds for the
    // directory's layout.
    const std::uint64_t metadata =
        tiff::directory_size(directory_fields(image, options, rows_per_strip, placeholder, false), false);
    // Adds a margin of 16 bytes per full MiB of pixels, plus 16.
    const std::uint64_t estimate = pixel_bytes + metadata + 16 * (pixel_bytes >> 20) + 16;
    bool big = options.force_bigtiff || estimate >= kBigTiffThreshold;

    const StagedStrips staged = compress_strips(image, rows_per_strip, lzw);
    std::uint64_t data_bytes = 0;
    for (std::size_t size : staged.sizes) data_bytes += size;
    Strips strips;
    // Strips lie end to end in strip order, right after the 8- or 16-byte header.
    auto place_strips = [&](bool as_big) {
        strips.offsets.clear();
        strips.byte_counts.clear();
        std::uint64_t at = as_big ? 16 : 8;
        for (std::size_t size : staged.sizes) {
            strips.offsets.push_back(at);
            strips.byte_counts.push_back(size);
            at += size;
        }
    };
    place_strips(big);
    auto directory_bytes = [&](bool as_big) {
        return tiff::directory_size(directory_fields(image, options, rows_per_strip, strips, as_big), as_big);
    };
    // Adds the header, the data, one possible padding byte and the directory. The switch goes only
    // from classic to BigTIFF: a file chosen as BigTIFF from the estimate stays BigTIFF, even when
    // LZW shrank it.
    if (!big && 8 + data_bytes + 1 + directory_bytes(false) > kClassicLimit) {
        // Compression made the file outgrow classic offsets: same strips,
        // BigTIFF header and directory.
        big = true;
        place_strips(true);
    }
    const std::uint64_t data_end = (big ? 16 : 8) + data_bytes;
    // The directory starts on an even offset: data ending at 1009 puts it at 1010.
    const std::uint64_t directory_offset = data_end + (data_end & 1);

    std::vector<std::uint8_t> head(big ? 16 : 8);
    put_header(head, big, directory_offset);
    // Holds the padding byte, if any, so the directory follows it.
    std::vector<std::uint8_t> tail(data_end & 1);
    tiff::append_directory(tail, directory_fields(image, options, rows_per_strip, strips, big), big, directory_offset);
    EncodedFile file;
    file.append(std::move(head));
    // Each strip is appended from its place in the block, sharing ownership of it.
    for (std::size_t s = 0; s < staged.sizes.size(); ++s)
        file.append(std::span<const std::uint8_t>(staged.block.get() + staged.starts[s], staged.sizes[s]),
                    staged.block);
    file.append(std::move(tail));
    return file;
}

}  // namespace codecs
