#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velink/src/Run.h"

namespace velink {
namespace {

TEST(Run, OneLineOnOneStreamWithTheStatus) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string out, err;
    } cases[] = {
        {{"check-profile", "/usr/share/color/icc/ghostscript/ps_cmyk.icc"}, 0, "ok channels=4\n", ""},
        {{}, 1, "", "오류: 명령이 없습니다 (cmyk | proof | check-profile)\n"},
        {{"proof", "in.png", "--threshold", "x"}, 1, "", "오류: threshold는 숫자\n"},
        // Line breaks inside an echoed argument stay on the one error line.
        {{"cmyk", "in.png", "out.tif", "two\nlines\r"}, 1, "", "오류: 알 수 없는 인자: two lines \n"},
        {{"cmyk\xFF", "in.png"}, 1, "", "오류: 인자가 올바른 UTF-8이 아닙니다\n"},
        // Refused before the command is even looked at.
        {{"check-profile", "/usr/share/color/icc/ghostscript/ps_cmyk.icc", "\xE2\x82"},
         1,
         "",
         "오류: 인자가 올바른 UTF-8이 아닙니다\n"},
    };
    for (const auto& c : cases) {
        const RunOutcome r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.stdout_line, c.out) << c.err;
        EXPECT_EQ(r.stderr_line, c.err);
    }
}

}  // namespace
}  // namespace velink
