// `velink srgb` run as a process: pictures of every colour kind rendered to
// sRGB through their profiles, a print reopened as its proof showed it, and
// damaged pictures refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "cms/builtin.h"
#include "cms/pipeline.h"
#include "tests/velink/PngFiles.h"
#include "tests/velink/TiffFiles.h"
#include "tests/velink/VelinkProcess.h"

namespace velink::testing {
namespace {

using Rgb = std::array<int, 3>;

// read_file gives an empty string if this file is not installed, and the parse assertion in the
// CMYK test then stops that test.
const std::string kGhostscriptCmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// Copies a profile's raw ICC bytes into the string form that the PNG and TIFF writers embed.
// raw_icc must be set because it is dereferenced directly.
std::string bytes_of(const cms::Profile& profile) {
    return std::string(profile.raw_icc->begin(), profile.raw_icc->end());
}

// The engine's own answer, evaluated stage by stage: device values through
// `profile` to sRGB, relative colorimetric with black point compensation.
Rgb expected_srgb(const cms::Profile& profile, const std::vector<std::uint8_t>& device) {
    // The reference uses relative colorimetric with black point compensation (the final true) into
    // the built-in sRGB, so each expectation is derived from the profile rather than hard-coded.
    const auto pipeline = cms::build_pipeline(profile, cms::builtin_profile(cms::BuiltinProfile::Srgb),
                                              cms::RenderingIntent::RelativeColorimetric, true);
    EXPECT_TRUE(pipeline.ok());
    // Sixteen slots leave room for any input channel count up to 16, and unused inputs stay zero.
    // Only the first three outputs are read back.
    float in[16] = {}, out[16] = {};
    // Device bytes scale to 0..1, so ink 255 becomes 1.0 and 128 becomes about 0.502.
    for (std::size_t i = 0; i < device.size(); ++i) in[i] = float(device[i]) / 255.0f;
    cms::eval_pipeline(pipeline.value(), in, std::span<float>(out, 3));
    Rgb rgb;
    // Clamped, then rounded half up: 0.5 gives int(127.5 + 0.5) = 128, and an out-of-gamut 1.02
    // clamps to 255.
    for (int c = 0; c < 3; ++c) rgb[c] = int(std::clamp(out[c], 0.0f, 1.0f) * 255.0f + 0.5f);
    return rgb;
}

// Pixel i of a packed RGBA buffer, four bytes a pixel, with alpha dropped; pixel 2 starts at byte
// 8.
Rgb rgb_at(const RgbaImage& image, std::size_t i) {
    return {image.rgba[4 * i], image.rgba[4 * i + 1], image.rgba[4 * i + 2]};
}

// Largest per-channel gap: (200, 60, 40) against (199, 62, 40) gives 2. The tests allow 1 for
// rounding between the program and the reference.
int largest_difference(const Rgb& a, const Rgb& b) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a[c] - b[c]));
    return d;
}

// Each test gets a fresh folder below the working directory. TearDown removes it even when an
// assertion has failed.
class Srgb : public ::testing::Test {
protected:
    void SetUp() override { dir_ = make_temp_dir("srgb"); }
    void TearDown() override { remove_tree(dir_); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs srgb on `input`; the PNG it wrote, after checking its line.
    RgbaImage rendered(const std::string& input, std::uint32_t width, std::uint32_t height) {
        // One output name is reused for every call. It is removed after reading, so a later call
        // in the same test cannot pass by reading an earlier result.
        const std::string out = path("out.png");
        const ProcessResult r = run_velink({"srgb", input, out});
        EXPECT_EQ(r.status, 0) << r.err;
        // Standard output must be exactly one line giving the size: six inks in one row give "ok
        // 6x1 srgb" and a newline.
        EXPECT_EQ(r.out, "ok " + std::to_string(width) + "x" + std::to_string(height) + " srgb\n");
        EXPECT_EQ(r.err, "");
        RgbaImage image = read_rgba_png(out);
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, height);
        remove_tree(out);
        return image;
    }
    // Set in SetUp, and every path() result lies inside it.
    std::string dir_;
};

// Inks chosen where the naive 255 − ink formula is far off: pure magenta,
// cyan, a rich black, a red made of magenta and yellow, paper white.
const std::vector<std::vector<std::uint8_t>> kInks = {
    {0, 255, 0, 0}, {255, 0, 0, 0}, {180, 160, 150, 255}, {0, 200, 180, 10}, {0, 0, 0, 0}, {40, 30, 30, 0},
};

TEST_F(Srgb, CmykPicturesGoThroughTheirProfile) {
    std::vector<std::uint8_t> samples;
    // The inks are packed one pixel after another, four bytes each, into a single row as wide as
    // kInks has entries.
    for (const auto& ink : kInks) samples.insert(samples.end(), ink.begin(), ink.end());
    const auto width = std::uint32_t(kInks.size());
    const cms::Profile& coated = cms::builtin_profile(cms::BuiltinProfile::CoatedCmyk);
    const std::string ghostscript = read_file(kGhostscriptCmyk);
    // The same bytes go into the TIFF and, once parsed, serve as the reference. The embedded case
    // is therefore checked against exactly what was embedded.
    const auto embedded = cms::parse_profile(std::vector<std::uint8_t>(ghostscript.begin(), ghostscript.end()));
    ASSERT_TRUE(embedded.ok());

    // expected_through is the profile the output must match. It is the embedded one only for a
    // readable CMYK profile; a missing, unparseable or RGB profile falls back to the built-in
    // coated CMYK.
    const struct {
        const char* name;
        std::string icc;
        const cms::Profile& expected_through;
    } cases[] = {
        {"no profile: the built-in coated CMYK", "", coated},
        {"embedded profile", ghostscript, embedded.value()},
        {"damaged profile: the built-in one", "not an ICC profile at all", coated},
        {"RGB profile in a CMYK file: the built-in one", bytes_of(cms::builtin_profile(cms::BuiltinProfile::DisplayP3)),
         coated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The input is rewritten for each case, so each case sees only its own profile.
        write_cmyk_tiff(path("in.tif"), width, 1, samples, 4, c.icc);
        const RgbaImage image = rendered(path("in.tif"), width, 1);
        for (std::size_t i = 0; i < kInks.size(); ++i) {
            // Every pixel must be within 1 of the reference on each channel, and fully opaque
            // because the file has no alpha channel.
            EXPECT_LE(largest_difference(rgb_at(image, i), expected_srgb(c.expected_through, kInks[i])), 1) << i;
            EXPECT_EQ(image.rgba[4 * i + 3], 255);
        }
    }
    // Magenta ink prints a pink-red, not the screen's violet (255, 0, 255).
    write_cmyk_tiff(path("in.tif"), width, 1, samples, 4, "");
    const Rgb magenta = rgb_at(rendered(path("in.tif"), width, 1), 0);
    // Blue below 200 and red above 200 rule out the naive 255 − ink result of (255, 0, 255) for
    // ink (0, 255, 0, 0).
    EXPECT_LT(magenta[2], 200);
    EXPECT_GT(magenta[0], 200);
}

TEST_F(Srgb, AlphaIsKeptBesideTheColour) {
    // CMYK with alpha: the colour is converted as it is, not over white.
    write_cmyk_tiff(path("alpha.tif"), 2, 1, {0, 255, 0, 0, 0, 0, 255, 0, 0, 128}, 5, "");
    const RgbaImage cmyk = rendered(path("alpha.tif"), 2, 1);
    const cms::Profile& coated = cms::builtin_profile(cms::BuiltinProfile::CoatedCmyk);
    // Both pixels must match the opaque conversion of that ink, so even a fully transparent pixel
    // keeps its converted colour rather than being blended.
    EXPECT_LE(largest_difference(rgb_at(cmyk, 0), expected_srgb(coated, {0, 255, 0, 0})), 1);
    EXPECT_LE(largest_difference(rgb_at(cmyk, 1), expected_srgb(coated, {0, 255, 0, 0})), 1);
    // Bytes 3 and 7 are the alphas of pixels 0 and 1, carried through unchanged.
    EXPECT_EQ(cmyk.rgba[3], 0);
    EXPECT_EQ(cmyk.rgba[7], 128);

    PngRecipe rgba;
    rgba.width = 2;
    rgba.channels = 4;
    // Untagged RGBA must come back byte for byte, including the colour under alpha 0.
    rgba.samples = {200, 60, 40, 0, 10, 20, 30, 77};
    write_png(path("rgba.png"), rgba);
    EXPECT_EQ(rendered(path("rgba.png"), 2, 1).rgba, rgba.samples);
}

TEST_F(Srgb, RgbAndGrayPictures) {
    const cms::Profile& wide = cms::builtin_profile(cms::BuiltinProfile::AdobeRgbCompatible);
    const cms::Profile& gray22 = cms::builtin_profile(cms::BuiltinProfile::GrayGamma22);
    // Four pixels: a red-brown, pure green, white and black.
    const std::vector<std::uint8_t> rgb = {200, 60, 40, 0, 255, 0, 255, 255, 255, 0, 0, 0};
    const std::vector<std::uint8_t> gray = {0, 60, 128, 255};

    // Untagged RGB is sRGB already: every byte passes unchanged.
    PngRecipe plain;
    plain.width = 4;
    plain.samples = rgb;
    write_png(path("plain.png"), plain);
    const RgbaImage same = rendered(path("plain.png"), 4, 1);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(rgb_at(same, i), (Rgb{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]})) << i;

    // A wide-gamut profile is honoured: its pure green lies outside sRGB.
    write_rgb_tiff(path("wide.tif"), 4, 1, rgb, bytes_of(wide));
    const RgbaImage converted = rendered(path("wide.tif"), 4, 1);
    for (std::size_t i = 0; i < 4; ++i) {
        const std::vector<std::uint8_t> pixel(rgb.begin() + 3 * i, rgb.begin() + 3 * i + 3);
        EXPECT_LE(largest_difference(rgb_at(converted, i), expected_srgb(wide, pixel)), 1) << i;
    }
    // Shows that the profile was not ignored: under it, (200, 60, 40) must change.
    EXPECT_NE(rgb_at(converted, 0), (Rgb{200, 60, 40}));

    // Gray: replicated without a profile, through its profile with one.
    PngRecipe plain_gray;
    plain_gray.width = 4;
    plain_gray.channels = 1;
    plain_gray.samples = gray;
    write_png(path("gray.png"), plain_gray);
    // A copy that differs only in its embedded gamma 2.2 profile, so any change in the output
    // comes from the profile.
    PngRecipe tagged_gray = plain_gray;
    tagged_gray.icc = bytes_of(gray22);
    write_png(path("gray22.png"), tagged_gray);
    const RgbaImage untagged = rendered(path("gray.png"), 4, 1), tagged = rendered(path("gray22.png"), 4, 1);
    for (std::size_t i = 0; i < 4; ++i) {
        // Untagged gray is copied to all three channels, so 60 gives (60, 60, 60).
        EXPECT_EQ(rgb_at(untagged, i), (Rgb{gray[i], gray[i], gray[i]})) << i;
        EXPECT_LE(largest_difference(rgb_at(tagged, i), expected_srgb(gray22, {gray[i]})), 1) << i;
    }

    // 16-bit samples are rounded to the nearest 8-bit value.
    PngRecipe deep;
    deep.width = 1;
    deep.bit_depth = 16;
    // Big-endian pairs scaled by 1/257 and rounded: 32896 gives exactly 128, 128 gives 0.498 and
    // so 0, and 65535 gives 255.
    deep.samples = {0x80, 0x80, 0x00, 0x80, 0xFF, 0xFF};  // 32896, 128, 65535
    write_png(path("deep.png"), deep);
    EXPECT_EQ(rgb_at(rendered(path("deep.png"), 1, 1), 0), (Rgb{128, 0, 255}));
}

// A print reopened shows what the proof of its source showed: the same
// trip through the printer's gamut, so the user keeps working on the colours
// the proof promised.
TEST_F(Srgb, APrintReopenedLooksLikeItsProof) {
    // Flat 8 × 8 patches, so that JPEG's blocks each hold one colour.
    const std::vector<std::array<std::uint8_t, 3>> colours = {
        {200, 60, 40}, {255, 0, 255},   {0, 0, 255},     {0, 255, 0},  {255, 255, 0},   {0, 255, 255},
        {255, 0, 0},   {128, 128, 128}, {255, 255, 255}, {0, 0, 0},    {224, 172, 140}, {110, 160, 220},
        {60, 120, 50}, {70, 40, 20},    {250, 220, 230}, {20, 30, 80},
    };
    // A 32 × 32 picture of 16 flat 8 × 8 patches, four across and four down.
    PngRecipe source;
    source.width = 32;
    source.height = 32;
    for (std::uint32_t y = 0; y < 32; ++y)
        for (std::uint32_t x = 0; x < 32; ++x) {
            // The patch index is the row band y/8 times 4 plus the column x/8. Pixel x = 9, y = 17
            // takes colour 2·4 + 1 = 9, which is black.
            const auto& c = colours[(y / 8) * 4 + x / 8];
            source.samples.insert(source.samples.end(), c.begin(), c.end());
        }
    write_png(path("source.png"), source);
    // The proof is made once and is the reference for both print formats.
    ASSERT_EQ(run_velink({"proof", path("source.png"), path("proof.png")}).status, 0);
    const RgbaImage proof = read_rgba_png(path("proof.png"));

    // Both a TIFF print and a lossy JPEG print must come back close to the proof.
    for (const char* print : {"print.tif", "print.jpg"}) {
        SCOPED_TRACE(print);
        ASSERT_EQ(run_velink({"cmyk", path("source.png"), path(print)}).status, 0);
        const RgbaImage reopened = rendered(path(print), 32, 32);
        int largest = 0;
        double sum = 0;
        for (std::size_t i = 0; i < 32 * 32; ++i) {
            const Rgb a = rgb_at(reopened, i), b = rgb_at(proof, i);
            largest = std::max(largest, largest_difference(a, b));
            for (int c = 0; c < 3; ++c) sum += std::abs(a[c] - b[c]);
        }
        // The reopened print may differ by at most 3 on any channel, and by at most 1 on average
        // over all 32·32·3 = 3072 channel values.
        EXPECT_LE(largest, 3);
        EXPECT_LE(sum / (32 * 32 * 3), 1.0);
    }
}

TEST_F(Srgb, DamagedOrMissingInputFailsAndWritesNothing) {
    int status = 0;
    // The inputs are made with ImageMagick's convert at a fixed path. A non-zero status stops the
    // test and shows whatever the commands printed.
    const std::string log = shell_output("cd '" + dir_ +
                                             "' && /usr/bin/convert -size 64x64 plasma:fractal -seed 3 full.jpg && "
                                             "/usr/bin/convert -size 64x64 gradient:red-blue PNG24:full.png 2>&1",
                                         &status);
    ASSERT_EQ(status, 0) << log;
    for (const char* name : {"full.jpg", "full.png"}) {
        const std::string full = read_file(path(name));
        // Keeps only the first half of each file's bytes, so a 3000-byte JPEG becomes 1500 bytes.
        write_file(path(std::string("half-") + name), full.substr(0, full.size() / 2));
    }
    // An end marker in the middle of the image data: the file is whole, the
    // picture is not.
    const std::string jpeg = read_file(path("full.jpg"));
    // 0xFF 0xD9 is the JPEG end-of-image marker. It is spliced in at the midpoint, and every
    // original byte is kept after it.
    write_file(path("ended.jpg"), jpeg.substr(0, jpeg.size() / 2) + "\xFF\xD9" + jpeg.substr(jpeg.size() / 2));
    // Each case gives a command line and the prefix that its single error line must start with.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;  // the error line starts with it
    } cases[] = {
        {"JPEG cut in half",
         {"srgb", path("half-full.jpg"), path("keep.png")},
         "오류: 이미지를 열 수 없습니다: JPEG: "},
        {"PNG cut in half", {"srgb", path("half-full.png"), path("keep.png")}, "오류: 이미지를 열 수 없습니다: PNG: "},
        {"JPEG ended inside its data",
         {"srgb", path("ended.jpg"), path("keep.png")},
         "오류: 이미지를 열 수 없습니다: JPEG: "},
        {"JPEG ended inside its data, printed",
         {"cmyk", path("ended.jpg"), path("keep.tif")},
         "오류: 이미지를 열 수 없습니다: JPEG: "},
        {"JPEG cut in half, printed",
         {"cmyk", path("half-full.jpg"), path("keep.tif")},
         "오류: 이미지를 열 수 없습니다: JPEG: "},
        {"PNG cut in half, printed",
         {"cmyk", path("half-full.png"), path("keep.jpg")},
         "오류: 이미지를 열 수 없습니다: PNG: "},
        {"missing file", {"srgb", path("none.png"), path("keep.png")}, "오류: 입력을 읽을 수 없습니다: "},
        {"text file", {"srgb", path("keep.tif"), path("keep.png")}, "오류: 이미지를 열 수 없습니다: unrecognized"},
        {"no output", {"srgb", path("full.png")}, "오류: 출력 파일이 없습니다\n"},
        {"output is the input",
         {"srgb", path("full.png"), path("full.png")},
         "오류: 출력 파일이 입력 파일과 같습니다: "},
    };
    // Each placeholder output holds the text "before" and must survive every failing run
    // unchanged. keep.tif also serves as the text-file input.
    for (const char* name : {"keep.png", "keep.tif", "keep.jpg"}) write_file(path(name), "before");
    const std::string full_png = read_file(path("full.png"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = run_velink(c.arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // rfind starting at position 0 succeeds only if err begins with the message, so this is a
        // prefix test.
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        // The only newline must be the last character, so the error is exactly one line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        for (const char* name : {"keep.png", "keep.tif", "keep.jpg"})
            EXPECT_EQ(read_file(path(name)), "before") << name;
    }
    // The output-is-input case must leave the source PNG untouched.
    EXPECT_EQ(read_file(path("full.png")), full_png);
}

TEST(SrgbUsage, HelpListsEveryCommand) {
    const ProcessResult r = run_velink({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Every subcommand and option must appear in the help text, along with the format of the
    // success line.
    for (const char* word : {"cmyk", "proof", "srgb", "check-profile", "--profile", "--intent", "ok 너비x높이 srgb"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace velink::testing
