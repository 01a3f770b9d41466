/*
 * Checks the RGBA PNG writer reached through codecs::encode_image by running pngcheck on its
 * output and decoding it back with codecs::decode_image. The written file must hold only IHDR,
 * IDAT and IEND chunks, and its pixels must round-trip exactly. Images of several shapes, encoded
 * at two compression levels, must pass pngcheck and inflate back to the input, and flat content
 * must compress well. Non-RGBA and empty images must be refused with fixed error texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "codecs/image/decode.h"
#include "codecs/output/encode.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/run_command.h"

namespace {

using fixtures::Bytes;

TEST(RgbaPng, HoldsOnlyHeaderDataAndEndAndRoundTrips) {
    Bytes pixels = fixtures::gradient(37, 23, 4);
    // Every second pixel, starting with the first, gets alpha 0, so the round trip must also keep
    // the colour bytes of fully transparent pixels.
    for (std::size_t i = 3; i < pixels.size(); i += 8) pixels[i] = 0;
    codecs::OutputImage image;
    image.width = 37;
    image.height = 23;
    image.layout = codecs::ChannelLayout::Rgba;
    image.pixels = pixels;
    const Bytes icc = fixtures::srgb_icc();
    image.icc = std::span<const std::uint8_t>(icc);   // PNGs of `proof` carry none,
    image.resolution = codecs::Resolution{300, 300};  // whatever the image says
    auto encoded = codecs::encode_image(image, codecs::FileKind::Png, codecs::EncodeOptions{});
    ASSERT_TRUE(encoded.ok()) << encoded.error().text();

    fixtures::TempDir dir;
    fixtures::write_bytes(dir / "proof.png", encoded.value());
    const auto check = fixtures::run_command("pngcheck -v " + fixtures::shell_quote((dir / "proof.png").string()));
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("37 x 23 image, 32-bit RGB+alpha, non-interlaced"), std::string::npos) << check.output;
    std::vector<std::string> chunks;
    // pngcheck -v prints "chunk " before each chunk's four-letter type, so the type is the four
    // characters after it.
    for (std::size_t at = check.output.find("chunk "); at != std::string::npos;
         at = check.output.find("chunk ", at + 1))
        chunks.push_back(check.output.substr(at + 6, 4));
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front(), "IHDR");
    EXPECT_EQ(chunks.back(), "IEND");
    // Only IDAT may sit between the first and last chunks, so neither the ICC profile nor the
    // resolution may be written.
    for (std::size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i], "IDAT");

    auto decoded = codecs::decode_image(encoded.value());
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->layout, codecs::ChannelLayout::Rgba);
    EXPECT_EQ(decoded->pixels, pixels);
    EXPECT_FALSE(decoded->icc);
}

TEST(RgbaPng, ParallelBandsFormOneStreamThatReadersInflate) {
    struct Case {
        const char* name;
        std::uint32_t w, h;
        Bytes pixels;
    } cases[] = {
        {"one pixel", 1, 1, {1, 2, 3, 4}},
        {"many bands of smooth content", 700, 400, fixtures::gradient(700, 400, 4)},
        {"many bands of noise", 300, 1000, fixtures::noise(300 * 1000 * 4, 5)},
        {"a row longer than a band", 70'000, 3, fixtures::gradient(70'000, 3, 4)},
        {"transparent mask", 640, 480, Bytes(640 * 480 * 4, 0)},
    };
    fixtures::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        codecs::OutputImage image;
        image.width = c.w;
        image.height = c.h;
        image.layout = codecs::ChannelLayout::Rgba;
        image.pixels = c.pixels;
        // Both compression levels must produce valid streams that decode to the same pixels.
        for (auto level : {codecs::PngCompression::Fast, codecs::PngCompression::Balanced}) {
            codecs::EncodeOptions options;
            options.png_compression = level;
            auto encoded = codecs::encode_image(image, codecs::FileKind::Png, options);
            ASSERT_TRUE(encoded.ok()) << encoded.error().text();
            fixtures::write_bytes(dir / "out.png", encoded.value());
            const auto check = fixtures::run_command("pngcheck " + fixtures::shell_quote((dir / "out.png").string()));
            EXPECT_EQ(check.status, 0) << check.output;
            auto decoded = codecs::decode_image(encoded.value());
            ASSERT_TRUE(decoded.ok()) << decoded.error().text();
            EXPECT_TRUE(decoded->pixels == c.pixels);
        }
    }
    // Smooth content still compresses well across band boundaries.
    codecs::OutputImage smooth;
    const Bytes flat(1000 * 1000 * 4, 0x80);
    smooth.width = smooth.height = 1000;
    smooth.layout = codecs::ChannelLayout::Rgba;
    smooth.pixels = flat;
    auto encoded = codecs::encode_image(smooth, codecs::FileKind::Png, {});
    ASSERT_TRUE(encoded.ok());
    // The raw 1000×1000 RGBA pixels are 4,000,000 bytes, so the file must shrink to under 20,000
    // bytes, about 1/200 of that.
    EXPECT_LT(encoded->size(), 20'000u);
}

TEST(RgbaPng, RefusesNonRgbaAndEmptyImages) {
    const Bytes pixels(12, 0);
    codecs::OutputImage image;
    image.width = 1;
    image.height = 1;
    image.layout = codecs::ChannelLayout::Cmyk;
    image.pixels = pixels;
    // The layout check must refuse a Cmyk image.
    auto wrong = codecs::encode_image(image, codecs::FileKind::Png, {});
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().text(), "invalid image: an RGBA PNG needs 4-channel RGBA pixels");
    image.layout = codecs::ChannelLayout::Rgba;
    image.width = 0;
    // With a valid layout restored, width 0 must reach the empty-image check.
    auto empty = codecs::encode_image(image, codecs::FileKind::Png, {});
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().text(), "invalid image: cannot encode an empty image");
}

}  // namespace
