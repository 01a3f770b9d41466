// Outputs that would destroy the input or each other are refused before
// anything is written, and a write cut off by the file-size limit is
// reported on the one error line and leaves no file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/velink/PngFiles.h"
#include "tests/velink/VelinkProcess.h"

namespace velink::testing {
namespace {

// Expected error prefixes. The offending path follows exactly as it was typed, so the "spelled
// another way" case expects the unresolved path, dots and all.
const std::string kOutputIsInput = "오류: 출력 파일이 입력 파일과 같습니다: ";
const std::string kMaskIsOutput = "오류: 마스크 파일이 결과 파일과 같습니다: ";

// Every case must end with status 1, nothing on stdout, exactly one stderr line, the input bytes
// unchanged and no proof file created.
TEST(OutputSafety, AnOutputThatNamesTheInputOrTheOtherOutputIsRefused) {
    const std::string dir = make_temp_dir("same-file");
    const std::string in = dir + "/photo.png";
    write_png(in, uniform_png(8, 6, {200, 30, 40}));
    const std::string original = read_file(in);
    // A symbolic link and a hard link give two more names for the same file. Only a check on the
    // files themselves, not on the path strings, can refuse these cases.
    ASSERT_EQ(::symlink(in.c_str(), (dir + "/link.png").c_str()), 0);
    ASSERT_EQ(::link(in.c_str(), (dir + "/hard.png").c_str()), 0);
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {"cmyk onto its input", {"cmyk", in, in}, kOutputIsInput + in},
        {"through a symbolic link", {"cmyk", in, dir + "/link.png"}, kOutputIsInput + dir + "/link.png"},
        {"through a hard link", {"cmyk", in, dir + "/hard.png"}, kOutputIsInput + dir + "/hard.png"},
        {"spelled another way",
         {"cmyk", in, dir + "/./sub/../photo.png"},
         kOutputIsInput + dir + "/./sub/../photo.png"},
        {"proof onto its input", {"proof", in, in}, kOutputIsInput + in},
        {"mask onto the input", {"proof", in, dir + "/proof.png", "--mask", in}, kOutputIsInput + in},
        {"mask onto the proof",
         {"proof", in, dir + "/proof.png", "--mask", dir + "/./proof.png"},
         kMaskIsOutput + dir + "/./proof.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = run_velink(c.arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err + "\n");
        EXPECT_EQ(read_file(in), original);
        // proof.png is the real output in the mask cases. Its absence shows the refusal came
        // before anything was written.
        EXPECT_FALSE(file_exists(dir + "/proof.png"));
    }
    remove_tree(dir);
}

TEST(OutputSafety, TheFileSizeLimitIsAWriteErrorThatLeavesNoFile) {
    const std::string dir = make_temp_dir("fsize");
    const std::string in = dir + "/noise.png";
    std::vector<std::uint8_t> pixels(256 * 256 * 4);
    // Fills the 256 by 256 RGBA picture with varied sample values rather than a uniform one, so
    // the converted result is large and runs into the file-size limit.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 2654435761u >> 13);
    write_png(in, PngRecipe{.width = 256, .height = 256, .channels = 4, .samples = pixels, .icc = std::nullopt});
    // A new output, then one that exists already (and is truncated first).
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "existing output" : "new output");
        const std::string out = dir + "/out.tif";
        // On the second pass a file is already there. The run must remove it rather than leave a
        // truncated file behind.
        if (exists) write_file(out, "an older result");
        int status = 0;
        // ulimit -f 16 caps the size of files the shell and velink may write. The order "2>&1
        // >/dev/null" first points stderr at the captured pipe and then discards stdout. The echo
        // appends velink's exit status to the captured text.
        const std::string err = shell_output("ulimit -f 16; '" + velink_path() + "' cmyk '" + in + "' '" + out +
                                                 "' 2>&1 >/dev/null; echo \"status=$?\"",
                                             &status);
        // The text after the colon is the system's message for a write that passes the file-size
        // limit.
        EXPECT_EQ(err, "오류: 저장할 수 없습니다: File too large\nstatus=1\n");
        EXPECT_FALSE(file_exists(out));
    }
    remove_tree(dir);
}

}  // namespace
}  // namespace velink::testing
