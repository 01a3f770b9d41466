/*
 * Checks LineSplitter, which turns a stream of byte chunks into whole UTF-8 lines handed to a
 * callback. Each case feeds a list of reads through split(), which collects the callback's lines
 * and calls finish() at the end so that a last line with no separator is still delivered. The
 * parameterised tables cover separators, lines spanning read boundaries and malformed bytes.
 * Separate tests try every two-point split of a Korean line, compare byte-by-byte feeding with a
 * single read, and check the per-line byte limit.
 */
#include "Velmora/BundledTools/LineSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmora;

namespace {

// Feeds the reads in order, then calls finish(). The callback appends to `lines`, so the result
// keeps the order in which the splitter delivered them.
std::vector<QString> split(const std::vector<std::string>& reads) {
    std::vector<QString> lines;
    LineSplitter splitter([&](const QString& line) { lines.push_back(line); });
    for (const std::string& r : reads) splitter.feed(r.data(), r.size());
    splitter.finish();
    return lines;
}

// Builds the expected lines from UTF-8 literals, because the Korean and separator test strings are
// written as UTF-8 bytes in the source.
std::vector<QString> qlines(std::initializer_list<const char*> utf8) {
    std::vector<QString> out;
    for (const char* s : utf8) out.push_back(QString::fromUtf8(s));
    return out;
}

// One table row: `what` is printed on failure, `reads` are the chunks fed in order, and `lines` is
// the expected callback output.
struct Case {
    const char* what;
    std::vector<std::string> reads;
    std::vector<QString> lines;
};

class LineSplitterCases : public ::testing::TestWithParam<Case> {};

TEST_P(LineSplitterCases, DeliversTheExpectedLines) {
    EXPECT_EQ(split(GetParam().reads), GetParam().lines) << GetParam().what;
}

// CR LF counts as a single break, while LF, CR, VT, FF, NEL (C2 85), LS (E2 80 A8) and PS (E2 80
// A9) each end a line. Empty lines are never delivered, but a line holding only spaces is.
INSTANTIATE_TEST_SUITE_P(
    Separators, LineSplitterCases,
    ::testing::Values(Case{"CR LF counts once, empty lines dropped", {"a\r\nb\n\nc"}, qlines({"a", "b", "c"})},
                      Case{"VT, FF and lone CR", {"a\vb\fc\rd\n"}, qlines({"a", "b", "c", "d"})},
                      Case{"NEL, LS and PS",
                           {"a\xC2\x85"
                            "b\xE2\x80\xA8"
                            "c\xE2\x80\xA9"
                            "d"},
                           qlines({"a", "b", "c", "d"})},
                      Case{"whitespace-only line is kept", {" \n"}, qlines({" "})}, Case{"nothing at all", {}, {}},
                      Case{"only separators", {"\n\r\n\f"}, {}}));

// Reads cut inside a Hangul character, between CR and LF, or inside a three-byte separator must
// give the same lines as one read, so the splitter carries partial state from one feed() to the
// next. Empty reads do nothing: "a" and "b\n" join into "ab".
INSTANTIATE_TEST_SUITE_P(
    AcrossReads, LineSplitterCases,
    ::testing::Values(
        Case{"line cut in two", {"오류: 입력", " 파일이 없습니다\n"}, qlines({"오류: 입력 파일이 없습니다"})},
        Case{"CR LF cut between CR and LF", {"a\r", "\nb"}, qlines({"a", "b"})},
        Case{"separator U+2028 cut inside",
             {"a\xE2", "\x80",
              "\xA8"
              "b"},
             qlines({"a", "b"})},
        Case{"last line without separator arrives at the end", {"12.5%\n", "45"}, qlines({"12.5%", "45"})},
        Case{"empty reads change nothing", {"", "a", "", "b\n", ""}, qlines({"ab"})}));

// Malformed UTF-8 loses only the offending bytes and the rest of the line survives. This covers a
// stray FF, a lone continuation byte, the overlong C0 AF, the encoded surrogate ED A0 80, a code
// point above U+10FFFF, and incomplete sequences cut off by ASCII or by the end of the stream.
INSTANTIATE_TEST_SUITE_P(
    InvalidBytes, LineSplitterCases,
    ::testing::Values(Case{"a stray byte is dropped, not the line",
                           {"ab\xFF"
                            "cd\n"},
                           qlines({"abcd"})},
                      Case{"a lone continuation byte", {"\x80ok\n"}, qlines({"ok"})},
                      Case{"overlong encoding", {"x\xC0\xAFy\n"}, qlines({"xy"})},
                      Case{"encoded surrogate", {"x\xED\xA0\x80y\n"}, qlines({"xy"})},
                      Case{"above U+10FFFF", {"x\xF4\x90\x80\x80y\n"}, qlines({"xy"})},
                      Case{
                          "truncated sequence followed by ASCII keeps the ASCII", {"x\xEC\x98", "y\n"}, qlines({"xy"})},
                      Case{"sequence cut off by the end of the stream", {"ok\xEC\x98"}, qlines({"ok"})}));

// Whatever the read boundaries, a Korean error line arrives whole.
TEST(LineSplitter, EverySplitPointOfAKoreanLineGivesTheSameLine) {
    // Three-byte Hangul plus a CR LF means that some split points fall inside characters and one
    // falls between CR and LF.
    const std::string text = "오류: CMYK 프로필이 아닙니다\r\n다음 줄";
    // Every pair a <= b gives three reads, any of which may be empty; for n bytes that is
    // (n+1)(n+2)/2 runs.
    for (std::size_t a = 0; a <= text.size(); ++a) {
        for (std::size_t b = a; b <= text.size(); ++b) {
            const auto lines = split({text.substr(0, a), text.substr(a, b - a), text.substr(b)});
            // ASSERT stops the sweep at the first mismatch and reports both offsets.
            ASSERT_EQ(lines, qlines({"오류: CMYK 프로필이 아닙니다", "다음 줄"})) << "split at " << a << " and " << b;
        }
    }
}

TEST(LineSplitter, ByteByByteFeedingMatchesOneRead) {
    // Mixes LS, NEL, Hangul and a stray FF, so that one-byte feeds pass through every multi-byte
    // state. The one-read result is the reference here, not a literal.
    const std::string text = "a\xE2\x80\xA8가나\xC2\x85\xFF다\n";
    std::vector<std::string> bytes;
    for (char c : text) bytes.emplace_back(1, c);
    EXPECT_EQ(split(bytes), split({text}));
}

// A child that never ends its line (or floods one) costs at most the limit:
// the line is cut there and the rest of it up to its separator is dropped.
TEST(LineSplitter, LongLinesAreCutAtTheLimit) {
    // The limit counts UTF-8 bytes, so the expected lines below are built as bytes and converted
    // only afterwards.
    const std::size_t limit = LineSplitter::maxLineBytes;
    const std::string korean = "가";  // three bytes
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        std::vector<std::string> lines;  // as UTF-8 bytes
    };
    // With limit-2 x's followed by the three-byte 가, the character would end one byte past the
    // limit, so it is dropped whole rather than split, and the z after it goes too. The two flood
    // cases, 20 reads of 10000 bytes and 200 reads of 65536 NULs, each still give one line of
    // exactly limit bytes.
    const Case cases[] = {
        {"exactly the limit is kept whole", {std::string(limit, 'x') + "\nnext"}, {std::string(limit, 'x'), "next"}},
        {"one byte more is cut, the next line whole",
         {std::string(limit + 1, 'x') + "\nnext\n"},
         {std::string(limit, 'x'), "next"}},
        {"cut across many reads", std::vector<std::string>(20, std::string(10000, 'y')), {std::string(limit, 'y')}},
        {"a character that does not fit is left out whole",
         {std::string(limit - 2, 'x') + korean + "z\n"},
         {std::string(limit - 2, 'x')}},
        {"NUL bytes without a line end",
         std::vector<std::string>(200, std::string(65536, '\0')),
         {std::string(limit, '\0')}},
    };
    for (const Case& c : cases) {
        std::vector<QString> expected;
        for (const std::string& line : c.lines)
            expected.push_back(QString::fromUtf8(line.data(), qsizetype(line.size())));
        const std::vector<QString> lines = split(c.reads);
        ASSERT_EQ(lines.size(), expected.size()) << c.what;
        // Compared one by one, so that a failure names the case and the line index instead of
        // printing two huge vectors.
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i] == expected[i]) << c.what << ", line " << i;
    }
}

}  // namespace
