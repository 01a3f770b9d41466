// The side-format decoders on small files built byte by byte: the variants
// that the outside tools in the end-to-end tests do not write, and damage
// that must fail rather than decode to padding.

#include <gtest/gtest.h>

#include <qoi.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "codecs/image/decode.h"
#include "tests/support/image_fixtures.h"

namespace {

using codecs::ChannelLayout;
using codecs::ImageErrorKind;
using codecs::SampleType;
using fixtures::Bytes;

// Copies the string's characters as bytes, without a terminating zero.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Sized up front: GCC 12 warns wrongly about growing a byte vector here.
Bytes operator+(const Bytes& a, const Bytes& b) {
    // a's bytes come first, and b's start at offset a.size(). All Bytes concatenation in this file
    // goes through here.
    Bytes out(a.size() + b.size());
    std::copy(a.begin(), a.end(), out.begin());
    std::copy(b.begin(), b.end(), out.begin() + std::ptrdiff_t(a.size()));
    return out;
}

// Native-order samples, as the decoders hand them over.
template <class T>
Bytes native(std::initializer_list<T> values) {
    // Copies the values' in-memory bytes, so the expected buffers are in the host's byte order, as
    // decoded 16-bit and float pixels are.
    Bytes b(values.size() * sizeof(T));
    std::memcpy(b.data(), values.begin(), b.size());
    return b;
}
Bytes u16s(std::initializer_list<std::uint16_t> values) { return native(values); }
Bytes floats_le(std::initializer_list<float> values) { return native(values); }

// Writes the low n bytes of v at `at`, least significant first. The buffer must already hold at +
// n bytes.
void put_le(Bytes& b, std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// Like put_le, but most significant byte first, as the DPX builder needs.
void put_be(Bytes& b, std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * (n - 1 - i)));
}

// A DDS file of one surface: the 128-byte header, then `data`.
Bytes dds(std::uint32_t width, std::uint32_t height, const char* fourcc, const Bytes& data) {
    // Only the header fields the decoder reads are set: magic, two size fields, height, width, and
    // the four-character-code flag with its code at 84. dds(4, 4, "DXT1", bc1) is 128 + 8 bytes.
    Bytes b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    put_le(b, 4, 124, 4);
    put_le(b, 12, height, 4);
    put_le(b, 16, width, 4);
    put_le(b, 76, 32, 4);
    put_le(b, 80, 0x4, 4);  // four-character code
    std::memcpy(b.data() + 84, fourcc, 4);
    return b + data;
}

// A DPX file (big-endian) of one RGB element.
Bytes dpx(std::uint32_t width, std::uint32_t height, unsigned bits, unsigned packing, const Bytes& data) {
    // Bit depth and packing each sit in one header field, so one builder covers both 10-bit
    // layouts tested below. Pixel data is appended straight after the 2048-byte header.
    Bytes b(2048, 0);
    std::memcpy(b.data(), "SDPX", 4);
    put_be(b, 4, 2048, 4);
    put_be(b, 770, 1, 2);
    put_be(b, 772, width, 4);
    put_be(b, 776, height, 4);
    b[800] = 50;  // RGB
    b[803] = std::uint8_t(bits);
    put_be(b, 804, packing, 2);
    put_be(b, 808, 2048, 4);
    return b + data;
}

// One 32-bit big-endian word.
Bytes word(std::uint32_t v) {
    // Most significant byte first, matching the big-endian DPX words built below.
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

// An icon directory over the given images (width, height, bit count, data).
Bytes ico(const std::vector<std::tuple<int, int, int, Bytes>>& images) {
    // A 6-byte header, then one 16-byte entry per image; image data starts right after the last
    // entry, and each offset is the running total. For the two icons in the variants test (48 and
    // 52 bytes) the offsets are 38 and 86.
    Bytes b(6 + 16 * images.size(), 0);
    put_le(b, 2, 1, 2);
    put_le(b, 4, std::uint32_t(images.size()), 2);
    std::uint32_t offset = std::uint32_t(b.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto& [w, h, bits, data] = images[i];
        // Width and height are each truncated to one byte.
        b[6 + 16 * i] = std::uint8_t(w), b[7 + 16 * i] = std::uint8_t(h);
        put_le(b, 12 + 16 * i, std::uint32_t(bits), 2);
        put_le(b, 14 + 16 * i, std::uint32_t(data.size()), 4);
        put_le(b, 18 + 16 * i, offset, 4);
        offset += std::uint32_t(data.size());
    }
    // Data is appended in entry order, so it lands at the offsets summed above.
    for (const auto& image : images) b = b + std::get<3>(image);
    return b;
}

// A bottom-up 24-bit DIB as icons store it: colour rows, then the mask rows.
Bytes icon_dib_24(int w, int h, const Bytes& bgr_rows, const Bytes& mask_rows) {
    Bytes b(40, 0);
    put_le(b, 0, 40, 4);
    put_le(b, 4, std::uint32_t(w), 4);
    // The height field is doubled because the stored bitmap counts colour rows and mask rows
    // together. Callers pass rows already padded to four bytes: a 1-pixel colour row is 3 bytes
    // plus 1 pad, and a mask row is 4 bytes.
    put_le(b, 8, std::uint32_t(2 * h), 4);
    put_le(b, 12, 1, 2);
    put_le(b, 14, 24, 2);
    return b + bgr_rows + mask_rows;
}

// FITS header cards, 80 characters each, padded to a 2880-byte block.
Bytes fits_block(std::initializer_list<std::string> cards) {
    std::string block;
    // Cards are space-padded to 80 columns, and the block is rounded up to a multiple of 2880 with
    // spaces. Five cards (400 characters) thus fill one whole 2880-byte block.
    for (const std::string& card : cards) block += card + std::string(80 - card.size(), ' ');
    block.resize((block.size() + 2879) / 2880 * 2880, ' ');
    return text(block);
}

// One decodable file and everything decode_image must report for it; pixels are compared byte for
// byte.
struct Good {
    const char* name;
    Bytes file;
    ChannelLayout layout;
    SampleType sample;
    std::uint32_t width, height;
    Bytes pixels;  // as decoded (16-bit and float in the machine's order)
};

TEST(SideDecoders, VariantsDecodeToWhatTheyHold) {
    // A 4 × 4 BC1 block in three-colour mode (first colour not above the
    // second): index 3 is transparent black, index 2 the average.
    Bytes bc1 = {0x00, 0x00, 0xFF, 0xFF};    // black, then white
    // Two bits per pixel, lowest first: 0b11100100 gives indices 0, 1, 2, 3 across the first row.
    // The other three rows are all index 0.
    bc1 = bc1 + Bytes{0b11100100, 0, 0, 0};  // first row: indices 0, 1, 2, 3
    Bytes bc1_pixels(4 * 4 * 4, 0);
    // Black, white, the average (0 + 255)/2 rounded down to 127, then transparent black.
    const std::uint8_t first_row[16] = {0, 0, 0, 255, 255, 255, 255, 255, 127, 127, 127, 255, 0, 0, 0, 0};
    std::memcpy(bc1_pixels.data(), first_row, 16);
    // The other 12 pixels are index 0, opaque black, so only their alpha bytes need setting.
    for (int i = 4; i < 16; ++i) bc1_pixels[4 * i + 3] = 255;

    // Worked values: maxval 100 scales 50 to 50·255/100 = 127.5, rounded to 128; maxval 15 scales
    // 5 to 85. The float map's negative scale marks little-endian, and its rows arrive bottom
    // first, so 0.25 ends on row 2. DPX 10-bit 512 widens to 512·65535/1023 ≈ 32799.5, rounded to
    // 32800, and 1023 gives 65535. The filled word keeps its three samples in the top 30 bits; the
    // packed word starts from bit 0.
    const Good cases[] = {
        {"plain bitmap, digits run together",
         text("P1\n# comment\n3 1\n101"),
         ChannelLayout::Gray,
         SampleType::U8,
         3,
         1,
         {0, 255, 0}},
        {"raw bitmap, rows padded to bytes",
         text("P4\n10 1\n") + Bytes{0b10000000, 0b01000000},
         ChannelLayout::Gray,
         SampleType::U8,
         10,
         1,
         {0, 255, 255, 255, 255, 255, 255, 255, 255, 0}},
        {"plain graymap scaled from maxval 100",
         text("P2\n3 1\n100\n0 50 100\n"),
         ChannelLayout::Gray,
         SampleType::U8,
         3,
         1,
         {0, 128, 255}},
        {"raw pixmap with maxval 15",
         text("P6\n1 1\n15\n") + Bytes{15, 0, 5},
         ChannelLayout::Rgb,
         SampleType::U8,
         1,
         1,
         {255, 0, 85}},
        {"16-bit graymap, big-endian in the file", text("P5\n1 1\n65535\n") + Bytes{0x12, 0x34}, ChannelLayout::Gray,
         SampleType::U16, 1, 1, u16s({0x1234})},
        {"PAM CMYK",
         text("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n") + Bytes{1, 2, 3, 4},
         ChannelLayout::Cmyk,
         SampleType::U8,
         1,
         1,
         {1, 2, 3, 4}},
        {"float map, little-endian, rows from the bottom", text("Pf\n1 2\n-1.0\n") + floats_le({0.25f, 0.75f}),
         ChannelLayout::Gray, SampleType::F32, 1, 2, floats_le({0.75f, 0.25f})},
        {"first of several images",
         text("P5\n1 1\n255\n") + Bytes{7} + text("P5\n1 1\n255\n") + Bytes{9},
         ChannelLayout::Gray,
         SampleType::U8,
         1,
         1,
         {7}},
        {"BC1 three-colour block", dds(4, 4, "DXT1", bc1), ChannelLayout::Rgba, SampleType::U8, 4, 4, bc1_pixels},
        {"DPX 10-bit filled, padding at the bottom", dpx(1, 1, 10, 1, word(1023u << 22 | 0u << 12 | 512u << 2)),
         ChannelLayout::Rgb, SampleType::U16, 1, 1, u16s({65535, 0, 32800})},
        {"DPX 10-bit packed from the low bits", dpx(1, 1, 10, 0, word(1023u | 0u << 10 | 512u << 20)),
         ChannelLayout::Rgb, SampleType::U16, 1, 1, u16s({65535, 0, 32800})},
        {"ICO: the largest image, mask bits transparent",
         ico({{1, 1, 24, icon_dib_24(1, 1, {1, 2, 3, 0}, {0, 0, 0, 0})},
              {2, 1, 24, icon_dib_24(2, 1, {10, 20, 30, 40, 50, 60, 0, 0}, {0b01000000, 0, 0, 0})}}),
         ChannelLayout::Rgba,
         SampleType::U8,
         2,
         1,
         {30, 20, 10, 255, 60, 50, 40, 0}},
        {"FITS image in the first extension, rows from the bottom",
         fits_block({"SIMPLE  =                    T", "BITPIX  =                    8",
                     "NAXIS   =                    0", "EXTEND  =                    T", "END"}) +
             fits_block({"XTENSION= 'IMAGE   '", "BITPIX  =                    8", "NAXIS   =                    2",
                         "NAXIS1  =                    2", "NAXIS2  =                    2",
                         "PCOUNT  =                    0", "GCOUNT  =                    1", "END"}) +
             [] {
                 // The data unit is padded to a full 2880-byte block. Stored rows 1, 2 and 3, 4
                 // come out bottom first as 3, 4, 1, 2.
                 Bytes data(2880, 0);
                 data[0] = 1, data[1] = 2, data[2] = 3, data[3] = 4;
                 return data;
             }(),
         ChannelLayout::Gray,
         SampleType::U8,
         2,
         2,
         {3, 4, 1, 2}},
        {"XPM names, hex and None",
         text("/* XPM */\nstatic char *x[] = {\n\"3 1 3 1\",\n\"a c red\",\n"
              "\"b c #00F\",\n\"c c None\",\n\"abc\"};\n"),
         ChannelLayout::Rgba,
         SampleType::U8,
         3,
         1,
         {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0}},
    };
    // ICO must pick the 2 × 1 entry, turn BGR into RGB and give alpha 0 to the pixel whose mask
    // bit is set. XPM's "#00F" widens to 0, 0, 255, and None becomes transparent black.
    for (const Good& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = codecs::decode_image(c.file);
        ASSERT_TRUE(decoded.ok()) << decoded.error().text();
        EXPECT_EQ(decoded->layout, c.layout);
        EXPECT_EQ(decoded->sample_type, c.sample);
        EXPECT_EQ(decoded->width, c.width);
        EXPECT_EQ(decoded->height, c.height);
        EXPECT_EQ(decoded->pixels, c.pixels);
    }
}

TEST(SideDecoders, AnIconEntryStoredAsPngIsDecodedAsPng) {
    // The icon entry's data is a whole PNG file. It must go through the PNG path and give back the
    // gradient exactly.
    const Bytes rgba = fixtures::gradient(3, 2, 4);
    const Bytes png = fixtures::png({.width = 3, .height = 2, .color = fixtures::PngColor::Rgba, .pixels = rgba});
    auto decoded = codecs::decode_image(ico({{3, 2, 32, png}}));
    ASSERT_TRUE(decoded.ok()) << decoded.error().text();
    EXPECT_EQ(decoded->layout, ChannelLayout::Rgba);
    EXPECT_EQ(decoded->pixels, rgba);
}

// Every cut of a QOI stream fails: the codec itself would repeat the last
// pixel to the end.
TEST(SideDecoders, QoiCutAnywhereIsMalformed) {
    // Noise keeps runs short, so the encoded stream has pixel data at almost every cut point.
    const Bytes rgba = fixtures::noise(5 * 4 * 4, 3);
    const qoi_desc desc{5, 4, 4, QOI_SRGB};
    int length = 0;
    // qoi_encode returns a buffer the caller frees with free. The unique_ptr releases it on every
    // exit, including a failed assertion.
    std::unique_ptr<void, decltype(&std::free)> encoded(qoi_encode(rgba.data(), &desc, &length), std::free);
    ASSERT_TRUE(encoded);
    const Bytes file(static_cast<std::uint8_t*>(encoded.get()), static_cast<std::uint8_t*>(encoded.get()) + length);
    auto whole = codecs::decode_image(file);
    ASSERT_TRUE(whole.ok()) << whole.error().text();
    EXPECT_EQ(whole->pixels, rgba);
    // The end marker's eight bytes are not data.
    for (std::size_t keep = 4; keep + 8 < file.size(); ++keep) {
        // Cuts run from 4 bytes up to size − 9, so each one drops the whole end marker and at
        // least one byte before it.
        auto cut = codecs::decode_image(Bytes(file.begin(), file.begin() + std::ptrdiff_t(keep)));
        ASSERT_FALSE(cut.ok()) << keep;
        EXPECT_EQ(cut.error().kind, ImageErrorKind::Malformed) << keep;
    }
}

TEST(SideDecoders, DamageFailsWithTheFormatsText) {
    // An 18-byte header for a 4 × 4, 24-bit image, so 16 pixels are due.
    Bytes tga(18, 0);
    tga[2] = 10;  // run-length true colour
    put_le(tga, 12, 4, 2);
    put_le(tga, 14, 4, 2);
    tga[16] = 24;
    const Bytes tga_short_packet = tga + Bytes{0x83, 1, 2, 3, 0x05, 1, 2, 3};  // a raw packet of 6 with one pixel
    Bytes hdr_run_too_long = text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 8\n") + Bytes{2, 2, 0, 8, 0x89, 7};
    const Bytes pcx_cut = [] {
        Bytes b(128, 0);
        b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8, b[65] = 3;
        put_le(b, 8, 3, 2);  // 4 × 1
        put_le(b, 66, 4, 2);
        return b + Bytes{0xC4, 9, 0xC4};  // red plane, then the green run's value is missing
    }();
    Bytes ico_cut = ico({{1, 1, 24, Bytes(10, 0)}});
    // With the last byte gone, the entry's declared 10 bytes reach one byte past the end of the
    // file.
    ico_cut.pop_back();
    // Worked sizes: 8 × 8 BC3 needs four 16-byte blocks but gets three. Plain P3 at 2 × 1 needs
    // six samples and gets five. The 4 × 2 8-bit DPX gets 23 of 24 bytes. The PNM sample 101
    // exceeds maxval 100.
    struct Bad {
        const char* name;
        Bytes file;
        std::string text;  // prefix
    } cases[] = {
        {"TGA packets end before the pixels", tga_short_packet, "TGA: malformed data: "},
        {"HDR run longer than the scanline", hdr_run_too_long, "Radiance HDR: malformed data: "},
        {"PCX runs cut short", pcx_cut, "PCX: malformed data: "},
        {"PNM sample above the maximum", text("P5\n2 1\n100\n") + Bytes{50, 101}, "PNM: malformed data: "},
        {"PAM without the end of its header", text("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\n"),
         "PNM: malformed data: "},
        {"plain PNM short of samples", text("P3\n2 1\n255\n1 2 3 4 5\n"), "PNM: malformed data: "},
        {"BC3 blocks cut", dds(8, 8, "DXT5", Bytes(16 * 3, 0)), "DDS: malformed data: "},
        {"unknown DDS compression", dds(4, 4, "ATI2", Bytes(16, 0)), "DDS: unsupported "},
        {"DPX rows cut", dpx(4, 2, 8, 1, Bytes(12 + 11, 0)), "DPX: malformed data: "},
        {"ICO entry beyond the file", ico_cut, "ICO: malformed data: "},
        {"XPM colour without a known value",
         text("/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"a c mauve-ish\",\n\"a\"};\n"), "XPM: unknown colour "},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = codecs::decode_image(c.file);
        ASSERT_FALSE(decoded.ok());
        // rfind with position 0 matches only at the start, so this checks that the message begins
        // with the prefix. Only the format name and error kind are pinned, not the detail after
        // them.
        EXPECT_EQ(decoded.error().text().rfind(c.text, 0), 0u) << decoded.error().text();
    }
}

}  // namespace
