/*
 * Checks the CMYK TIFF output of codecs::encode_image by reading it back two ways. One is a small
 * hand-written parser of the single image directory; the other is libtiff itself, through tiffinfo
 * and TIFFReadScanline. The parser helpers le, directory, find and rational read little-endian
 * fields by position, so tests can pin entry order, types, counts and inline values. Libtiff round
 * trips confirm the pixels, the strip size from cmyk_rows_per_strip, BigTIFF and uncompressed
 * variants, and the error texts for refused images.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <limits>
#include <string>

#include "codecs/output/encode.h"
#include "codecs/tiff/cmyk_tiff_writer.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/run_command.h"

namespace {

using fixtures::Bytes;

// One directory entry as stored. value_or_offset holds the value itself when it fits in the entry,
// and otherwise the file offset of the data.
struct Entry {
    std::uint16_t tag, type;
    std::uint64_t count;
    std::uint64_t value_or_offset;
};

// Little-endian read of n bytes at `at`, built from the highest byte down. b.at throws past the
// end, so a bad offset fails the test instead of reading outside the buffer.
std::uint64_t le(const Bytes& b, std::size_t at, int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b.at(at + std::size_t(i));
    return v;
}

// Our own reading of the one directory, independent of libtiff.
std::vector<Entry> directory(const Bytes& file, bool big) {
    // Classic TIFF has a 4-byte directory offset at 4, a 2-byte entry count and 12-byte entries.
    // BigTIFF has 8 bytes at 8, an 8-byte count and 20-byte entries with 8-byte count and value
    // fields.
    const std::uint64_t at = big ? le(file, 8, 8) : le(file, 4, 4);
    const std::uint64_t count = big ? le(file, at, 8) : le(file, at, 2);
    std::vector<Entry> entries;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t e = std::size_t(at + (big ? 8 + 20 * i : 2 + 12 * i));
        entries.push_back({std::uint16_t(le(file, e, 2)), std::uint16_t(le(file, e + 2, 2)),
                           le(file, e + 4, big ? 8 : 4), le(file, e + (big ? 12 : 8), big ? 8 : 4)});
    }
    // The word after the last entry is the next directory's offset, which must be 0.
    const std::size_t next = std::size_t(at + (big ? 8 + 20 * count : 2 + 12 * count));
    EXPECT_EQ(le(file, next, big ? 8 : 4), 0u) << "one directory only";
    return entries;
}

const Entry* find(const std::vector<Entry>& entries, std::uint16_t tag) {
    for (const auto& e : entries)
        if (e.tag == tag) return &e;
    return nullptr;
}

// Numerator then denominator, 4 bytes each, at the entry's offset; 300 dpi is stored as
// 300000/1000.
std::pair<std::uint32_t, std::uint32_t> rational(const Bytes& file, const Entry& e) {
    return {std::uint32_t(le(file, e.value_or_offset, 4)), std::uint32_t(le(file, e.value_or_offset + 4, 4))};
}

codecs::OutputImage cmyk_image(std::uint32_t w, std::uint32_t h, const Bytes& pixels) {
    codecs::OutputImage image;
    image.width = w;
    image.height = h;
    image.layout = codecs::ChannelLayout::Cmyk;
    image.pixels = pixels;
    return image;
}

// On failure the helper records it and returns empty bytes, so later checks fail rather than the
// helper stopping the test.
Bytes encode(const codecs::OutputImage& image, codecs::EncodeOptions options = codecs::cmyk_encode_options(95)) {
    auto encoded = codecs::encode_image(image, codecs::FileKind::Tiff, options);
    EXPECT_TRUE(encoded.ok()) << (encoded.ok() ? "" : encoded.error().text());
    return encoded.ok() ? encoded.value() : Bytes{};
}

// Reads every strip back through libtiff's own LZW decoder and predictor.
Bytes read_back(const std::filesystem::path& path, std::uint32_t& w, std::uint32_t& h) {
    // TIFFOpen needs a path, so callers write the encoded bytes to a temporary file first. w and h
    // are filled from the file itself.
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr);
    if (!tif) return {};
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    // The buffer assumes four 8-bit samples per pixel, and each scanline read must return 1.
    Bytes out(std::size_t(w) * h * 4);
    const tmsize_t row = tmsize_t(w) * 4;
    for (std::uint32_t y = 0; y < h; ++y)
        EXPECT_EQ(TIFFReadScanline(tif, out.data() + std::size_t(y) * std::size_t(row), y, 0), 1) << "row " << y;
    TIFFClose(tif);
    return out;
}

TEST(CmykTiff, DirectoryHasExactlyTheFixedEntriesInTagOrder) {
    const Bytes icc = fixtures::cmyk_icc();
    const Bytes pixels = fixtures::gradient(1000, 1000, 4);
    auto image = cmyk_image(1000, 1000, pixels);
    image.icc = std::span<const std::uint8_t>(icc);
    image.resolution = codecs::Resolution{300, 300};
    const Bytes file = encode(image);
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{'I', 'I', 42, 0}));

    // Entries must appear in ascending tag order. A value is checked only where it fits inside the
    // entry; out-of-line data is checked below. At width 1000 each strip holds 250 rows, so there
    // are 4 strips, and the strip offset and byte count entries hold 4 values each.
    const auto entries = directory(file, false);
    struct Expected {
        std::uint16_t tag, type;
        std::uint64_t count;
        std::optional<std::uint64_t> value;
    } expected[] = {
        {256, 4, 1, 1000},
        {257, 4, 1, 1000},
        {258, 3, 4, std::nullopt},
        {259, 3, 1, 5},
        {262, 3, 1, 5},
        {273, 4, 4, std::nullopt},
        {277, 3, 1, 4},
        {278, 4, 1, 250},
        {279, 4, 4, std::nullopt},
        {282, 5, 1, std::nullopt},
        {283, 5, 1, std::nullopt},
        {296, 3, 1, 2},
        {317, 3, 1, 2},
        {339, 3, 4, std::nullopt},
        {34675, 7, icc.size(), std::nullopt},
    };
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].tag);
        EXPECT_EQ(entries[i].tag, expected[i].tag);
        EXPECT_EQ(entries[i].type, expected[i].type);
        EXPECT_EQ(entries[i].count, expected[i].count);
        if (expected[i].value) {
            EXPECT_EQ(entries[i].value_or_offset, *expected[i].value);
        }
    }
    const Entry* bits = find(entries, 258);
    // Both entries hold four SHORTs, too many to fit inline, so they are read at their offsets: 8
    // bits and format 1 for every ink.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(le(file, bits->value_or_offset + 2 * i, 2), 8u);
    const Entry* format = find(entries, 339);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(le(file, format->value_or_offset + 2 * i, 2), 1u);
    const Entry* profile = find(entries, 34675);
    // The profile must be stored unchanged at the entry's offset.
    EXPECT_EQ(Bytes(file.begin() + std::ptrdiff_t(profile->value_or_offset),
                    file.begin() + std::ptrdiff_t(profile->value_or_offset + icc.size())),
              icc);

    // The same file through libtiff's own tools.
    fixtures::TempDir dir;
    fixtures::write_bytes(dir / "out.tif", file);
    // stderr is merged into the output, so the search for "Warning" also sees libtiff's warnings.
    const auto info = fixtures::run_command("tiffinfo " + fixtures::shell_quote((dir / "out.tif").string()) + " 2>&1");
    EXPECT_EQ(info.status, 0);
    for (const char* line :
         {"Image Width: 1000 Image Length: 1000", "Resolution: 300, 300 pixels/inch", "Bits/Sample: 8",
          "Sample Format: unsigned integer", "Compression Scheme: LZW", "Photometric Interpretation: separated",
          "Samples/Pixel: 4", "Rows/Strip: 250", "Predictor: horizontal differencing", "ICC Profile: <present>"})
        EXPECT_NE(info.output.find(line), std::string::npos) << line << "\n" << info.output;
    EXPECT_EQ(info.output.find("Warning"), std::string::npos) << info.output;
    TIFF* tif = TIFFOpen((dir / "out.tif").c_str(), "r");
    ASSERT_NE(tif, nullptr);
    EXPECT_EQ(TIFFNumberOfStrips(tif), 4u);
    TIFFClose(tif);
    std::uint32_t w = 0, h = 0;
    EXPECT_EQ(read_back(dir / "out.tif", w, h), pixels);
}

TEST(CmykTiff, ResolutionIsStoredInThousandthsOfADotPerInch) {
    // 299.6 dpi becomes 299600/1000, keeping three decimals. No resolution, zero, negative and NaN
    // all fall back to 1/1 with unit 1. 1e7 dpi is stored over denominator 1.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::optional<float> dpi;
        std::pair<std::uint32_t, std::uint32_t> rational;
        std::uint64_t unit;
    } cases[] = {
        {300.0f, {300'000, 1000}, 2},
        {0.5f, {500, 1000}, 2},
        {299.6f, {299'600, 1000}, 2},
        {std::nullopt, {1, 1}, 1},
        {0.0f, {1, 1}, 1},
        {-72.0f, {1, 1}, 1},
        {nan, {1, 1}, 1},
        {1e7f, {10'000'000, 1}, 2},
    };
    // 4 × 2 pixels of four inks, 32 bytes.
    const Bytes pixels(8 * 4, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi ? std::to_string(*c.dpi) : "none");
        auto image = cmyk_image(4, 2, pixels);
        if (c.dpi) image.resolution = codecs::Resolution{*c.dpi, *c.dpi};
        const Bytes file = encode(image);
        const auto entries = directory(file, false);
        EXPECT_EQ(rational(file, *find(entries, 282)), c.rational);
        EXPECT_EQ(rational(file, *find(entries, 283)), c.rational);
        EXPECT_EQ(find(entries, 296)->value_or_offset, c.unit);
    }
}

// Each case is encoded, read back through libtiff and compared byte for byte. The stored rows per
// strip must equal cmyk_rows_per_strip for its width; 250001 × 4 bytes exceeds a million, so that
// case gets one row per strip.
TEST(CmykTiff, InkValuesSurviveLibtiffsDecoderForAnyContent) {
    struct Case {
        const char* name;
        std::uint32_t w, h;
        Bytes pixels;
    } cases[] = {
        {"one pixel", 1, 1, {1, 2, 3, 4}},
        {"gradient, odd sizes", 251, 13, fixtures::gradient(251, 13, 4)},
        // Incompressible data fills the string table again and again.
        {"noise, one strip of many table resets", 300, 300, fixtures::noise(300 * 300 * 4, 11)},
        {"flat colour, long strings", 640, 480, Bytes(640 * 480 * 4, 0x5A)},
        {"rows wider than a strip's budget", 250'001, 2, fixtures::noise(250'001 * 2 * 4, 3)},
        {"many strips", 64, 5000, fixtures::gradient(64, 5000, 4)},
    };
    fixtures::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = encode(cmyk_image(c.w, c.h, c.pixels));
        fixtures::write_bytes(dir / "out.tif", file);
        std::uint32_t w = 0, h = 0;
        const Bytes back = read_back(dir / "out.tif", w, h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        // EXPECT_TRUE instead of EXPECT_EQ keeps a mismatch from printing both multi-megabyte
        // buffers.
        EXPECT_TRUE(back == c.pixels);
        const auto entries = directory(file, false);
        EXPECT_EQ(find(entries, 278)->value_or_offset, codecs::cmyk_rows_per_strip(c.w));
    }
}

TEST(CmykTiff, RowsPerStripFollowsTheMegabyteBudget) {
    // The cases agree with ceil(1,000,000 / (4 · width)). Width 3 gives 83,333.3, rounded up to
    // 83,334; width 2516 gives 99.4, rounded up to 100; rows of a million bytes or more get one
    // row per strip.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {1000, 250}, {2516, 100}, {1, 250'000}, {250'000, 1}, {250'001, 1}, {3, 83'334},
    };
    for (auto [width, rows] : cases) EXPECT_EQ(codecs::cmyk_rows_per_strip(width), rows) << width;
}

TEST(CmykTiff, ForcedBigTiffIsReadableAndHasEightByteOffsets) {
    const Bytes pixels = fixtures::gradient(300, 700, 4);
    const Bytes icc = fixtures::srgb_icc();
    auto image = cmyk_image(300, 700, pixels);
    image.icc = std::span<const std::uint8_t>(icc);
    auto options = codecs::cmyk_encode_options(95);
    options.force_bigtiff = true;
    const Bytes file = encode(image, options);
    // Byte-order mark, version 43, offset size 8, two zero bytes.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{'I', 'I', 43, 0, 8, 0, 0, 0}));
    const auto entries = directory(file, true);
    // The same 15 entries as the classic file, with strip offsets and byte counts in 8-byte
    // values.
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(find(entries, 273)->type, 16);  // LONG8
    EXPECT_EQ(find(entries, 279)->type, 16);
    fixtures::TempDir dir;
    fixtures::write_bytes(dir / "big.tif", file);
    std::uint32_t w = 0, h = 0;
    EXPECT_TRUE(read_back(dir / "big.tif", w, h) == pixels);
}

TEST(CmykTiff, WithoutProfileOrLzwTheDirectoryShrinksAccordingly) {
    const Bytes pixels = fixtures::gradient(10, 10, 4);
    auto options = codecs::cmyk_encode_options(95);
    // With no profile and no compression, the profile entry is absent (15 entries become 14), and
    // compression and predictor both read 1.
    options.tiff_compression = codecs::TiffCompression::None;
    const Bytes file = encode(cmyk_image(10, 10, pixels), options);
    const auto entries = directory(file, false);
    EXPECT_EQ(entries.size(), 14u);
    EXPECT_EQ(find(entries, 34675), nullptr);
    EXPECT_EQ(find(entries, 259)->value_or_offset, 1u);
    EXPECT_EQ(find(entries, 317)->value_or_offset, 1u);
    fixtures::TempDir dir;
    fixtures::write_bytes(dir / "raw.tif", file);
    std::uint32_t w = 0, h = 0;
    EXPECT_EQ(read_back(dir / "raw.tif", w, h), pixels);
}

// Each refusal returns an error with exact text. The short buffer has 16 bytes where 3 × 3 × 4 =
// 36 are needed, and the empty case has width 0.
TEST(CmykTiff, RefusesImagesItCannotWrite) {
    const Bytes four(16, 0);
    struct Case {
        const char* name;
        codecs::OutputImage image;
        std::string text;
    } cases[] = {
        {"empty", cmyk_image(0, 5, four), "invalid image: cannot encode an empty image"},
        {"rgba pixels",
         [&] {
             auto i = cmyk_image(2, 2, four);
             i.layout = codecs::ChannelLayout::Rgba;
             return i;
         }(),
         "invalid image: a CMYK TIFF needs 4-channel CMYK pixels"},
        {"short buffer", cmyk_image(3, 3, four), "invalid image: pixel buffer smaller than 3 x 3 CMYK pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto encoded = codecs::encode_image(c.image, codecs::FileKind::Tiff, codecs::cmyk_encode_options(95));
        ASSERT_FALSE(encoded.ok());
        EXPECT_EQ(encoded.error().text(), c.text);
    }
}

}  // namespace
