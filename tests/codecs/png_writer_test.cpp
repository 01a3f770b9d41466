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
    for (std::size_t i = 3; i < pixels.size(); i += 8) pixels[i] = 0;
    codecs::OutputImage image;
    image.width = 37;
    image.height = 23;
    image.layout = codecs::ChannelLayout::Rgba;
    image.pixels = pixels;
    const Bytes icc = fixtures::srgb_icc();
    image.icc = std::span<const std::uint8_t>(icc);        // PNGs of `proof` carry none,
    image.resolution = codecs::Resolution{300, 300};       // whatever the image says
    auto encoded = codecs::encode_image(image, codecs::FileKind::Png, codecs::EncodeOptions{});
    ASSERT_TRUE(encoded.ok()) << encoded.error().text();

    fixtures::TempDir dir;
    fixtures::write_bytes(dir / "proof.png", encoded.value());
    const auto check = fixtures::run_command("pngcheck -v " + fixtures::shell_quote((dir / "proof.png").string()));
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("37 x 23 image, 32-bit RGB+alpha, non-interlaced"), std::string::npos) << check.output;
    std::vector<std::string> chunks;
    for (std::size_t at = check.output.find("chunk "); at != std::string::npos; at = check.output.find("chunk ", at + 1))
        chunks.push_back(check.output.substr(at + 6, 4));
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front(), "IHDR");
    EXPECT_EQ(chunks.back(), "IEND");
    for (std::size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i], "IDAT");

    auto decoded = codecs::decode_image(encoded.value());
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->layout, codecs::ChannelLayout::Rgba);
    EXPECT_EQ(decoded->pixels, pixels);
    EXPECT_FALSE(decoded->icc);
}

TEST(RgbaPng, RefusesNonRgbaAndEmptyImages) {
    const Bytes pixels(12, 0);
    codecs::OutputImage image;
    image.width = 1;
    image.height = 1;
    image.layout = codecs::ChannelLayout::Cmyk;
    image.pixels = pixels;
    auto wrong = codecs::encode_image(image, codecs::FileKind::Png, {});
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().text(), "invalid image: an RGBA PNG needs 4-channel RGBA pixels");
    image.layout = codecs::ChannelLayout::Rgba;
    image.width = 0;
    auto empty = codecs::encode_image(image, codecs::FileKind::Png, {});
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().text(), "invalid image: cannot encode an empty image");
}

}  // namespace
