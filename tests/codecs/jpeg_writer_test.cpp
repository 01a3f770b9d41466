/*
 * Checks the CMYK JPEG writer reached through codecs::encode_image by splitting its output back
 * into marker segments and by decoding it with libjpeg and with djpeg. segments() walks the
 * markers, cmyk_image() and encode() build and encode a test image, and stored_samples() reads the
 * raw CMYK samples without any colour conversion. The tests pin the segment order and payloads,
 * the JFIF density, the inverted storage of samples, quality clamping and the exact error text for
 * each input the writer refuses.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include <jpeglib.h>

#include "codecs/jpeg/cmyk_jpeg_writer.h"
#include "codecs/output/encode.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/run_command.h"

namespace {

using fixtures::Bytes;

// One marker segment; SOI and EOI carry no length and are recorded with an empty payload.
struct Segment {
    std::uint8_t marker;
    Bytes payload;  // without the length field
};

// Walks the markers up to the start of scan, then jumps to the end.
std::vector<Segment> segments(const Bytes& file) {
    std::vector<Segment> out;
    EXPECT_TRUE(file.size() >= 4 && file[0] == 0xFF && file[1] == 0xD8);
    out.push_back({0xD8, {}});
    std::size_t at = 2;
    // Each segment is FF, the marker, a two-byte big-endian length that counts itself, then the
    // payload. The payload therefore spans at+4 to at+2+length, and the next marker starts at
    // at+2+length: a length of 16 gives a 14-byte payload.
    while (at + 4 <= file.size()) {
        EXPECT_EQ(file[at], 0xFF);
        const std::uint8_t marker = file[at + 1];
        const std::size_t length = std::size_t(file[at + 2]) << 8 | file[at + 3];
        out.push_back(
            {marker, Bytes(file.begin() + std::ptrdiff_t(at + 4), file.begin() + std::ptrdiff_t(at + 2 + length))});
        at += 2 + length;
        // The entropy-coded data after SOS is not split into length-prefixed segments, so the walk
        // stops there and only the trailing EOI is looked for.
        if (marker == 0xDA) break;
    }
    if (file.size() >= 2 && file[file.size() - 2] == 0xFF && file.back() == 0xD9) out.push_back({0xD9, {}});
    return out;
}

codecs::OutputImage cmyk_image(std::uint32_t w, std::uint32_t h, const Bytes& pixels) {
    codecs::OutputImage image;
    image.width = w;
    image.height = h;
    image.layout = codecs::ChannelLayout::Cmyk;
    image.pixels = pixels;
    return image;
}

Bytes encode(const codecs::OutputImage& image, int quality = 95) {
    // On failure the error text is reported and an empty file is returned, so later checks fail
    // instead of reading garbage.
    auto encoded = codecs::encode_image(image, codecs::FileKind::Jpeg, codecs::cmyk_encode_options(quality));
    EXPECT_TRUE(encoded.ok()) << (encoded.ok() ? "" : encoded.error().text());
    return encoded.ok() ? encoded.value() : Bytes{};
}

// Decodes with libjpeg-turbo, returning the samples exactly as stored.
Bytes stored_samples(const Bytes& file) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // Asking for JCS_CMYK keeps libjpeg from converting, so the buffer receives the four samples
    // per pixel exactly as they were stored.
    cinfo.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&cinfo);
    Bytes out(std::size_t(cinfo.output_width) * cinfo.output_height * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each scanline is read straight into its place in the interleaved buffer, 4 bytes per
        // pixel.
        JSAMPROW row = out.data() + std::size_t(cinfo.output_scanline) * cinfo.output_width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

TEST(CmykJpeg, SegmentsComeInTheFixedOrderWithTheFixedContent) {
    Bytes icc(100'000);
    // The profile bytes vary with position, so a dropped or reordered chunk changes the joined
    // result.
    for (std::size_t i = 0; i < icc.size(); ++i) icc[i] = std::uint8_t(i * 31);
    const Bytes pixels = fixtures::gradient(33, 17, 4);
    auto image = cmyk_image(33, 17, pixels);
    image.icc = std::span<const std::uint8_t>(icc);
    image.resolution = codecs::Resolution{299.6f, 299.6f};
    const auto segs = segments(encode(image));

    std::vector<std::uint8_t> order;
    for (const auto& s : segs) order.push_back(s.marker);
    // SOI, APP0, APP14, APP2 ×2, DQT…, SOF0, DHT…, SOS, EOI
    ASSERT_GE(order.size(), 9u);
    EXPECT_EQ((std::vector<std::uint8_t>(order.begin(), order.begin() + 5)),
              (std::vector<std::uint8_t>{0xD8, 0xE0, 0xEE, 0xE2, 0xE2}));
    // After the fixed first five markers there must be one or more DQT, exactly one SOF0, one or
    // more DHT, then SOS and EOI, with nothing in between.
    std::size_t i = 5;
    EXPECT_EQ(order[i], 0xDB);
    while (order[i] == 0xDB) ++i;
    EXPECT_EQ(order[i++], 0xC0);
    EXPECT_EQ(order[i], 0xC4);
    while (order[i] == 0xC4) ++i;
    EXPECT_EQ(order[i++], 0xDA);
    EXPECT_EQ(order[i++], 0xD9);
    EXPECT_EQ(i, order.size());

    // The JFIF payload is fixed except for the unit and density bytes at offsets 7 to 11, which
    // are derived from the resolution.
    EXPECT_EQ(segs[1].payload, (Bytes{'J', 'F', 'I', 'F', 0, 1, 2, 1, 0x01, 0x2C, 0x01, 0x2C, 0, 0}));
    EXPECT_EQ(segs[2].payload, (Bytes{'A', 'd', 'o', 'b', 'e', 0, 0, 0, 0, 0, 0, 0}));

    // The name includes its terminating zero, so it is 12 bytes long.
    const std::string name("ICC_PROFILE\0", 12);
    Bytes joined;
    for (int k = 0; k < 2; ++k) {
        const Bytes& p = segs[3 + std::size_t(k)].payload;
        EXPECT_EQ(std::string(p.begin(), p.begin() + 12), name);
        // A one-based sequence number and the chunk count follow the name, making 14 header bytes.
        // A segment length tops out at 65,535 including its own two bytes, which leaves 65,533 −
        // 14 = 65,519 profile bytes per chunk. The 100,000 bytes therefore split into 65,519 and
        // 34,481.
        EXPECT_EQ(p[12], k + 1);
        EXPECT_EQ(p[13], 2);
        EXPECT_EQ(p.size() - 14, k == 0 ? 65'519u : 34'481u);
        joined.insert(joined.end(), p.begin() + 14, p.end());
    }
    EXPECT_EQ(joined, icc);

    // Baseline frame: 8-bit, four components 1×1, C/M/Y on table 1, K on table 0.
    const Segment* frame = nullptr;
    for (const auto& s : segs)
        if (s.marker == 0xC0) frame = &s;
    ASSERT_NE(frame, nullptr);
    const Bytes& f = frame->payload;
    // Frame header: precision, big-endian height and width, component count, then three bytes per
    // component giving id, sampling factors and quantisation table; 0x11 means 1×1.
    EXPECT_EQ(f[0], 8);
    EXPECT_EQ((f[1] << 8 | f[2]), 17);
    EXPECT_EQ((f[3] << 8 | f[4]), 33);
    ASSERT_EQ(f[5], 4);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(f[6 + 3 * std::size_t(c) + 1], 0x11) << "component " << c;
        EXPECT_EQ(f[6 + 3 * std::size_t(c) + 2], c < 3 ? 1 : 0) << "component " << c;
    }
    const Segment* scan = nullptr;
    for (const auto& s : segs)
        if (s.marker == 0xDA) scan = &s;
    ASSERT_NE(scan, nullptr);
    // Scan header: component count, then for each component its id and a byte whose high and low
    // nibbles select the DC and AC Huffman tables.
    ASSERT_EQ(scan->payload[0], 4);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(scan->payload[1 + 2 * std::size_t(c) + 1], c < 3 ? 0x11 : 0x00) << "component " << c;
    // DD is the DRI marker, which would define a restart interval.
    for (const auto& s : segs) EXPECT_NE(s.marker, 0xDD) << "no restart interval";
}

TEST(CmykJpeg, DensityFollowsTheResolution) {
    // Each resolution is paired with the expected unit byte and big-endian X and Y densities.
    // Values below one, NaN and an absent resolution all fall back to unit 0 with a 1 by 1 aspect,
    // and huge values saturate at 0xFFFF.
    struct Case {
        std::optional<codecs::Resolution> resolution;
        Bytes density;  // unit, X, Y
    } cases[] = {
        {codecs::Resolution{300, 300}, {1, 0x01, 0x2C, 0x01, 0x2C}},
        {codecs::Resolution{299.6f, 72}, {1, 0x01, 0x2C, 0x00, 0x48}},
        {codecs::Resolution{1, 1}, {1, 0, 1, 0, 1}},
        {codecs::Resolution{0.5f, 0.5f}, {0, 0, 1, 0, 1}},
        {codecs::Resolution{std::numeric_limits<float>::quiet_NaN(), 300}, {0, 0, 1, 0, 1}},
        {codecs::Resolution{1e6f, 1e6f}, {1, 0xFF, 0xFF, 0xFF, 0xFF}},
        {std::nullopt, {0, 0, 1, 0, 1}},
    };
    const Bytes pixels(4 * 4, 0);
    for (const Case& c : cases) {
        auto image = cmyk_image(2, 2, pixels);
        image.resolution = c.resolution;
        const auto segs = segments(encode(image));
        ASSERT_GE(segs.size(), 2u);
        // Offsets 7 to 11 of the JFIF payload hold the unit byte and the two 16-bit densities.
        EXPECT_EQ(Bytes(segs[1].payload.begin() + 7, segs[1].payload.begin() + 12), c.density);
    }
}

TEST(CmykJpeg, SamplesAreStoredInvertedAndReadBackAsInk) {
    // Flat 8×8 blocks of one ink each survive quality 100 almost exactly.
    const Bytes inks[] = {{0, 0, 0, 255}, {255, 0, 0, 0}, {0, 0, 0, 0}, {40, 80, 120, 160}};
    // Each row holds four runs of 8 pixels, one per ink, so every ink fills a whole 8×8 block of
    // the 32×8 image.
    Bytes pixels;
    for (int y = 0; y < 8; ++y)
        for (const auto& ink : inks)
            for (int x = 0; x < 8; ++x) pixels.insert(pixels.end(), ink.begin(), ink.end());
    const Bytes file = encode(cmyk_image(32, 8, pixels), 100);
    const Bytes stored = stored_samples(file);
    // Each stored sample is the complement of its ink, so ink 255 is stored as 0.
    for (std::size_t i = 0; i < pixels.size(); ++i) ASSERT_NEAR(stored[i], 255 - pixels[i], 1) << "sample " << i;

    // djpeg, a reader nobody here wrote, turns the stored samples into RGB
    // as (255 − ink) × (255 − black) ÷ 255: ink must come out as its colour.
    fixtures::TempDir dir;
    fixtures::write_bytes(dir / "ink.jpg", file);
    const auto djpeg = fixtures::run_command("djpeg -pnm " + fixtures::shell_quote((dir / "ink.jpg").string()));
    ASSERT_EQ(djpeg.status, 0);
    const std::string header = "P6\n32 8\n255\n";
    // rfind(header, 0) == 0 checks that the output starts with the binary PPM header for 32×8 at
    // maxval 255.
    ASSERT_EQ(djpeg.output.rfind(header, 0), 0u);
    ASSERT_EQ(djpeg.output.size(), header.size() + 32 * 8 * 3);
    for (std::size_t p = 0; p < 32 * 8; ++p) {
        const std::uint8_t* ink = &pixels[4 * p];
        for (int c = 0; c < 3; ++c) {
            // Worked example: ink {40, 80, 120, 160} gives a red value of (255 − 40) × (255 − 160)
            // ÷ 255 = 215 × 95 ÷ 255 ≈ 80.1.
            const double expected = (255.0 - ink[c]) * (255.0 - ink[3]) / 255.0;
            ASSERT_NEAR(std::uint8_t(djpeg.output[header.size() + 3 * p + std::size_t(c)]), expected, 3)
                << "pixel " << p << " channel " << c;
        }
    }
}

TEST(CmykJpeg, QualityIsClampedToOneThroughHundred) {
    const Bytes pixels = fixtures::gradient(16, 16, 4);
    // Gathers every DQT payload, so that two qualities are compared by their quantisation tables
    // alone.
    auto tables = [&](int quality) {
        Bytes all;
        for (const auto& s : segments(encode(cmyk_image(16, 16, pixels), quality)))
            if (s.marker == 0xDB) all.insert(all.end(), s.payload.begin(), s.payload.end());
        return all;
    };
    // Out-of-range qualities must give the same tables as the nearest end of the range, while a
    // mid-range quality must differ from 100.
    EXPECT_EQ(tables(0), tables(1));
    EXPECT_EQ(tables(255), tables(100));
    EXPECT_NE(tables(50), tables(100));
}

TEST(CmykJpeg, RefusesWhatItCannotWrite) {
    const Bytes small(16, 0);
    // 254 full chunks of 65,519 bytes plus one more byte would need a 255th APP2 segment.
    Bytes huge_profile(65'519 * 254 + 1, 1);
    auto with_profile = cmyk_image(2, 2, small);
    with_profile.icc = std::span<const std::uint8_t>(huge_profile);
    struct Case {
        const char* name;
        codecs::OutputImage image;
        std::string text;
    } cases[] = {
        {"wider than 65,535", cmyk_image(65'536, 1, small),
         "JPEG: encode failed: JPEG dimensions are limited to 65535"},
        {"taller than 65,535", cmyk_image(1, 70'000, small),
         "JPEG: encode failed: JPEG dimensions are limited to 65535"},
        // libjpeg-turbo's own ceiling lies a little below the format's.
        {"between 65,500 and 65,535", cmyk_image(65'501, 1, Bytes(65'501 * 4, 0)),
         "JPEG: encode failed: Maximum supported image dimension is 65500 pixels"},
        {"empty", cmyk_image(0, 0, small), "invalid image: cannot encode an empty image"},
        {"profile needing 255 chunks", with_profile,
         "JPEG: encode failed: ICC profile too large for 254 APP2 segments"},
    };
    // Every case must fail, and with exactly the expected text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto encoded = codecs::encode_image(c.image, codecs::FileKind::Jpeg, codecs::cmyk_encode_options(95));
        ASSERT_FALSE(encoded.ok());
        EXPECT_EQ(encoded.error().text(), c.text);
    }
}

}  // namespace
