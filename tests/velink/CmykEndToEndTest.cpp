// `velink cmyk` run as a process; its files read back with libtiff's tools,
// libjpeg-turbo's djpeg and ImageMagick, none of them ours.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cms/builtin.h"
#include "tests/velink/PngFiles.h"
#include "tests/velink/TiffFiles.h"
#include "tests/velink/VelinkProcess.h"

namespace velink::testing {
namespace {

// The ghostscript CMYK profile is compared byte for byte with what the tool embeds, so the tests
// need it installed at exactly this path.
const std::string kDefaultCmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
const std::string kConvert = "/usr/bin/convert";

// Gives the ICC bytes of the built-in coated CMYK profile, which the tool embeds when no --profile
// is given. It returns an empty string when that profile carries no raw bytes.
std::string builtin_coated_bytes() {
    const auto& raw = cms::builtin_profile(cms::BuiltinProfile::CoatedCmyk).raw_icc;
    return raw ? std::string(raw->begin(), raw->end()) : std::string();
}

// Each test gets a fresh temporary folder holding a 4x2 three-channel PNG, and the folder is
// removed after the test.
class Cmyk : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_temp_dir("cmyk");
        // Row 0: white, red, green, blue; row 1: black, grey, cyan-ish, yellow.
        PngRecipe recipe;
        recipe.width = 4;
        recipe.height = 2;
        // There are 4×2 pixels at three samples each, so 24 values. Pixel 0 is white and pixel 4
        // (row 1, column 0) is black, which the ink checks below rely on.
        recipe.samples = {255, 255, 255, 255, 0,   0,   0, 255, 0,   0,   0,   255,
                          0,   0,   0,   128, 128, 128, 0, 160, 220, 250, 230, 0};
        input_ = dir_ + "/in.png";
        write_png(input_, recipe);
    }
    void TearDown() override { remove_tree(dir_); }

    // The ink samples as ImageMagick reads them (C, M, Y, K per pixel).
    std::string inks(const std::string& path) { return shell_output(kConvert + " '" + path + "' -depth 8 cmyk:-"); }
    // ImageMagick writes the embedded profile to stdout and its stderr is dropped, so only the
    // profile bytes take part in the comparison.
    std::string embedded_icc(const std::string& path) {
        return shell_output(kConvert + " '" + path + "' icc:- 2>/dev/null");
    }

    std::string dir_, input_;
};

TEST_F(Cmyk, WritesALzwCmykTiffWithTheProfileAndResolution) {
    const std::string out = dir_ + "/out.tif";
    const ProcessResult r = run_velink({"cmyk", input_, out, "--profile", kDefaultCmyk, "--dpi", "300"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok 4x2 cmyk\n");
    EXPECT_EQ(r.err, "");

    // tiffinfo fields are matched as substrings, so their order and any extra lines do not matter
    // here; the exact set of tags is checked from tiffdump below.
    const std::string info = shell_output("tiffinfo '" + out + "' 2>&1");
    for (const char* field : {"Image Width: 4 Image Length: 2", "Resolution: 300, 300 pixels/inch", "Bits/Sample: 8",
                              "Compression Scheme: LZW", "Photometric Interpretation: separated", "Samples/Pixel: 4",
                              "Predictor: horizontal differencing"})
        EXPECT_NE(info.find(field), std::string::npos) << field << "\n" << info;
    EXPECT_EQ(embedded_icc(out), read_file(kDefaultCmyk));

    // Exactly these entries, in tag order, and nothing else.
    const std::string dump = shell_output("tiffdump '" + out + "' 2>&1");
    std::vector<int> tags;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        // tiffdump prints an entry as "Name (tag) TYPE (n) count<values>". For "XResolution (282)
        // RATIONAL (5) 1<300>", " (" is at 11 and ") " at 16, so the substring from 13 of length 3
        // is "282".
        const std::size_t open = line.find(" ("), close = line.find(") ");
        // Directory headers are skipped, and so is any line without a bracketed number. The close
        // < open check also skips a line whose first ") " comes before its first " (".
        if (line.rfind("Directory", 0) == 0 || open == std::string::npos || close < open) continue;
        tags.push_back(std::stoi(line.substr(open + 2, close - open - 2)));
    }
    // These are the standard TIFF tags from ImageWidth (256) through Predictor (317), SampleFormat
    // (339) and the ICC profile (34675). Comparing the whole vector makes any missing, extra or
    // reordered tag fail.
    EXPECT_EQ(tags, (std::vector<int>{256, 257, 258, 259, 262, 273, 277, 278, 279, 282, 283, 296, 317, 339, 34675}))
        << dump;
    // The --dpi value comes back as one rational, 300, with ResolutionUnit 2, which means inches.
    EXPECT_NE(dump.find("XResolution (282) RATIONAL (5) 1<300>"), std::string::npos) << dump;
    EXPECT_NE(dump.find("ResolutionUnit (296) SHORT (3) 1<2>"), std::string::npos) << dump;

    const std::string ink = inks(out);
    // 8 pixels at 4 ink bytes each give 32 bytes.
    ASSERT_EQ(ink.size(), 32u);
    // White is pixel 0, so its C, M, Y and K are the first four bytes.
    EXPECT_EQ(ink.substr(0, 4), std::string(4, '\0')) << "white prints no ink";
    // Black is pixel 4, so its inks start at byte 4×4 = 16, and K is the fourth of them, byte 19.
    EXPECT_GT(static_cast<unsigned char>(ink[16 + 3]), 200) << "black is mostly K";
}

TEST_F(Cmyk, ResolutionIsWrittenOnlyForAPositiveDpi) {
    // A positive dpi is written with unit 2: "1e2" is parsed as 100, and 72.0004 prints as 72 in
    // tiffdump. Zero, negative and NaN values still succeed, but they fall back to a resolution of
    // 1 with unit 1, meaning no unit.
    const struct {
        const char* dpi;
        const char* x_resolution;  // as tiffdump prints the rational
        int unit;
    } cases[] = {
        {"300", "300", 2}, {"0.5", "0.5", 2}, {"72.0004", "72", 2}, {"1e2", "100", 2},
        {"0", "1", 1},     {"-300", "1", 1},  {"nan", "1", 1},
    };
    for (const auto& c : cases) {
        // Every case writes to the same path, so each run replaces the previous file.
        const std::string out = dir_ + "/dpi.tif";
        const ProcessResult r = run_velink({"cmyk", input_, out, "--dpi", c.dpi});
        ASSERT_EQ(r.status, 0) << c.dpi << r.err;
        const std::string dump = shell_output("tiffdump '" + out + "' 2>&1");
        // X and Y resolution are expected to hold the same printed value.
        EXPECT_NE(dump.find(std::string("XResolution (282) RATIONAL (5) 1<") + c.x_resolution + ">"), std::string::npos)
            << c.dpi << "\n"
            << dump;
        EXPECT_NE(dump.find(std::string("YResolution (283) RATIONAL (5) 1<") + c.x_resolution + ">"), std::string::npos)
            << c.dpi;
        EXPECT_NE(dump.find("ResolutionUnit (296) SHORT (3) 1<" + std::to_string(c.unit) + ">"), std::string::npos)
            << c.dpi;
    }
}

TEST_F(Cmyk, FileKindFollowsTheOutputName) {
    // Only the last suffix decides the format, and case is ignored: ".JPEG" and ".Jpg" give JPEG,
    // while "c.jpg.tif", ".png" and a name with no suffix give TIFF.
    const struct {
        const char* name;
        bool jpeg;
    } cases[] = {{"a.JPEG", true}, {"b.Jpg", true}, {"c.jpg.tif", false}, {"d.png", false}, {"e", false}};
    for (const auto& c : cases) {
        const std::string out = dir_ + "/" + c.name;
        const ProcessResult r = run_velink({"cmyk", input_, out});
        ASSERT_EQ(r.status, 0) << c.name << r.err;
        EXPECT_EQ(r.out, "ok 4x2 cmyk\n");
        // The expected JPEG start is the start-of-image marker followed by a JFIF APP0 marker. The
        // TIFF start is the little-endian header, built with an explicit length so that its
        // trailing NUL is kept.
        const std::string head = read_file(out).substr(0, 4);
        EXPECT_EQ(head, c.jpeg ? std::string("\xFF\xD8\xFF\xE0") : std::string("II*\0", 4)) << c.name;
    }
}

TEST_F(Cmyk, WritesAnAdobeCmykJpegWithTheBuiltInProfile) {
    const std::string out = dir_ + "/out.jpg";
    // A fractional dpi and the highest accepted quality, with no --profile.
    const ProcessResult r = run_velink({"cmyk", input_, out, "--dpi", "299.6", "--quality", "100"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok 4x2 cmyk\n");
    int status = 0;
    const std::string verbose = shell_output("djpeg -verbose -verbose -outfile /dev/null '" + out + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << verbose;
    // The density shows as 300x300 with unit 1, dots per inch, so 299.6 dpi comes out as the whole
    // number 300.
    EXPECT_NE(verbose.find("JFIF APP0 marker: version 1.02, density 300x300  1"), std::string::npos) << verbose;
    // The Adobe APP14 transform 0 means the four channels are stored without a colour transform.
    EXPECT_NE(verbose.find("Adobe APP14 marker: version 0, flags 0x0000 0x0000, transform 0"), std::string::npos)
        << verbose;
    // With no --profile, the built-in coated profile is the one embedded.
    EXPECT_EQ(embedded_icc(out), builtin_coated_bytes());
    // Stored inverted; a reader that honours the Adobe segment sees the inks.
    const std::string ink = inks(out);
    ASSERT_EQ(ink.size(), 32u);
    // White is allowed up to 2 per channel rather than exactly 0, which leaves room for JPEG loss
    // even at quality 100.
    for (int c = 0; c < 4; ++c) EXPECT_LE(static_cast<unsigned char>(ink[c]), 2) << "white, channel " << c;
    EXPECT_GT(static_cast<unsigned char>(ink[16 + 3]), 200) << "black is mostly K";
}

TEST_F(Cmyk, QualityOutsideOneToHundredIsClampedByTheWriter) {
    // Both values lie outside 1 to 100, yet the run must succeed and give a file that djpeg
    // decodes.
    for (const char* quality : {"0", "255"}) {
        const std::string out = dir_ + "/q" + quality + ".jpg";
        const ProcessResult r = run_velink({"cmyk", input_, out, "--quality", quality});
        ASSERT_EQ(r.status, 0) << quality << r.err;
        int status = 0;
        shell_output("djpeg -outfile /dev/null '" + out + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << quality;
    }
    // If the writer clamps 0 to its lowest quality and 255 to its highest, the q0 file comes out
    // smaller than the q255 file.
    EXPECT_LT(read_file(dir_ + "/q0.jpg").size(), read_file(dir_ + "/q255.jpg").size());
}

TEST_F(Cmyk, WhiteGetsNoInkUnlessTheIntentIsAbsolute) {
    const std::string relative = dir_ + "/rel.tif", absolute = dir_ + "/abs.tif";
    // Intent names are matched here both in lower case and in upper case with an underscore.
    ASSERT_EQ(run_velink({"cmyk", input_, relative, "--intent", "perceptual"}).status, 0);
    ASSERT_EQ(run_velink({"cmyk", input_, absolute, "--intent", "ABSOLUTE_COLORIMETRIC"}).status, 0);
    EXPECT_EQ(inks(relative).substr(0, 4), std::string(4, '\0'));
    // The built-in paper is slightly warmer than D50: absolute white gets a trace of ink.
    EXPECT_NE(inks(absolute).substr(0, 4), std::string(4, '\0'));
    // With no --profile, the built-in coated profile is the one embedded.
    EXPECT_EQ(embedded_icc(relative), builtin_coated_bytes());
    const std::string info = shell_output("tiffinfo '" + relative + "' 2>&1");
    // With no --dpi, the TIFF carries a resolution of 1 with no unit.
    EXPECT_NE(info.find("Resolution: 1, 1 (unitless)"), std::string::npos) << "no --dpi, no unit\n" << info;
}

TEST_F(Cmyk, TransparentPixelsPrintAsPaper) {
    PngRecipe recipe;
    recipe.width = 2;
    recipe.channels = 4;
    // Two RGBA pixels in one row; the first has alpha 0.
    recipe.samples = {255, 0, 0, 0, 255, 0, 0, 255};  // invisible red, then solid red
    const std::string input = dir_ + "/rgba.png", out = dir_ + "/rgba.tif";
    write_png(input, recipe);
    const ProcessResult r = run_velink({"cmyk", input, out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok 2x1 cmyk\n");
    const std::string ink = inks(out);
    ASSERT_EQ(ink.size(), 8u);
    // The fully transparent pixel gets no ink at all, just like white.
    EXPECT_EQ(ink.substr(0, 4), std::string(4, '\0'));
    // Byte 5 is the second pixel's magenta: 4 bytes for pixel 0, then offset 1.
    EXPECT_GT(static_cast<unsigned char>(ink[5]), 200) << "solid red needs magenta";
}

// The embedded profile is used when it describes RGB, ignored otherwise.
TEST_F(Cmyk, SourceProfileComesFromTheFileWhenItIsAnRgbProfile) {
    // Writes a 1x1 green PNG (0, 200, 0) carrying the given ICC chunk, or no chunk for nullopt. It
    // converts the file and returns its four ink bytes.
    const auto with_icc = [&](const std::string& name, std::optional<std::string> icc) {
        PngRecipe recipe = uniform_png(1, 1, {0, 200, 0});
        recipe.icc = std::move(icc);
        const std::string input = dir_ + "/" + name + ".png", out = dir_ + "/" + name + ".tif";
        write_png(input, recipe);
        const ProcessResult r = run_velink({"cmyk", input, out});
        EXPECT_EQ(r.status, 0) << name << r.err;
        return inks(out);
    };
    const std::string untagged = with_icc("untagged", std::nullopt);
    ASSERT_EQ(untagged.size(), 4u);
    // An sRGB tag gives exactly the same inks as no tag at all.
    EXPECT_EQ(with_icc("srgb", read_file("/usr/share/color/icc/colord/sRGB.icc")), untagged);
    // Gray, CMYK and garbage profiles do not fail the run; the same inks as the untagged file show
    // that each of them was set aside.
    EXPECT_EQ(with_icc("gray", read_file("/usr/share/color/icc/ghostscript/default_gray.icc")), untagged);
    EXPECT_EQ(with_icc("cmyk", read_file(kDefaultCmyk)), untagged);
    EXPECT_EQ(with_icc("corrupt", std::string(200, 'x')), untagged);
    // Adobe RGB has a wider gamut, so the same samples describe a different green and need
    // different ink.
    EXPECT_NE(with_icc("adobe", read_file("/usr/share/color/icc/colord/AdobeRGB1998.icc")), untagged);
}

// A device link in RGB clothing parses but cannot start a conversion; libtiff
// stores it as given (libpng would drop it on reading).
TEST_F(Cmyk, UnusableSourceProfileFailsTheSetUpOfBothCommands) {
    std::string link = read_file("/usr/share/color/icc/colord/sRGB.icc");
    // The ICC profile class sits at offset 12 of the header. Writing "link" there makes the
    // profile claim to be a device link while it keeps its RGB colour space.
    link.replace(12, 4, "link");
    const std::string input = dir_ + "/link.tif";
    write_rgb_tiff(input, 2, 1, {0, 255, 0, 255, 255, 255}, link);
    const std::string engine = "Unsupported(\"DeviceLink profiles cannot be used as a source or destination\")";
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"cmyk", input, dir_ + "/out.tif"}, "색 변환 준비 실패: " + engine},
        {{"proof", input, dir_ + "/proof.png", "--mask", dir_ + "/mask.png"}, "미리보기 준비 실패: " + engine},
    };
    for (const auto& c : cases) {
        const ProcessResult r = run_velink(c.arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "오류: " + c.message + "\n");
    }
    // Neither command may leave an output file or a mask behind.
    for (const char* name : {"/out.tif", "/proof.png", "/mask.png"}) EXPECT_FALSE(file_exists(dir_ + name)) << name;
}

TEST_F(Cmyk, FailuresLeaveTheDestinationUntouched) {
    const std::string out = dir_ + "/keep.tif";
    write_file(out, "previous result");
    const std::string text = dir_ + "/notes.txt";
    write_file(text, "plain words, not a picture");
    const std::string gray = dir_ + "/gray.png";
    // A single 8-bit gray channel is refused for not being RGB.
    write_png(gray, uniform_png(2, 2, {128}));
    // This PNG has three channels, but 16-bit samples are refused just like gray.
    PngRecipe deep = uniform_png(2, 2, {0, 1, 2, 3, 4, 5});
    deep.bit_depth = 16;
    deep.channels = 3;
    const std::string wide = dir_ + "/deep.png";
    write_png(wide, deep);
    const std::string rgb_profile = "/usr/share/color/icc/colord/sRGB.icc";

    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"cmyk", dir_ + "/missing.png", out}, "입력을 읽을 수 없습니다: No such file or directory"},
        {{"cmyk", text, out}, "이미지를 열 수 없습니다: unrecognized image format"},
        {{"cmyk", gray, out}, "8비트 RGB/RGBA 이미지만 받습니다 (Velmora 결과 PNG)"},
        {{"cmyk", wide, out}, "8비트 RGB/RGBA 이미지만 받습니다 (Velmora 결과 PNG)"},
        {{"cmyk", input_, out, "--profile", dir_ + "/none.icc"},
         "프로필을 읽을 수 없습니다: No such file or directory"},
        {{"cmyk", input_, out, "--profile", text}, "ICC 프로필이 아닙니다: Truncated"},
        {{"cmyk", input_, out, "--profile", rgb_profile},
         "CMYK 프로필이 아닙니다 (인쇄소에서 받은 CMYK용 .icc 파일을 쓰세요)"},
        // The input is read before the profile is looked at.
        {{"cmyk", text, out, "--profile", rgb_profile}, "이미지를 열 수 없습니다: unrecognized image format"},
        {{"cmyk", input_, dir_ + "/no/such/dir/out.tif"}, "저장할 수 없습니다: No such file or directory"},
    };
    // Every case, including the unwritable path, must leave keep.tif with its earlier contents.
    // The destination must therefore not be opened or truncated before the failure.
    for (const auto& c : cases) {
        const ProcessResult r = run_velink(c.arguments);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_EQ(r.err, "오류: " + c.message + "\n");
        EXPECT_EQ(read_file(out), "previous result") << c.message;
    }
}

TEST_F(Cmyk, JpegLargerThanTheFormatAllowsFailsWithTheWriterText) {
    const std::string wide = dir_ + "/wide.png";
    // 65536 is one more than JPEG's 16-bit dimension limit of 65535. The PNG itself is valid, so
    // the failure has to come from the JPEG writer.
    write_png(wide, uniform_png(65536, 1, {10, 20, 30}));
    const std::string out = dir_ + "/wide.jpg";
    const ProcessResult r = run_velink({"cmyk", wide, out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // Only the error prefix and the writer's own text at the end are fixed here.
    EXPECT_TRUE(r.err.rfind("오류: ", 0) == 0 && r.err.ends_with("JPEG dimensions are limited to 65535\n")) << r.err;
    // The failed JPEG write must not leave a file behind.
    EXPECT_FALSE(file_exists(out));
}

}  // namespace
}  // namespace velink::testing
