/*
 * Checks codecs::prepare_input and codecs::read_input. prepare_input decodes image bytes into
 * packed 8-bit RGB, an optional separate alpha plane and any embedded ICC profile; read_input
 * first reads a path under decode limits. The input images come from the fixtures builders.
 * Results are checked by buffer size, composited pixel values and profile bytes, and failures are
 * compared as ImageError values or their text. over_white is also checked on its own against the
 * exact blend for every channel and alpha pair.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <string>

#include "codecs/image/prepared_input.h"
#include "tests/support/image_fixtures.h"

namespace {

using fixtures::Bytes;

// Each row says whether prepare_input must accept the file and whether the result must carry
// alpha. Palette PNG, GIF and BMP pass without alpha. Sixteen-bit, gray, gray+alpha and
// four-channel inputs fail with the one not_rgb8 error, whatever the container.
TEST(PreparedInput, AcceptsOnlyEightBitRgbAndRgba) {
    struct Case {
        const char* name;
        Bytes file;
        bool accepted;
        bool has_alpha;
    } cases[] = {
        {"png rgb", fixtures::png({}), true, false},
        {"png rgba", fixtures::png({.color = fixtures::PngColor::Rgba}), true, true},
        {"png palette", fixtures::png({.color = fixtures::PngColor::Palette}), true, false},
        {"jpeg rgb", fixtures::jpeg({}), true, false},
        {"tiff rgb", fixtures::tiff({}), true, false},
        {"webp rgba", fixtures::webp({.alpha = true}), true, true},
        {"gif", fixtures::gif({}), true, false},
        {"bmp", fixtures::bmp(4, 3, 3, fixtures::gradient(4, 3, 3)), true, false},
        {"png 16-bit", fixtures::png({.bit_depth = 16}), false, false},
        {"png gray", fixtures::png({.color = fixtures::PngColor::Gray}), false, false},
        {"png gray+alpha", fixtures::png({.color = fixtures::PngColor::GrayAlpha}), false, false},
        {"jpeg cmyk", fixtures::jpeg({.components = 4}), false, false},
        {"jpeg gray", fixtures::jpeg({.components = 1}), false, false},
        {"tiff 16-bit", fixtures::tiff({.bits = 16}), false, false},
        {"tiff cmyk", fixtures::tiff({.samples = 4, .cmyk = true}), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = codecs::prepare_input(c.file);
        if (!c.accepted) {
            ASSERT_FALSE(input.ok());
            EXPECT_EQ(input.error(), codecs::ImageError::not_rgb8());
            continue;
        }
        ASSERT_TRUE(input.ok()) << input.error().text();
        // rgb is packed three bytes per pixel with no row padding, so a 4 × 3 image gives exactly
        // 36 bytes; alpha, when present, is one byte per pixel.
        EXPECT_EQ(input->rgb.size(), std::size_t(input->width) * input->height * 3);
        EXPECT_EQ(input->alpha.has_value(), c.has_alpha);
        if (input->alpha) {
            EXPECT_EQ(input->alpha->size(), std::size_t(input->width) * input->height);
        }
    }
}

// Each case is one pixel, and all of them are laid side by side in one RGBA PNG row. Worked
// example: red 255 at alpha 128 keeps red at 255, and green and blue become (0·128 + 127·255)/255
// = 127. Alpha 0 gives pure white; alpha 255 keeps the colour.
TEST(PreparedInput, CompositesRgbaOverWhiteWithRounding) {
    struct Case {
        Bytes rgba;
        Bytes rgb;
    } cases[] = {
        {{255, 0, 0, 128}, {255, 127, 127}}, {{10, 20, 30, 0}, {255, 255, 255}},  {{10, 20, 30, 255}, {10, 20, 30}},
        {{0, 0, 0, 1}, {254, 254, 254}},     {{0, 128, 255, 254}, {1, 128, 255}},
    };
    Bytes rgba, expected_rgb, expected_alpha;
    for (const Case& c : cases) {
        rgba.insert(rgba.end(), c.rgba.begin(), c.rgba.end());
        expected_rgb.insert(expected_rgb.end(), c.rgb.begin(), c.rgb.end());
        // The alpha plane comes through untouched, so the expected alpha is just each case's
        // fourth byte.
        expected_alpha.push_back(c.rgba[3]);
    }
    // The image is as wide as the case list is long, so adding a case needs no other change.
    const std::uint32_t width = std::uint32_t(std::size(cases));
    auto input = codecs::prepare_input(
        fixtures::png({.width = width, .height = 1, .color = fixtures::PngColor::Rgba, .pixels = rgba}));
    ASSERT_TRUE(input.ok()) << input.error().text();
    EXPECT_EQ(input->rgb, expected_rgb);
    EXPECT_EQ(input->alpha, expected_alpha);
}

// Exhaustive over all 256 × 256 channel and alpha pairs: the result must lie within 0.5 of c·a/255
// + (255 − a). For c = 100 and a = 100 the exact value is 49525/255 ≈ 194.22, so 194 passes and
// 195 fails.
TEST(PreparedInput, CompositingStaysWithinHalfALevelOfTheExactBlend) {
    for (unsigned c = 0; c < 256; ++c)
        for (unsigned a = 0; a < 256; ++a) {
            const double exact = (double(c) * a + (255.0 - a) * 255.0) / 255.0;
            ASSERT_LE(std::abs(codecs::over_white(std::uint8_t(c), std::uint8_t(a)) - exact), 0.5) << c << ", " << a;
        }
}

TEST(PreparedInput, KeepsTheEmbeddedProfileAsItIs) {
    // A real RGB profile from the system colour directory is the sound case. The last entry below
    // is its first 100 bytes only.
    const Bytes adobe = fixtures::read_bytes("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    // Which profile to use is the caller's choice: these are all handed on.
    const std::optional<Bytes> profiles[] = {
        adobe, std::nullopt, fixtures::gray_icc(), fixtures::corrupt_icc(), Bytes(adobe.begin(), adobe.begin() + 100),
    };
    // Through the whole input path, so that each decoder's profile handling
    // is part of what is checked.
    const std::pair<const char*, Bytes (*)(const std::optional<Bytes>&)> containers[] = {
        {"tiff", [](const std::optional<Bytes>& icc) { return fixtures::tiff({.icc = icc}); }},
        {"png", [](const std::optional<Bytes>& icc) { return fixtures::png({.icc = icc, .raw_icc_chunk = true}); }},
        {"jpeg", [](const std::optional<Bytes>& icc) { return fixtures::jpeg({.icc = icc}); }},
    };
    // Every profile goes through every container: 5 profiles × 3 containers, and each run is
    // labelled with both.
    for (const auto& [container, make] : containers)
        for (std::size_t i = 0; i < std::size(profiles); ++i) {
            SCOPED_TRACE(std::string(container) + ", profile " + std::to_string(i));
            auto input = codecs::prepare_input(make(profiles[i]));
            ASSERT_TRUE(input.ok()) << input.error().text();
            // A sound RGB profile comes through byte for byte; one a decoder
            // library refuses (libpng checks iCCP) may be left out, never altered.
            if (i < 2) {
                // Indices 0 and 1 are the sound profile and no profile. These must match exactly,
                // so an absent profile must stay absent.
                EXPECT_EQ(input->icc, profiles[i]);
            } else if (input->icc) {
                // For the gray, corrupt and truncated profiles, dropping the profile passes, but a
                // profile that is kept must equal the bytes given.
                EXPECT_EQ(*input->icc, *profiles[i]);
            }
        }
}

// One rule for embedded profiles whatever carries them: bytes that the PNG
// reader once judged by libpng's own checks (colour space against the image
// type, profile class, declared length) reach the profile choice as they
// are, as the same bytes do from TIFF and JPEG.
TEST(PreparedInput, TheSameProfileBytesReachTheChoiceFromEveryCarrier) {
    // Each variant is the same profile with one field changed, so that field alone decides how a
    // carrier treats it.
    const Bytes adobe = fixtures::read_bytes("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
    // Copies the whole profile and overwrites the four bytes at `at`; `at` + 4 must lie within the
    // profile.
    auto patched = [&](std::size_t at, const char* four) {
        Bytes b = adobe;
        std::memcpy(b.data() + at, four, 4);
        return b;
    };
    Bytes longer_than_data = adobe;
    const std::uint32_t declared = std::uint32_t(adobe.size() + 64);
    // Writes the declared size into the first four bytes, most significant first (i = 0 takes bits
    // 24–31). The header then claims 64 bytes more than the profile holds.
    for (int i = 0; i < 4; ++i) longer_than_data[std::size_t(i)] = std::uint8_t(declared >> (24 - 8 * i));
    const std::pair<const char*, Bytes> profiles[] = {
        {"Lab data space", patched(16, "Lab ")},          {"CMY data space", patched(16, "CMY ")},
        {"three-colour data space", patched(16, "3CLR")}, {"abstract class", patched(12, "abst")},
        {"device link class", patched(12, "link")},       {"declared size beyond the data", longer_than_data},
    };
    for (const auto& [name, icc] : profiles) {
        SCOPED_TRACE(name);
        auto tiff = codecs::prepare_input(fixtures::tiff({.icc = icc}));
        auto png = codecs::prepare_input(fixtures::png({.icc = icc, .raw_icc_chunk = true}));
        auto jpeg = codecs::prepare_input(fixtures::jpeg({.icc = icc}));
        // Here, unlike the previous test, every carrier must keep each profile byte for byte.
        ASSERT_TRUE(tiff.ok() && png.ok() && jpeg.ok());
        EXPECT_TRUE(tiff->icc == icc);
        EXPECT_TRUE(png->icc == icc);
        EXPECT_TRUE(jpeg->icc == icc);
    }
}

TEST(PreparedInput, ReadingStopsAtTheDecodingLimit) {
    fixtures::TempDir dir;
    // The 3000-byte file is over the 2048-byte cap before its content matters. /dev/zero never
    // ends, so the read itself must stop at the cap rather than at end of file.
    fixtures::write_bytes(dir / "big.png", Bytes(3000, 0x89));
    // The error text quotes the second field, 2048, as the byte cap.
    const codecs::DecodeLimits limits{262'144, 2048};
    for (const std::filesystem::path& path : {std::filesystem::path("/dev/zero"), dir / "big.png"}) {
        SCOPED_TRACE(path.string());
        auto input = codecs::read_input(path, limits);
        ASSERT_FALSE(input.ok());
        EXPECT_EQ(input.error().text(), "limit exceeded: the file is larger than 2048 bytes");
    }
}

TEST(PreparedInput, ReadFailuresCarryTheSystemText) {
    fixtures::TempDir dir;
    // An empty file and a text file are read without trouble and then fail format detection as
    // unrecognized. A missing path and a directory fail while reading and carry the operating
    // system's message.
    fixtures::write_bytes(dir / "empty.png", {});
    fixtures::write_bytes(dir / "notes.txt", Bytes{'h', 'i', '\n'});
    fixtures::write_bytes(dir / "good.png", fixtures::png({}));
    struct Case {
        std::string name;
        codecs::ImageError expected;
    } cases[] = {
        {"missing.png", codecs::ImageError::read_failed("No such file or directory")},
        {"", codecs::ImageError::read_failed("Is a directory")},
        {"empty.png", codecs::ImageError::unrecognized()},
        {"notes.txt", codecs::ImageError::unrecognized()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty name stands for the temporary directory itself.
        auto input = codecs::read_input(c.name.empty() ? dir.path() : dir / c.name);
        ASSERT_FALSE(input.ok());
        EXPECT_EQ(input.error(), c.expected);
    }
    auto good = codecs::read_input(dir / "good.png");
    ASSERT_TRUE(good.ok());
    // fixtures::png({}) defaults to width 4, so reading it from disk must give width 4.
    EXPECT_EQ(good->width, 4u);
}

TEST(PreparedInput, DecoderFailuresPassThrough) {
    Bytes png = fixtures::png({});
    // Cutting the file to 40 bytes keeps its opening bytes, so detection still picks PNG. The PNG
    // decoder's own Malformed error then passes through with its format name.
    png.resize(40);
    auto input = codecs::prepare_input(png);
    ASSERT_FALSE(input.ok());
    EXPECT_EQ(input.error().kind, codecs::ImageErrorKind::Malformed);
    EXPECT_EQ(input.error().format, "PNG");
}

}  // namespace
