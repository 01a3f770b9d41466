// Pictures large enough to be read, converted and compressed in several
// bands at once: the result must not depend on how the input was read, and
// a picture damaged after its header must fail before anything is written.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/velink/VelinkProcess.h"

namespace velink::testing {
namespace {

const std::string kConvert = "/usr/bin/convert";

class BandedInput : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_temp_dir("banded");
        // 300 × 1700: three TIFF strips and four PNG bands; half
        // transparent, so that compositing and alpha go through every band.
        const std::string picture = kConvert + " -seed 3 -size 300x1700 plasma:fractal -depth 8 -alpha set " +
                                    "-channel A -fx 'i/w' +channel -strip ";
        int status = 0;
        shell_output("cd '" + dir_ + "' && " + picture + "PNG32:plain.png && " + picture +
                         "-interlace PNG PNG32:interlaced.png && " + picture + "-compress lzw rgba.tif",
                     &status);
        EXPECT_EQ(status, 0);
    }
    void TearDown() override { remove_tree(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

TEST_F(BandedInput, OutputsDoNotDependOnHowThePictureIsRead) {
    // plain.png is decoded band by band; interlaced.png and the TIFF whole.
    for (const char* kind : {"tif", "jpg"}) {
        SCOPED_TRACE(kind);
        std::vector<std::string> files;
        for (const char* input : {"plain.png", "interlaced.png", "rgba.tif"}) {
            const std::string out = path(std::string(input) + ".cmyk." + kind);
            const ProcessResult r = run_velink({"cmyk", path(input), out});
            ASSERT_EQ(r.err, "");
            EXPECT_EQ(r.out, "ok 300x1700 cmyk\n");
            files.push_back(read_file(out));
        }
        EXPECT_FALSE(files[0].empty());
        EXPECT_TRUE(files[0] == files[1]);
        EXPECT_TRUE(files[0] == files[2]);
    }
    std::vector<std::string> outputs;
    for (const char* input : {"plain.png", "interlaced.png", "rgba.tif"}) {
        const ProcessResult r = run_velink({"proof", path(input), path(std::string(input) + ".proof.png"), "--mask",
                                            path(std::string(input) + ".mask.png")});
        ASSERT_EQ(r.err, "");
        outputs.push_back(r.out + read_file(path(std::string(input) + ".proof.png")) +
                          read_file(path(std::string(input) + ".mask.png")));
    }
    EXPECT_TRUE(outputs[0] == outputs[1]);
    EXPECT_TRUE(outputs[0] == outputs[2]);
}

TEST_F(BandedInput, DamageAfterTheHeaderFailsBeforeAnythingIsWritten) {
    const std::string full = read_file(path("plain.png"));
    write_file(path("damaged.png"), full.substr(0, full.size() * 2 / 3));
    const std::string damaged = path("damaged.png");
    const std::string prefix = "오류: 이미지를 열 수 없습니다: PNG: malformed data: ";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"tiff", {"cmyk", damaged, path("keep.tif")}},
        {"jpeg", {"cmyk", damaged, path("keep.jpg")}},
        {"proof", {"proof", damaged, path("keep.png"), "--mask", path("keep-mask.png")}},
        // The input's fault is reported before the printer profile's.
        {"cmyk, missing profile", {"cmyk", damaged, path("keep.tif"), "--profile", path("none.icc")}},
        {"proof, missing profile", {"proof", damaged, path("keep.png"), "--profile", path("none.icc")}},
    };
    for (const char* name : {"keep.tif", "keep.jpg", "keep.png", "keep-mask.png"}) write_file(path(name), "before");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = run_velink(c.arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, prefix.size()), prefix) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        for (const char* name : {"keep.tif", "keep.jpg", "keep.png", "keep-mask.png"})
            EXPECT_EQ(read_file(path(name)), "before") << name;
    }
}

}  // namespace
}  // namespace velink::testing
