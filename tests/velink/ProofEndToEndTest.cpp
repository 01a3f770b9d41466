// `velink proof` run as a process; the PNGs checked with pngcheck and libpng.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/velink/PngFiles.h"
#include "tests/velink/VelinkProcess.h"

namespace velink::testing {
namespace {

// Mask colours for a flagged pixel and an unflagged one, as 8-bit RGBA.
const std::vector<std::uint8_t> kPink = {255, 0, 200, 255};
const std::vector<std::uint8_t> kClear = {0, 0, 0, 0};

// Each test gets a fresh temporary folder, removed again in TearDown. fixture writes a PNG into it
// and returns the path.
class Proof : public ::testing::Test {
protected:
    void SetUp() override { dir_ = make_temp_dir("proof"); }
    void TearDown() override { remove_tree(dir_); }

    std::string fixture(const std::string& name, const PngRecipe& recipe) {
        const std::string path = dir_ + "/" + name;
        write_png(path, recipe);
        return path;
    }
    std::string dir_;
};

// The four RGBA bytes of pixel i in row order. For example, i = 5 in a 3-wide image is row 1,
// column 2, bytes 20 to 23.
std::vector<std::uint8_t> pixel_at(const RgbaImage& image, std::size_t i) {
    return std::vector<std::uint8_t>(image.rgba.begin() + 4 * i, image.rgba.begin() + 4 * i + 4);
}

// Green counts as out of gamut by default, a huge threshold clears it, and an alpha of 15 leaves a
// pixel unconsidered while 16 counts it. With nothing considered the share is 0.00.
TEST_F(Proof, ShareMaskAndProofForUniformPictures) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> pixel;  // RGB or RGBA
        std::vector<std::string> options;
        const char* line;
        bool flagged;
    } cases[] = {
        {"green", {0, 255, 0}, {}, "ok gamut_out_percent=100.00\n", true},
        {"green, threshold above its difference",
         {0, 255, 0},
         {"--threshold", "1e9"},
         "ok gamut_out_percent=0.00\n",
         false},
        {"black", {0, 0, 0}, {}, "ok gamut_out_percent=0.00\n", false},
        {"pure blue", {0, 0, 255}, {"--threshold", "0"}, "ok gamut_out_percent=0.00\n", false},
        {"white", {255, 255, 255}, {}, "ok gamut_out_percent=0.00\n", false},
        {"transparent green", {0, 255, 0, 15}, {}, "ok gamut_out_percent=0.00\n", false},
        {"faint green still counts", {0, 255, 0, 16}, {}, "ok gamut_out_percent=100.00\n", true},
    };
    for (const auto& c : cases) {
        // in.png is overwritten on each pass with that case's 3 by 2 picture.
        const std::string input = fixture("in.png", uniform_png(3, 2, c.pixel));
        const std::string out = dir_ + "/proof.png", mask = dir_ + "/mask.png";
        std::vector<std::string> arguments = {"proof", input, out, "--mask", mask};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProcessResult r = run_velink(arguments);
        ASSERT_EQ(r.status, 0) << c.name << r.err;
        EXPECT_EQ(r.out, c.line) << c.name;
        EXPECT_EQ(r.err, "") << c.name;

        const RgbaImage proof = read_rgba_png(out), marks = read_rgba_png(mask);
        ASSERT_EQ(proof.width, 3u);
        ASSERT_EQ(proof.height, 2u);
        ASSERT_EQ(marks.rgba.size(), proof.rgba.size());
        // The proof keeps the input's alpha. An RGB input is fully opaque, 255.
        const std::uint8_t alpha = c.pixel.size() == 4 ? c.pixel[3] : 255;
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(proof.rgba[4 * i + 3], alpha) << c.name;
            EXPECT_EQ(pixel_at(marks, i), c.flagged ? kPink : kClear) << c.name;
        }
        // Removing both outputs keeps a later case from passing on an earlier case's files.
        remove_tree(out);
        remove_tree(mask);
    }
}

// Green pixels sit at 0, 3 and 7, and the transparent greens at 2 and 6 have alphas 0 and 10,
// below the considered level of 16 seen above. So 3 of the 6 considered pixels are flagged.
TEST_F(Proof, ShareCountsOnlyConsideredPixels) {
    // Eight pixels: three green, three black, two transparent green.
    PngRecipe recipe;
    recipe.width = 4;
    recipe.height = 2;
    recipe.channels = 4;
    recipe.samples = {0, 255, 0, 255, 0, 0, 0, 255, 0, 255, 0, 0,  0, 255, 0, 255,
                      0, 0,   0, 255, 0, 0, 0, 255, 0, 255, 0, 10, 0, 255, 0, 255};
    const std::string input = fixture("mixed.png", recipe);
    const std::string out = dir_ + "/p.png", mask = dir_ + "/m.png";
    const ProcessResult r = run_velink({"proof", input, out, "--mask", mask});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok gamut_out_percent=50.00\n");  // 3 of 6
    const RgbaImage marks = read_rgba_png(mask);
    const bool expected[8] = {true, false, false, true, false, false, false, true};
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(pixel_at(marks, i), expected[i] ? kPink : kClear) << i;
}

TEST_F(Proof, PngsCarryOnlyTheImageChunks) {
    const std::string input = fixture("in.png", uniform_png(5, 3, {30, 200, 90}));
    const std::string out = dir_ + "/p.png", mask = dir_ + "/m.png";
    // A CMYK profile and the perceptual intent are given to show that these options add no chunks
    // either.
    ASSERT_EQ(run_velink({"proof", input, out, "--mask", mask, "--profile",
                          "/usr/share/color/icc/ghostscript/default_cmyk.icc", "--intent", "perceptual"})
                  .status,
              0);
    for (const std::string& png : {out, mask}) {
        int status = 0;
        const std::string listing = shell_output("pngcheck -v '" + png + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << listing;
        EXPECT_NE(listing.find("5 x 3 image, 32-bit RGB+alpha, non-interlaced"), std::string::npos) << listing;
        std::vector<std::string> chunks;
        // pngcheck -v prints "chunk XXXX" for each chunk; the four letters after each occurrence
        // are collected in file order.
        for (std::size_t at = 0; (at = listing.find("chunk ", at)) != std::string::npos; at += 6)
            chunks.push_back(listing.substr(at + 6, 4));
        ASSERT_GE(chunks.size(), 3u) << listing;
        EXPECT_EQ(chunks.front(), "IHDR");
        EXPECT_EQ(chunks.back(), "IEND");
        // Only IDAT may sit between IHDR and IEND, so the files carry no profile, text or other
        // extra chunk.
        for (std::size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i], "IDAT") << listing;
    }
}

TEST_F(Proof, WithoutMaskOnlyTheProofIsWritten) {
    const std::string input = fixture("in.png", uniform_png(2, 2, {0, 255, 0}));
    const std::string out = dir_ + "/p.png";
    const ProcessResult r = run_velink({"proof", input, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok gamut_out_percent=100.00\n");
    EXPECT_TRUE(file_exists(out));
    int entries = 0;
    // Counts every entry in the folder. Exactly two shows that no mask file was created.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++entries;
    EXPECT_EQ(entries, 2);  // the input and the proof
}

TEST_F(Proof, FailuresPrintOneLine) {
    const std::string input = fixture("in.png", uniform_png(2, 2, {0, 255, 0}));
    // A gray+alpha picture of two channels, refused as not RGB/RGBA.
    const std::string gray_ga = fixture("ga.png", [] {
        PngRecipe s = uniform_png(2, 2, {100, 200});
        return s;
    }());
    const struct {
        std::vector<std::string> arguments;
        std::string message;
        bool proof_left = false;  // the proof is written before the gamut check
    } cases[] = {
        {{"proof", input}, "출력 파일이 없습니다"},
        {{"proof", gray_ga, dir_ + "/p.png"}, "8비트 RGB/RGBA 이미지만 받습니다 (Velmora 결과 PNG)"},
        {{"proof", input, dir_ + "/p.png", "--profile", "/usr/share/color/icc/ghostscript/srgb.icc"},
         "CMYK 프로필이 아닙니다 (인쇄소에서 받은 CMYK용 .icc 파일을 쓰세요)"},
        {{"proof", input, dir_ + "/p.png", "--mask", dir_ + "/none/m.png"},
         "저장할 수 없습니다: No such file or directory",
         true},
    };
    for (const auto& c : cases) {
        const ProcessResult r = run_velink(c.arguments);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        // Every failure is the common error prefix followed by the message, on a single stderr
        // line.
        EXPECT_EQ(r.err, "오류: " + c.message + "\n");
        // Only the unwritable-mask case leaves p.png behind. The other cases must fail before the
        // proof is written.
        EXPECT_EQ(file_exists(dir_ + "/p.png"), c.proof_left) << c.message;
    }
}

}  // namespace
}  // namespace velink::testing
