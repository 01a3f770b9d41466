/*
 * Checks codecs::recognize_format, which looks at a file's bytes and returns the matching image
 * format or nothing. Small helpers build just enough bytes to pass or fail each format's test: raw
 * signatures, ftyp boxes, and PCX and TGA headers with chosen fields. The fixtures supply complete
 * PNG, JPEG, TIFF, WebP and GIF files. Near misses must be rejected. A second test shows that when
 * bytes satisfy two formats, the format checked first wins.
 */
#include <gtest/gtest.h>

#include <string>

#include "codecs/format/format.h"
#include "tests/support/image_fixtures.h"

namespace {

using codecs::ImageFormat;
using fixtures::Bytes;

Bytes text(std::string s) { return Bytes(s.begin(), s.end()); }

// Pads with zeros up to the given size and never shortens. "BM" padded to 14 bytes is recognised,
// while the 5-byte "BM123" is not.
Bytes padded(Bytes b, std::size_t size) {
    b.resize(std::max(size, b.size()), 0);
    return b;
}

// Brands must be four characters. The box holds a big-endian size, "ftyp", the major brand, four
// zero bytes and one compatible brand.
Bytes ftyp(std::string major, std::string compatible) {
    Bytes b = {0, 0, 0, 24};
    for (auto s : {std::string("ftyp"), major, std::string("\0\0\0\0", 4), compatible})
        b.insert(b.end(), s.begin(), s.end());
    return b;
}

// Byte 0 is 10, followed by version, encoding 1 and bits per pixel. Bytes per line is stored low
// byte first. In the cases, 8 bits × 3 planes with 100 bytes passes, and 1 bit × 4 planes with 14
// bytes passes (100 bits need 13). 50 bytes for 100 8-bit pixels is refused.
Bytes pcx_header(std::uint8_t version, std::uint8_t bits, std::uint8_t planes, std::uint16_t bytes_per_line) {
    Bytes b(128, 0);
    b[0] = 10, b[1] = version, b[2] = 1, b[3] = bits;
    b[8] = 99;  // x max: width 100
    b[65] = planes;
    b[66] = std::uint8_t(bytes_per_line), b[67] = std::uint8_t(bytes_per_line >> 8);
    return b;
}

// Byte 1 is the colour-map type and byte 2 the image type. A map, when present, is declared as 16
// entries of 24 bits. Width and height are 10 and depth sits at byte 16. Type 1 without a map is
// refused, as is depth 12.
Bytes tga_header(std::uint8_t map_type, std::uint8_t image_type, std::uint8_t depth) {
    Bytes b(18, 0);
    b[1] = map_type, b[2] = image_type;
    if (map_type == 1) b[5] = 16, b[7] = 24;  // 16 entries of 24 bits
    b[12] = 10, b[14] = 10, b[16] = depth;
    return b;
}

struct Case {
    const char* name;
    Bytes bytes;
    std::optional<ImageFormat> expected;
};

TEST(FormatRecognition, RecognisesEveryFormatByLeadingBytesInTableOrder) {
    // 40 filler bytes end in the 18-byte TGA footer signature, so only the footer can identify
    // this file.
    Bytes tga_footer(40, 0x55);
    const std::string footer("TRUEVISION-XFILE.\0", 18);
    std::copy(footer.begin(), footer.end(), tga_footer.end() - 18);

    const Case cases[] = {
        {"png", fixtures::png({}), ImageFormat::Png},
        {"png signature only is too short", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, std::nullopt},
        {"jpeg", fixtures::jpeg({}), ImageFormat::Jpeg},
        {"tiff little-endian", text(std::string("II*\0", 4)), ImageFormat::Tiff},
        {"tiff big-endian", text(std::string("MM\0*", 4)), ImageFormat::Tiff},
        {"bigtiff little-endian", text(std::string("II+\0", 4)), ImageFormat::Tiff},
        {"bigtiff big-endian", text(std::string("MM\0+", 4)), ImageFormat::Tiff},
        {"tiff made by libtiff", fixtures::tiff({}), ImageFormat::Tiff},
        {"webp", fixtures::webp({}), ImageFormat::WebP},
        {"riff that is not webp", padded(text("RIFF\0\0\0\0WAVE"), 12), std::nullopt},
        {"gif87a", text("GIF87a"), ImageFormat::Gif},
        {"gif89a", fixtures::gif({}), ImageFormat::Gif},
        {"qoi", text("qoif"), ImageFormat::Qoi},
        {"dds", text("DDS "), ImageFormat::Dds},
        {"openexr", Bytes{0x76, 0x2F, 0x31, 0x01}, ImageFormat::OpenExr},
        {"radiance", text("#?RADIANCE\n"), ImageFormat::RadianceHdr},
        {"rgbe", text("#?RGBE"), ImageFormat::RadianceHdr},
        {"avif major brand", ftyp("avif", "mif1"), ImageFormat::Avif},
        {"avif compatible brand wins over heif", ftyp("mif1", "avis"), ImageFormat::Avif},
        {"heic", ftyp("heic", "mif1"), ImageFormat::Heif},
        {"heif by compatible brand", ftyp("abcd", "miaf"), ImageFormat::Heif},
        {"other ftyp brand (mp4)", ftyp("isom", "mp41"), std::nullopt},
        {"bmp", padded(text("BM"), 14), ImageFormat::Bmp},
        {"bmp shorter than its header", text("BM123"), std::nullopt},
        {"ico", Bytes{0, 0, 1, 0, 1, 0}, ImageFormat::Ico},
        {"ico without images", Bytes{0, 0, 1, 0, 0, 0}, std::nullopt},
        {"pnm p6", text("P6\n3 2\n255\n"), ImageFormat::Pnm},
        {"pfm", text("Pf "), ImageFormat::Pnm},
        {"pam p7 with tab", text("P7\t"), ImageFormat::Pnm},
        {"p8 is not pnm", text("P8\n"), std::nullopt},
        {"p6 without separator", text("P6x"), std::nullopt},
        {"dpx big-endian", text("SDPX"), ImageFormat::Dpx},
        {"dpx little-endian", text("XPDS"), ImageFormat::Dpx},
        {"cineon", Bytes{0x80, 0x2A, 0x5F, 0xD7}, ImageFormat::Cineon},
        {"fits", text("SIMPLE  =                    T"), ImageFormat::Fits},
        {"xpm", text("/* XPM */\nstatic char"), ImageFormat::Xpm},
        {"xpm2", text("! XPM2\n"), ImageFormat::Xpm},
        {"xpm2 without line break", text("! XPM2 "), std::nullopt},
        {"pcx 8-bit rgb", pcx_header(5, 8, 3, 100), ImageFormat::Pcx},
        {"pcx 1-bit 4 planes", pcx_header(2, 1, 4, 14), ImageFormat::Pcx},
        {"pcx with too few bytes per line", pcx_header(5, 8, 1, 50), std::nullopt},
        {"pcx with bad version", pcx_header(4, 8, 1, 100), std::nullopt},
        {"pcx with inconsistent depth", pcx_header(5, 4, 3, 100), std::nullopt},
        {"tga by footer", tga_footer, ImageFormat::Tga},
        {"tga truecolour header", tga_header(0, 2, 24), ImageFormat::Tga},
        {"tga colour-mapped header", tga_header(1, 1, 8), ImageFormat::Tga},
        {"tga colour-mapped without map", tga_header(0, 1, 8), std::nullopt},
        {"tga with impossible depth", tga_header(0, 2, 12), std::nullopt},
        {"empty", Bytes{}, std::nullopt},
        {"text", text("hello, this is not an image\n"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // optional comparison: a case expecting std::nullopt fails if any format is returned.
        EXPECT_EQ(codecs::recognize_format(c.bytes), c.expected);
    }
}

TEST(FormatRecognition, EarlierTableRowsWin) {
    // "BM" data that would also pass the TGA header test stays BMP; a PNG
    // signature followed by anything stays PNG.
    Bytes bmp_like = tga_header(0, 2, 24);
    // The 18-byte TGA header now starts with "BM" and is long enough for the BMP check too; BMP
    // must still win.
    bmp_like[0] = 'B', bmp_like[1] = 'M';
    EXPECT_EQ(codecs::recognize_format(bmp_like), ImageFormat::Bmp);
    Bytes png_then_gif = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_EQ(codecs::recognize_format(png_then_gif), ImageFormat::Png);
}

}  // namespace
