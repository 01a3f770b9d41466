// Pictures in every common format, made by ImageMagick, through `velink cmyk`.

#include <gtest/gtest.h>

#include <string>

#include "tests/velink/VelinkProcess.h"

namespace velink::testing {
namespace {

// The full stderr lines expected for pictures that are not 8-bit RGB or RGBA, and for files that
// are not pictures.
const std::string kOnlyRgb = "오류: 8비트 RGB/RGBA 이미지만 받습니다 (Velmora 결과 PNG)\n";
const std::string kUnrecognized = "오류: 이미지를 열 수 없습니다: unrecognized image format\n";

TEST(InputFormats, AcceptedAndRefusedPictures) {
    const std::string dir = make_temp_dir("formats");
    // Every case starts from the same 8-bit 6x4 gradient, so each accepted picture must report
    // 6x4.
    const std::string make = "/usr/bin/convert -size 6x4 gradient:red-blue -depth 8 ";
    const struct {
        const char* file;
        std::string command;  // writes `file` inside the folder; empty: written below
        std::string err;      // empty: success; ends in "…" to match a prefix only
    } cases[] = {
        {"rgb.jpg", make + "-type TrueColor rgb.jpg", ""},
        {"palette.gif", make + "palette.gif", ""},
        {"rgb.bmp", make + "-type TrueColor BMP3:rgb.bmp", ""},
        {"rgb.webp", make + "-type TrueColor -define webp:lossless=true rgb.webp", ""},
        {"rgba.webp", make + "-alpha set -channel A -evaluate set 50% +channel -define webp:lossless=true rgba.webp",
         ""},
        {"rgba.png", make + "-alpha set -channel A -evaluate set 50% +channel PNG32:rgba.png", ""},
        {"rgb.tif", make + "-type TrueColor -compress lzw rgb.tif", ""},
        {"cmyk.jpg", make + "-colorspace CMYK cmyk.jpg", kOnlyRgb},
        {"gray.png", make + "-colorspace Gray -define png:color-type=0 gray.png", kOnlyRgb},
        {"palette.png", make + "PNG8:palette.png", ""},
        {"gray-alpha.png",
         make + "-colorspace Gray -alpha set -channel A -evaluate set 50% +channel PNG:gray-alpha.png", kOnlyRgb},
        {"deep.png", make + "-type TrueColor -depth 16 PNG48:deep.png", kOnlyRgb},
        {"truncated.png", make + "-type TrueColor PNG24:full.png && head -c 60 full.png > truncated.png",
         "오류: 이미지를 열 수 없습니다: PNG: …"},
        {"truncated.jpg", make + "-type TrueColor full.jpg && head -c 40 full.jpg > truncated.jpg",
         "오류: 이미지를 열 수 없습니다: JPEG: …"},
        {"empty", ": > empty", kUnrecognized},
        {"words.txt", "echo 'not a picture at all' > words.txt", kUnrecognized},
    };
    for (const auto& c : cases) {
        int status = 0;
        // Each command runs inside the folder with stderr folded into the log. A failed setup
        // stops the test and shows that log.
        const std::string log = shell_output("cd '" + dir + "' && (" + c.command + ") 2>&1", &status);
        ASSERT_EQ(status, 0) << c.file << ": " << log;
        // Every case writes to the same out.tif.
        const ProcessResult r = run_velink({"cmyk", dir + "/" + c.file, dir + "/out.tif"});
        if (c.err.empty()) {
            EXPECT_EQ(r.status, 0) << c.file << r.err;
            EXPECT_EQ(r.out, "ok 6x4 cmyk\n") << c.file;
            EXPECT_EQ(r.err, "") << c.file;
            continue;
        }
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_EQ(r.out, "") << c.file;
        // Decoder details after the prefix vary, so only the prefix is fixed. The message must
        // still be one line ending in its only newline.
        if (c.err.ends_with("…")) {
            // The trailing "…" is removed by its UTF-8 length, which is three bytes, not one.
            const std::string prefix = c.err.substr(0, c.err.size() - std::string("…").size());
            EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << c.file << ": " << r.err;
            EXPECT_TRUE(r.err.ends_with("\n") && r.err.find('\n') == r.err.size() - 1) << r.err;
        } else {
            EXPECT_EQ(r.err, c.err) << c.file;
        }
    }
    remove_tree(dir);
}

}  // namespace
}  // namespace velink::testing
