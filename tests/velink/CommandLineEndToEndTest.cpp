// Runs the built velink binary: one line on the right stream, the right status.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/velink/VelinkProcess.h"

namespace velink::testing {
namespace {

// The full stderr line for a profile that reads fine but is not CMYK.
const std::string kNotCmyk = "오류: CMYK 프로필이 아닙니다 (인쇄소에서 받은 CMYK용 .icc 파일을 쓰세요)\n";

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override { dir_ = make_temp_dir("cli"); }
    void TearDown() override { remove_tree(dir_); }
    std::string dir_;
};

// Checks the shape of every failure: status 1, nothing on stdout, and exactly one stderr line made
// of the error prefix, the message and a newline. `what` labels whichever expectation fails.
void expect_failure(const ProcessResult& r, const std::string& message, const std::string& what) {
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(r.err, "오류: " + message + "\n") << what;
}

TEST_F(CommandLine, ParsingFailuresPrintOneErrorLine) {
    // Options are read before the command is judged. With an unknown command, a bad intent is
    // reported first, while a valid mixed-case intent lets the unknown command be reported. "-5"
    // is taken as the value of --quality and then rejected by its range.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{}, "명령이 없습니다 (cmyk | proof | check-profile)"},
        {{"proof"}, "입력 파일이 없습니다"},
        {{"cmyk", "in.png", "--dpi"}, "--dpi 다음에 값이 필요합니다"},
        {{"cmyk", "in.png", "--quality", "-5"}, "quality는 1~100"},
        {{"cmyk", "in.png", "a.tif", "b.tif"}, "알 수 없는 인자: b.tif"},
        {{"convert", "in.png", "--intent", "Absolute_Colorimetric"}, "알 수 없는 명령: convert"},
        {{"convert", "in.png", "--intent", "vivid"}, "intent는 perceptual | relative | saturation | absolute"},
        {{"cmyk", "in.png"}, "출력 파일이 없습니다"},
        {{"proof", "in.png", "--mask", "m.png"}, "출력 파일이 없습니다"},
    };
    for (const auto& c : cases) expect_failure(run_velink(c.arguments), c.message, c.message);
}

TEST_F(CommandLine, ArgumentThatIsNotUtf8EndsTheRunBeforeAnyWork) {
    // The output name holds a byte that is never valid in UTF-8. The run must fail without
    // creating that file, even though the input does not exist.
    const std::string output = dir_ + "/out\xFF.tif";
    const ProcessResult r = run_velink({"cmyk", "/nonexistent.png", output});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "");
    // Whatever the status, stderr still starts with the error prefix.
    EXPECT_EQ(r.err.rfind("오류: ", 0), 0u) << r.err;
    EXPECT_FALSE(file_exists(output));
    // Even before the command is looked at.
    EXPECT_NE(run_velink({"\xC0\xAF"}).status, 0);
}

TEST_F(CommandLine, CheckProfileReportsWhyAFileIsNotAPrinterProfile) {
    const std::string text_file = dir_ + "/notes.icc";
    // The text runs past 128 bytes, the ICC header size, so it reaches the signature check and
    // reports BadSignature. "tiny" is too short for that and reports Truncated instead.
    write_file(text_file, "this is not a colour profile, just some words long enough to pass any size check\n"
                          "this is not a colour profile, just some words long enough to pass any size check\n");
    const std::string short_file = dir_ + "/short.icc";
    write_file(short_file, "tiny");
    const std::string missing = dir_ + "/missing.icc";

    ProcessResult r = run_velink({"check-profile", missing});
    expect_failure(r, "프로필을 읽을 수 없습니다: No such file or directory", "missing");

    // A folder passed as a profile fails at reading, with the system's error text.
    r = run_velink({"check-profile", dir_});
    expect_failure(r, "프로필을 읽을 수 없습니다: Is a directory", "directory");

    r = run_velink({"check-profile", text_file});
    expect_failure(r, "ICC 프로필이 아닙니다: BadSignature", "text");

    r = run_velink({"check-profile", short_file});
    expect_failure(r, "ICC 프로필이 아닙니다: Truncated", "short");

    r = run_velink({"check-profile", "/usr/share/color/icc/colord/sRGB.icc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kNotCmyk);
}

TEST_F(CommandLine, CheckProfileIgnoresTheProfileOptionAndOneExtraArgument) {
    const std::string cmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
    // "extra" and a --profile naming a missing file are both ignored, and the checked file is the
    // positional one.
    ProcessResult r = run_velink({"check-profile", cmyk, "extra", "--profile", "/nonexistent.icc"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok channels=4\n");
    EXPECT_EQ(r.err, "");
    // Naming a CMYK profile with --profile does not replace the checked file, which is still
    // refused as not CMYK.
    r = run_velink({"check-profile", "/usr/share/color/icc/colord/sRGB.icc", "--profile", cmyk});
    EXPECT_EQ(r.err, kNotCmyk);
}

// Every profile Debian installs: the CMYK ones pass, the others get the CMYK
// message. The colour space and class are read straight from the header.
TEST_F(CommandLine, CheckProfileOverTheSystemProfiles) {
    int cmyk_seen = 0, other_seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/color/icc")) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (ext != ".icc" && ext != ".icm") continue;
        const std::string bytes = read_file(entry.path().string());
        // Only real ICC files are tested: at least 132 bytes, which is the 128-byte header plus
        // the tag count, with "acsp" at offset 36. Other files are skipped.
        if (bytes.size() < 132 || bytes.compare(36, 4, "acsp") != 0) continue;
        // The colour space signature sits at header offset 16. "CMYK" and "4CLR" both mean four
        // channels.
        const std::string space = bytes.substr(16, 4);
        const ProcessResult r = run_velink({"check-profile", entry.path().string()});
        if (space == "CMYK" || space == "4CLR") {
            ++cmyk_seen;
            EXPECT_EQ(r.status, 0) << entry.path() << r.err;
            EXPECT_EQ(r.out, "ok channels=4\n") << entry.path();
            EXPECT_EQ(r.err, "") << entry.path();
        } else {
            ++other_seen;
            EXPECT_EQ(r.status, 1) << entry.path();
            EXPECT_EQ(r.out, "") << entry.path();
            // colord's named-colour lists carry tags the reader refuses.
            if (bytes.compare(12, 4, "nmcl") == 0 && r.err.rfind("오류: ICC 프로필이 아닙니다: ", 0) == 0) continue;
            EXPECT_EQ(r.err, kNotCmyk) << entry.path();
        }
    }
    // The counts make sure the directory walk actually found profiles of both kinds.
    EXPECT_GE(cmyk_seen, 2);  // ghostscript's default_cmyk.icc and ps_cmyk.icc at least
    EXPECT_GT(other_seen, 10);
}

}  // namespace
}  // namespace velink::testing
