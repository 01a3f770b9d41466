#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/image/input_rows.h"
#include "codecs/image/prepared_input.h"
#include "tests/support/image_fixtures.h"

namespace {

using fixtures::Bytes;

// Reads the whole picture through InputRows in uneven steps.
struct Read {
    Bytes rgb, alpha;
};
Read read_in_steps(codecs::InputRows& input, std::vector<std::uint32_t> steps) {
    Read out;
    const std::size_t w = input.width();
    out.rgb.assign(std::size_t(input.height()) * w * 3, 0);
    out.alpha.assign(std::size_t(input.height()) * w, 0);
    std::uint32_t row = 0;
    for (std::size_t i = 0; row < input.height(); ++i) {
        const std::uint32_t n = std::min(steps[i % steps.size()], input.height() - row);
        input.read(n, out.rgb.data() + row * w * 3, input.has_alpha() ? out.alpha.data() + row * w : nullptr);
        row += n;
    }
    return out;
}

TEST(InputRows, GivesWhatTheWholeFileReaderGives) {
    const std::uint32_t w = 37, h = 29;
    Bytes rgba = fixtures::noise(std::size_t(w) * h * 4, 9);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"rgb png, read as it goes", fixtures::png({.width = w, .height = h, .pixels = fixtures::gradient(w, h, 3)})},
        {"rgba png, read as it goes",
         fixtures::png({.width = w, .height = h, .color = fixtures::PngColor::Rgba, .pixels = rgba})},
        {"rgba png with a profile", fixtures::png({.width = w,
                                                   .height = h,
                                                   .color = fixtures::PngColor::Rgba,
                                                   .pixels = rgba,
                                                   .icc = fixtures::srgb_icc()})},
        {"interlaced png, read whole",
         fixtures::png(
             {.width = w, .height = h, .color = fixtures::PngColor::Rgba, .pixels = rgba, .interlaced = true})},
        {"tiff, read whole", fixtures::tiff({.width = w, .height = h, .samples = 4, .pixels = rgba})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto whole = codecs::prepare_input(c.file);
        ASSERT_TRUE(whole.ok()) << whole.error().text();
        auto opened = codecs::InputRows::open(c.file);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        codecs::InputRows& input = opened.value();
        EXPECT_EQ(input.width(), whole->width);
        EXPECT_EQ(input.height(), whole->height);
        EXPECT_EQ(input.has_alpha(), whole->alpha.has_value());
        EXPECT_EQ(input.icc(), whole->icc);
        const Read read = read_in_steps(input, {1, 7, 3, 12});
        EXPECT_FALSE(input.error());
        EXPECT_TRUE(read.rgb == whole->rgb);
        if (whole->alpha) {
            EXPECT_TRUE(read.alpha == *whole->alpha);
        }
    }
}

TEST(InputRows, RefusesAndFailsWithTheWholeFileReadersMessages) {
    const Bytes good = fixtures::png({.width = 256, .height = 256, .pixels = fixtures::noise(256 * 256 * 3, 4)});
    const struct {
        const char* name;
        Bytes file;
    } refused[] = {
        {"empty", {}},
        {"not a picture", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        {"16-bit", fixtures::png({.bit_depth = 16, .pixels = Bytes(4 * 3 * 6, 7)})},
        {"gray", fixtures::png({.color = fixtures::PngColor::Gray})},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 20)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        auto whole = codecs::prepare_input(c.file);
        auto opened = codecs::InputRows::open(c.file);
        ASSERT_FALSE(whole.ok());
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error(), whole.error());
    }

    // Cut inside the image data: the header opens, the rows fail later with
    // the same error, and every later row comes back white.
    const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
    auto whole = codecs::prepare_input(cut);
    ASSERT_FALSE(whole.ok());
    for (bool drain : {false, true}) {
        SCOPED_TRACE(drain ? "drained" : "read");
        auto opened = codecs::InputRows::open(cut);
        ASSERT_TRUE(opened.ok());
        codecs::InputRows& input = opened.value();
        Bytes rgb(256 * 3);
        input.read(1, rgb.data(), nullptr);
        EXPECT_FALSE(input.error());
        if (drain) {
            input.drain();
        } else {
            for (int row = 1; row < 256; ++row) input.read(1, rgb.data(), nullptr);
            EXPECT_EQ(rgb, Bytes(256 * 3, 255));
        }
        ASSERT_TRUE(input.error());
        EXPECT_EQ(*input.error(), whole.error());
    }
}

TEST(InputRows, ReadsFilesAndReportsThoseThatCannotBeRead) {
    fixtures::TempDir dir;
    const Bytes file = fixtures::png({.width = 5, .height = 4});
    fixtures::write_bytes(dir / "in.png", file);
    auto opened = codecs::InputRows::open(dir / "in.png");
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened->width(), 5u);
    auto missing = codecs::InputRows::open(dir / "missing.png");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), codecs::ImageError::read_failed("No such file or directory"));
    auto folder = codecs::InputRows::open(dir.path());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), codecs::ImageError::read_failed("Is a directory"));
}

}  // namespace
