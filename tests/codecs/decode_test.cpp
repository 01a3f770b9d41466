/*
 * Checks codecs::decode_image, which takes a whole file's bytes and optional limits and returns
 * either a decoded image (layout, sample type, size, pixel bytes and an optional ICC profile) or
 * an error with a kind and a text. Most files are built in memory by the fixtures helpers. A few
 * are written by libtiff or by the external convert command into a temporary directory. The
 * table-driven tests loop over their cases under SCOPED_TRACE, so a failure names its case. They
 * cover per-format output, interlacing, CMYK, broken files, size and memory limits, TIFF special
 * cases and every file of the fuzz seed corpus.
 */
#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <functional>
#include <string>

#include "codecs/image/decode.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/run_command.h"

namespace {

using codecs::ChannelLayout;
using codecs::ImageErrorKind;
using codecs::SampleType;
using fixtures::Bytes;

// Builds 4-channel test pixels. The gradient fixture supplies the colour, then each fourth byte is
// overwritten with its byte offset times five, wrapped to 8 bits. The alpha runs 15, 35, 55 and so
// on, and reaches 255 at offset 51.
Bytes rgba_pixels(std::uint32_t w, std::uint32_t h) {
    Bytes p = fixtures::gradient(w, h, 4);
    for (std::size_t i = 3; i < p.size(); i += 4) p[i] = std::uint8_t(i * 5);  // varied alpha, incl. 0 and 255
    return p;
}

// One row of the format table: a file, plus the layout, sample type and size the decoder must
// report. An empty pixels entry means only the shape is checked. An empty icc entry means the
// decoder must report no profile at all.
struct DecodeCase {
    const char* name;
    Bytes file;
    ChannelLayout layout;
    SampleType sample;
    std::uint32_t width, height;
    std::optional<Bytes> pixels;  // exact pixels where the format is lossless
    std::optional<Bytes> icc;
};

TEST(Decode, EachFormatDeliversLayoutPixelsAndProfile) {
    const Bytes rgb = fixtures::gradient(5, 4, 3);
    const Bytes rgba = rgba_pixels(5, 4);
    Bytes rgba_bmp = rgba_pixels(5, 4);
    const Bytes srgb = fixtures::srgb_icc();
    const Bytes gray = fixtures::gradient(5, 4, 1);
    // Sixteen-bit RGB uses 5 × 4 × 3 samples of 2 bytes each, 120 bytes in all, with byte i set to
    // i × 3 wrapped to 8 bits.
    Bytes sixteen(5 * 4 * 3 * 2);
    for (std::size_t i = 0; i < sixteen.size(); ++i) sixteen[i] = std::uint8_t(i * 3);
    Bytes sixteen_native = sixteen;  // PNG stores big-endian; decoded samples are native
    // Swapping each byte pair turns the big-endian file order into low-byte-first order. The first
    // sample, stored as 0, 3, is expected back as 3, 0.
    for (std::size_t i = 0; i < sixteen.size(); i += 2) std::swap(sixteen_native[i], sixteen_native[i + 1]);

    // Lossless cases carry exact pixels; the JPEG and lossy WebP cases carry none. In the palette
    // case, index 0 maps to (10, 20, 30) with alpha 0 and index 1 to (40, 50, 60) with alpha 200,
    // so two pixels expand to eight RGBA bytes. Marking GIF index 1 transparent switches the
    // layout to Rgba and gives only the middle pixel alpha 0. The tiled TIFF is 37 × 20 with
    // 16-pixel tiles, so tiles overhang the right and bottom edges.
    const DecodeCase cases[] = {
        {"png rgb with profile", fixtures::png({.width = 5, .height = 4, .pixels = rgb, .icc = srgb}),
         ChannelLayout::Rgb, SampleType::U8, 5, 4, rgb, srgb},
        {"png rgba", fixtures::png({.width = 5, .height = 4, .color = fixtures::PngColor::Rgba, .pixels = rgba}),
         ChannelLayout::Rgba, SampleType::U8, 5, 4, rgba, std::nullopt},
        {"png interlaced", fixtures::png({.width = 5, .height = 4, .pixels = rgb, .interlaced = true}),
         ChannelLayout::Rgb, SampleType::U8, 5, 4, rgb, std::nullopt},
        {"png palette with transparency",
         fixtures::png({.width = 2,
                        .height = 1,
                        .color = fixtures::PngColor::Palette,
                        .pixels = {0, 1},
                        .palette_rgb = Bytes{10, 20, 30, 40, 50, 60},
                        .palette_alpha = Bytes{0, 200}}),
         ChannelLayout::Rgba, SampleType::U8, 2, 1, Bytes{10, 20, 30, 0, 40, 50, 60, 200}, std::nullopt},
        {"png gray", fixtures::png({.width = 5, .height = 4, .color = fixtures::PngColor::Gray, .pixels = gray}),
         ChannelLayout::Gray, SampleType::U8, 5, 4, gray, std::nullopt},
        {"png gray+alpha", fixtures::png({.width = 5, .height = 4, .color = fixtures::PngColor::GrayAlpha}),
         ChannelLayout::GrayAlpha, SampleType::U8, 5, 4, std::nullopt, std::nullopt},
        {"png 16-bit", fixtures::png({.width = 5, .height = 4, .bit_depth = 16, .pixels = sixteen}), ChannelLayout::Rgb,
         SampleType::U16, 5, 4, sixteen_native, std::nullopt},
        {"jpeg rgb with profile", fixtures::jpeg({.width = 5, .height = 4, .icc = srgb}), ChannelLayout::Rgb,
         SampleType::U8, 5, 4, std::nullopt, srgb},
        {"jpeg progressive", fixtures::jpeg({.width = 17, .height = 9, .progressive = true}), ChannelLayout::Rgb,
         SampleType::U8, 17, 9, std::nullopt, std::nullopt},
        {"jpeg gray", fixtures::jpeg({.width = 5, .height = 4, .components = 1}), ChannelLayout::Gray, SampleType::U8,
         5, 4, std::nullopt, std::nullopt},
        {"jpeg cmyk", fixtures::jpeg({.width = 5, .height = 4, .components = 4}), ChannelLayout::Cmyk, SampleType::U8,
         5, 4, std::nullopt, std::nullopt},
        {"tiff rgb lzw with profile",
         fixtures::tiff({.width = 5, .height = 4, .compression = 5, .pixels = rgb, .icc = srgb}), ChannelLayout::Rgb,
         SampleType::U8, 5, 4, rgb, srgb},
        {"tiff rgba deflate", fixtures::tiff({.width = 5, .height = 4, .samples = 4, .compression = 8, .pixels = rgba}),
         ChannelLayout::Rgba, SampleType::U8, 5, 4, rgba, std::nullopt},
        {"tiff tiled",
         fixtures::tiff({.width = 37, .height = 20, .tile = 16u, .pixels = fixtures::gradient(37, 20, 3)}),
         ChannelLayout::Rgb, SampleType::U8, 37, 20, fixtures::gradient(37, 20, 3), std::nullopt},
        {"tiff 16-bit", fixtures::tiff({.width = 5, .height = 4, .bits = 16}), ChannelLayout::Rgb, SampleType::U16, 5,
         4, std::nullopt, std::nullopt},
        {"tiff gray", fixtures::tiff({.width = 5, .height = 4, .samples = 1}), ChannelLayout::Gray, SampleType::U8, 5,
         4, std::nullopt, std::nullopt},
        {"tiff cmyk", fixtures::tiff({.width = 5, .height = 4, .samples = 4, .cmyk = true}), ChannelLayout::Cmyk,
         SampleType::U8, 5, 4, std::nullopt, std::nullopt},
        {"webp lossless rgba with profile",
         fixtures::webp({.width = 5, .height = 4, .alpha = true, .pixels = rgba, .icc = srgb}), ChannelLayout::Rgba,
         SampleType::U8, 5, 4, std::nullopt, srgb},
        {"webp lossless rgb", fixtures::webp({.width = 5, .height = 4, .pixels = rgb}), ChannelLayout::Rgb,
         SampleType::U8, 5, 4, rgb, std::nullopt},
        {"webp lossy", fixtures::webp({.width = 5, .height = 4, .lossless = false}), ChannelLayout::Rgb, SampleType::U8,
         5, 4, std::nullopt, std::nullopt},
        {"gif", fixtures::gif({.width = 3, .height = 1, .indices = {0, 1, 2}}), ChannelLayout::Rgb, SampleType::U8, 3,
         1, Bytes{0, 0, 0, 255, 0, 0, 0, 255, 0}, std::nullopt},
        {"gif with transparent colour",
         fixtures::gif({.width = 3, .height = 1, .indices = {0, 1, 2}, .transparent = 1}), ChannelLayout::Rgba,
         SampleType::U8, 3, 1, Bytes{0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 255}, std::nullopt},
        {"gif with profile", fixtures::gif({.width = 3, .height = 1, .indices = {0, 1, 2}, .icc = srgb}),
         ChannelLayout::Rgb, SampleType::U8, 3, 1, Bytes{0, 0, 0, 255, 0, 0, 0, 255, 0}, srgb},
        {"bmp 24-bit with profile", fixtures::bmp(5, 4, 3, rgb, srgb), ChannelLayout::Rgb, SampleType::U8, 5, 4, rgb,
         srgb},
        {"bmp 32-bit with alpha", fixtures::bmp(5, 4, 4, rgba_bmp), ChannelLayout::Rgba, SampleType::U8, 5, 4, rgba_bmp,
         std::nullopt},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = codecs::decode_image(c.file);
        ASSERT_TRUE(decoded.ok()) << decoded.error().text();
        EXPECT_EQ(decoded->layout, c.layout);
        EXPECT_EQ(decoded->sample_type, c.sample);
        EXPECT_EQ(decoded->width, c.width);
        EXPECT_EQ(decoded->height, c.height);
        // This holds for every case, including those without expected pixels: the buffer is
        // exactly row_bytes() times height.
        EXPECT_EQ(decoded->pixels.size(), decoded->row_bytes() * decoded->height);
        if (c.pixels) {
            EXPECT_EQ(decoded->pixels, *c.pixels);
        }
        // Compared in every case, so a decoder that attaches a profile to a file without one fails
        // just as one that loses a profile does.
        EXPECT_EQ(decoded->icc, c.icc);
    }
}

TEST(Decode, InterlacedGifRowsLandInPlace) {
    // Each of the 11 rows is filled with palette index y mod 4, and the palette maps index k to
    // (k, k, k). The red byte of a row's first pixel therefore tells which source row landed
    // there. With 11 rows, all four GIF interlace passes hold rows.
    Bytes indices(3 * 11);
    for (std::size_t y = 0; y < 11; ++y)
        for (std::size_t x = 0; x < 3; ++x) indices[y * 3 + x] = std::uint8_t(y % 4);
    auto decoded = codecs::decode_image(fixtures::gif({.width = 3,
                                                       .height = 11,
                                                       .indices = indices,
                                                       .palette_rgb = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3},
                                                       .interlaced = true}));
    ASSERT_TRUE(decoded.ok()) << decoded.error().text();
    // Rows are 3 pixels × 3 bytes = 9 bytes apart. Row 5 must start with 1, which only holds if
    // the decoder puts each pass's rows at their true positions.
    for (std::size_t y = 0; y < 11; ++y) EXPECT_EQ(decoded->pixels[y * 9], y % 4) << "row " << y;
}

TEST(Decode, CmykJpegComesBackAsInkAmounts) {
    // Four CMYK pixels of four bytes each. The loop repeats them so that pixel i gets entry i mod
    // 4, filling the 4 × 4 image.
    const Bytes ink = {0, 0, 0, 255, 255, 0, 0, 0, 10, 100, 200, 50, 0, 0, 0, 0};
    Bytes pixels;
    for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), ink.begin() + (i % 4) * 4, ink.begin() + (i % 4) * 4 + 4);
    auto decoded = codecs::decode_image(
        fixtures::jpeg({.width = 4, .height = 4, .components = 4, .pixels = pixels, .quality = 100}));
    ASSERT_TRUE(decoded.ok());
    // Quality 100 keeps JPEG loss small. A tolerance of 3 per sample still requires the ink values
    // back in the order and sense they were written.
    for (std::size_t i = 0; i < pixels.size(); ++i) EXPECT_NEAR(decoded->pixels[i], pixels[i], 3) << i;
}

// A PNG that declares a size but carries no pixel data: the limit must be
// reported before any allocation or read of the rows.
Bytes png_header_only(std::uint32_t width, std::uint32_t height, std::uint8_t color_type) {
    // Starts from a real 1 × 1 PNG and keeps its first 33 bytes: the 8-byte signature, then the
    // IHDR chunk's 4-byte length, 4-byte type, 13 data bytes and 4-byte CRC.
    Bytes png = fixtures::png({.width = 1, .height = 1});
    png.resize(33);  // signature + IHDR
    // Width goes into bytes 16 to 19 and height into 20 to 23, most significant byte first;
    // 262,145 becomes 00 04 00 01.
    for (int i = 0; i < 4; ++i) {
        png[16 + std::size_t(i)] = std::uint8_t(width >> (24 - 8 * i));
        png[20 + std::size_t(i)] = std::uint8_t(height >> (24 - 8 * i));
    }
    // Byte 25 is the colour type. Callers pass 2 for RGB or 6 for RGBA, which sets the bytes per
    // pixel the memory limit is measured against.
    png[25] = color_type;
    // The size and type were changed, so the IHDR CRC is recomputed bitwise over bytes 12 to 28
    // (the chunk type and data) and stored big-endian at 29 to 32. Without this, the file would
    // fail its CRC check instead of reaching the limit check.
    const std::uint32_t crc = [&] {
        std::uint32_t c = 0xFFFFFFFF;
        for (std::size_t i = 12; i < 29; ++i) {
            c ^= png[i];
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        }
        return ~c;
    }();
    for (int i = 0; i < 4; ++i) png[29 + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
    // An empty IDAT chunk: the decoder reaches the image data.
    const Bytes idat = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    png.insert(png.end(), idat.begin(), idat.end());
    return png;
}

// Each damaged file must fail, and its text must begin with the format's name and "malformed data:
// ". Calling rfind at position 0 tests for that prefix. Inputs that match no format get a separate
// text.
TEST(Decode, BrokenFilesFailWithTheReadersText) {
    const Bytes png = fixtures::png({.width = 40, .height = 30, .pixels = fixtures::noise(40 * 30 * 3, 1)});
    const Bytes jpeg = fixtures::jpeg({.width = 40, .height = 30});
    const Bytes tiff = fixtures::tiff({.width = 40, .height = 30, .compression = 5});
    const Bytes webp = fixtures::webp({.width = 40, .height = 30});
    const Bytes gif = fixtures::gif({.width = 40, .height = 30});
    const Bytes bmp = fixtures::bmp(40, 30, 3, fixtures::gradient(40, 30, 3));
    // Both lambdas take the file by value, so each case damages its own copy and the good files
    // stay intact.
    auto truncated = [](Bytes b, std::size_t keep) {
        b.resize(keep);
        return b;
    };
    auto flipped = [](Bytes b, std::size_t at) {
        b[at] ^= 0xFF;
        return b;
    };
    // Byte 29 of the PNG is the first byte of its IHDR CRC, so flipping it breaks the checksum.
    // Truncating to 8 bytes leaves only the signature.
    struct Case {
        const char* name;
        Bytes file;
        std::string prefix;
    } cases[] = {
        {"png truncated in the data", truncated(png, png.size() / 2), "PNG: malformed data: "},
        {"png with damaged header crc", flipped(png, 29), "PNG: malformed data: "},
        {"png signature only", truncated(png, 8), "PNG: malformed data: "},
        {"jpeg truncated in the scan", truncated(jpeg, jpeg.size() - 40), "JPEG: malformed data: "},
        {"jpeg header only", truncated(jpeg, 3), "JPEG: malformed data: "},
        {"tiff header only", truncated(tiff, 8), "TIFF: malformed data: "},
        {"tiff truncated strips", truncated(tiff, 200), "TIFF: malformed data: "},
        {"webp truncated", truncated(webp, 20), "WebP: malformed data: "},
        {"gif truncated", truncated(gif, 30), "GIF: malformed data: "},
        {"bmp truncated", truncated(bmp, 20), "BMP: malformed data: "},
        // stb_image reads zeros past the end: rows must not turn black.
        {"bmp cut after its header", truncated(bmp, 54), "BMP: malformed data: "},
        {"bmp cut in the first row", truncated(bmp, 60), "BMP: malformed data: "},
        {"bmp missing its last byte", truncated(bmp, bmp.size() - 1), "BMP: malformed data: "},
        // 18,000 × 18,000 with one row of data: refused from the chunk
        // sizes, before libpng inflates anything.
        {"png far too little data for its size", png_header_only(18'000, 18'000, 2), "PNG: malformed data: "},
        {"qoi header only", Bytes{'q', 'o', 'i', 'f', 0, 0, 0, 1}, "QOI: malformed data: "},
        {"pnm header cut", Bytes{'P', '6', '\n', '1'}, "PNM: malformed data: "},
        {"nothing recognised", Bytes{'h', 'e', 'l', 'l', 'o'}, "unrecognized image format"},
        {"empty", Bytes{}, "unrecognized image format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = codecs::decode_image(c.file);
        // Every case must fail; a damaged file that decodes successfully stops the test with its
        // case name.
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().text().rfind(c.prefix, 0), 0u) << decoded.error().text();
    }
}

TEST(Decode, LimitsAreCheckedAgainstTheDeclaredSize) {
    // The first DecodeLimits value caps width and height; the second caps the bytes decoding may
    // use. A default-constructed value applies defaults: 262,144 wide passes and 262,145 is
    // refused. 16,385 × 16,384 RGBA is one 65,536-byte row over 1 GiB. A 10 × 10 RGB PNG needs 300
    // bytes, so a cap of 299 refuses it and 300 lets it through.
    struct Case {
        const char* name;
        Bytes file;
        codecs::DecodeLimits limits;
        bool limited;
    } cases[] = {
        {"wider than 262,144", png_header_only(262'145, 1, 2), {}, true},
        {"exactly 262,144 wide passes the limit (then lacks data)", png_header_only(262'144, 1, 2), {}, false},
        {"wider than libpng's own default ceiling", png_header_only(1'000'001, 1, 2), {}, true},
        {"the largest width a PNG can state", png_header_only(2'147'483'647, 1, 2), {}, true},
        {"more than 1 GiB of RGBA", png_header_only(16'385, 16'384, 6), {}, true},
        {"small memory limit", fixtures::png({.width = 10, .height = 10}), {262'144, 299}, true},
        {"small memory limit, fits", fixtures::png({.width = 10, .height = 10}), {262'144, 300}, false},
        {"jpeg over the side limit", fixtures::jpeg({.width = 11, .height = 2}), {10, 1 << 30}, true},
        {"tiff over the memory limit", fixtures::tiff({.width = 10, .height = 10}), {262'144, 100}, true},
        {"webp over the side limit", fixtures::webp({.width = 11, .height = 2}), {10, 1 << 30}, true},
        {"gif over the side limit", fixtures::gif({.width = 11, .height = 2}), {10, 1 << 30}, true},
        {"bmp over the side limit", fixtures::bmp(11, 2, 3, fixtures::gradient(11, 2, 3)), {10, 1 << 30}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = codecs::decode_image(c.file, c.limits);
        // Only the LimitExceeded kind counts. The 262,144-wide file still fails for lack of data,
        // but with another kind, so it is expected as not limited.
        const bool limited = !decoded.ok() && decoded.error().kind == ImageErrorKind::LimitExceeded;
        EXPECT_EQ(limited, c.limited) << (decoded.ok() ? "decoded" : decoded.error().text());
        // Limit errors have their own text prefix, with no format name in front.
        if (limited) {
            EXPECT_EQ(decoded.error().text().rfind("limit exceeded: ", 0), 0u);
        }
    }
}

}  // namespace

namespace {

TEST(Decode, TiffVariantsThroughLibtiffsConversion) {
    // Each case runs the external convert command with its arguments, writing to the same path,
    // then reads the bytes back. Every result must decode to 8-bit samples, 16 × 12, in the
    // expected layout. A nonzero exit status stops the case and prints convert's merged output.
    fixtures::TempDir dir;
    struct Case {
        const char* name;
        std::string convert_args;
        ChannelLayout layout;
    } cases[] = {
        {"palette", "-size 16x12 gradient:red-blue -type Palette", ChannelLayout::Rgb},
        {"jpeg-compressed ycbcr", "-size 16x12 gradient:red-blue -compress jpeg", ChannelLayout::Rgb},
        {"bilevel", "-size 16x12 pattern:checkerboard -monochrome -depth 1", ChannelLayout::Gray},
        {"planar rgb", "-size 16x12 gradient:red-blue -interlace plane", ChannelLayout::Rgb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "in.tif";
        const auto made =
            fixtures::run_command("convert " + c.convert_args + " " + fixtures::shell_quote(path.string()) + " 2>&1");
        ASSERT_EQ(made.status, 0) << made.output;
        auto decoded = codecs::decode_image(fixtures::read_bytes(path));
        ASSERT_TRUE(decoded.ok()) << decoded.error().text();
        EXPECT_EQ(decoded->layout, c.layout);
        EXPECT_EQ(decoded->sample_type, SampleType::U8);
        EXPECT_EQ(decoded->width, 16u);
        EXPECT_EQ(decoded->height, 12u);
    }
}

TEST(Decode, AnimatedWebpGivesItsFirstFrame) {
    Bytes first = fixtures::gradient(8, 6, 4), second = fixtures::noise(8 * 6 * 4, 2);
    // Both frames are made fully opaque, and the decoder must return only the first frame, byte
    // for byte, as RGBA.
    for (std::size_t i = 3; i < first.size(); i += 4) first[i] = 255;
    for (std::size_t i = 3; i < second.size(); i += 4) second[i] = 255;
    auto decoded = codecs::decode_image(fixtures::animated_webp(8, 6, {first, second}));
    ASSERT_TRUE(decoded.ok()) << decoded.error().text();
    EXPECT_EQ(decoded->layout, ChannelLayout::Rgba);
    EXPECT_EQ(decoded->width, 8u);
    EXPECT_EQ(decoded->pixels, first);

    // The cap here is 8 × 6 × 4 = 192 bytes, exactly one RGBA frame, and decoding is still
    // refused. So decoding the animated file counts more than the one frame it returns.
    auto limited = codecs::decode_image(fixtures::animated_webp(8, 6, {first, second}), {262'144, 8 * 6 * 4});
    ASSERT_FALSE(limited.ok());
    EXPECT_EQ(limited.error().kind, ImageErrorKind::LimitExceeded);
}

TEST(Decode, PremultipliedTiffAlphaComesBackStraight) {
    // (200, 100, 50) at alpha 128, stored premultiplied, and a fully
    // transparent pixel.
    const Bytes stored = {100, 50, 25, 128, 0, 0, 0, 0};
    auto decoded = codecs::decode_image(
        fixtures::tiff({.width = 2, .height = 1, .samples = 4, .associated_alpha = true, .pixels = stored}));
    ASSERT_TRUE(decoded.ok()) << decoded.error().text();
    // Straight colour is the stored value × 255 / alpha. 100 gives 199.2, 50 gives 99.6 and 25
    // gives 49.8, hence 199, 100 and 50 within a tolerance of 1. The zero-alpha pixel stays all
    // zero.
    const Bytes expected = {199, 100, 50, 128, 0, 0, 0, 0};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(decoded->pixels[i], expected[i], 1) << i;
}

TEST(Decode, UnusableJpegProfileChunksAreDroppedNotFatal) {
    const Bytes srgb = fixtures::srgb_icc();
    Bytes file = fixtures::jpeg({.width = 8, .height = 8, .icc = srgb});
    // Mark the single chunk as "1 of 2": the profile is incomplete.
    const std::string name("ICC_PROFILE\0", 12);
    // The search finds the APP2 identifier, 12 bytes with its closing zero. The byte after it is
    // the chunk's sequence number, and the next byte is the chunk count, raised here from 1 to 2.
    const auto at = std::search(file.begin(), file.end(), name.begin(), name.end());
    ASSERT_NE(at, file.end());
    at[13] = 2;
    auto decoded = codecs::decode_image(file);
    ASSERT_TRUE(decoded.ok()) << decoded.error().text();
    // The incomplete profile is dropped, while the image itself still decodes.
    EXPECT_FALSE(decoded->icc);
}

TEST(Decode, ManyExtraSamplesCountAgainstTheMemoryLimit) {
    // 64 × 64 RGB with 200 extra samples per pixel: small output, big strips.
    const Bytes pixels(std::size_t(64) * 64 * 203, 9);
    fixtures::TempDir dir;
    const auto path = dir / "extra.tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 64);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 64);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 203);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The whole image is one 64-row strip, so holding the strip takes 64 × 64 × 203 = 831,488
    // bytes, while the RGB output is only 12,288.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
    std::vector<std::uint16_t> extra(200, EXTRASAMPLE_UNSPECIFIED);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 200, extra.data());
    for (std::uint32_t y = 0; y < 64; ++y)
        TIFFWriteScanline(tif, const_cast<std::uint8_t*>(pixels.data()) + y * 64 * 203, y, 0);
    TIFFClose(tif);
    const Bytes file = fixtures::read_bytes(path);

    auto roomy = codecs::decode_image(file);
    ASSERT_TRUE(roomy.ok()) << roomy.error().text();
    EXPECT_EQ(roomy->layout, ChannelLayout::Rgb);
    // The extra samples are dropped, leaving plain RGB with every byte 9.
    EXPECT_EQ(roomy->pixels, Bytes(64 * 64 * 3, 9));

    // The cap is 12,288 + 1000 = 13,288 bytes: room for the output but not for the strip, so a
    // limit error here shows the strip is counted.
    auto tight = codecs::decode_image(file, {262'144, 64 * 64 * 3 + 1000});
    ASSERT_FALSE(tight.ok());
    EXPECT_EQ(tight.error().kind, ImageErrorKind::LimitExceeded) << tight.error().text();
}

}  // namespace

namespace {

// Every seed and every kept finding of the input fuzzer goes through the
// whole input path in the ordinary test run (and under the sanitizers).
TEST(Decode, FuzzCorpusFilesEndInAValueOrAnError) {
    // VELMORA_SOURCE_DIR is a compile-time definition naming the source tree.
    const std::filesystem::path corpus = std::filesystem::path(VELMORA_SOURCE_DIR) / "fuzz/seeds/fuzz_codecs_input";
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        ++files;
        // Each side is capped at 4096 and memory at 64u << 20, 64 MiB. A file passes if it either
        // decodes to a buffer of consistent size or fails with a non-empty message.
        auto decoded = codecs::decode_image(fixtures::read_bytes(entry.path()), {4096, 64u << 20});
        if (decoded.ok()) {
            EXPECT_EQ(decoded->pixels.size(), decoded->row_bytes() * decoded->height);
        } else {
            EXPECT_FALSE(decoded.error().text().empty());
        }
    }
    // Without this count, an empty corpus directory would pass with nothing checked.
    EXPECT_GT(files, 0u);
}

}  // namespace
