/*
 * Checks parse_args on argument vectors: the exact Korean Failure message for bad input, and the
 * Args values otherwise. failure_of turns a thrown Failure into its message, or "(parsed)" when
 * nothing is thrown, so a case that parses by mistake shows as a mismatch. The error cases fix the
 * order of checks: a missing command, a missing input, then option problems and extra arguments,
 * and an unknown command last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velink/src/Args.h"
#include "velink/src/Failure.h"

namespace velink {
namespace {

using cms::RenderingIntent;

// Only Failure is caught; any other exception escapes and fails the test.
std::string failure_of(const std::vector<std::string>& arguments) {
    try {
        parse_args(arguments);
    } catch (const Failure& f) {
        return f.what();
    }
    return "(parsed)";
}

struct ErrorCase {
    std::vector<std::string> arguments;
    std::string message;
};

TEST(ParseArgs, ReportsTheFirstProblemInArgumentOrder) {
    // "bogus" alone reports the missing input rather than the unknown command. An empty threshold
    // is not a number, a numeric intent is refused, and quality 256 is outside 1 to 100.
    const ErrorCase cases[] = {
        {{}, "명령이 없습니다 (cmyk | proof | check-profile)"},
        {{"cmyk"}, "입력 파일이 없습니다"},
        {{"bogus"}, "입력 파일이 없습니다"},
        {{"cmyk", "in.png", "--dpi"}, "--dpi 다음에 값이 필요합니다"},
        {{"proof", "in.png", "out.png", "--mask"}, "--mask 다음에 값이 필요합니다"},
        {{"cmyk", "in.png", "--dpi", "300", "--profile"}, "--profile 다음에 값이 필요합니다"},
        {{"cmyk", "in.png", "--dpi", "abc"}, "dpi는 숫자"},
        {{"proof", "in.png", "--threshold", ""}, "threshold는 숫자"},
        {{"cmyk", "in.png", "--quality", "256"}, "quality는 1~100"},
        {{"cmyk", "in.png", "--intent", "4"}, "intent는 perceptual | relative | saturation | absolute"},
        {{"cmyk", "in.png", "--intent", ""}, "intent는 perceptual | relative | saturation | absolute"},
        // The first bad value wins, wherever later problems are.
        {{"cmyk", "in.png", "--quality", "x", "--dpi", "y"}, "quality는 1~100"},
        {{"cmyk", "in.png", "out.tif", "extra"}, "알 수 없는 인자: extra"},
        {{"cmyk", "in.png", "out.tif", "--wat"}, "알 수 없는 인자: --wat"},
        {{"bogus", "in.png"}, "알 수 없는 명령: bogus"},
        {{"CMYK", "in.png", "out.tif"}, "알 수 없는 명령: CMYK"},
        {{"", "in.png"}, "알 수 없는 명령: "},
        // Problems with the options come before an unknown command.
        {{"bogus", "in.png", "--intent", "x"}, "intent는 perceptual | relative | saturation | absolute"},
        {{"bogus", "in.png", "a", "b"}, "알 수 없는 인자: b"},
        {{"bogus", "in.png", "--dpi"}, "--dpi 다음에 값이 필요합니다"},
    };
    // Brackets make empty arguments visible in a failure, e.g. ["", "in.png"] prints "[][in.png]".
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.arguments) joined += "[" + a + "]";
        EXPECT_EQ(failure_of(c.arguments), c.message) << joined;
    }
}

TEST(ParseArgs, DefaultsWhenOnlyCommandAndInputAreGiven) {
    // With only a command and an input, the optional paths and dpi stay empty, intent is relative
    // colorimetric, threshold is 4, and quality is 95.
    const Args args = parse_args({"cmyk", "in.png"});
    EXPECT_EQ(args.command, Command::Cmyk);
    EXPECT_EQ(args.input, "in.png");
    EXPECT_FALSE(args.output);
    EXPECT_FALSE(args.profile);
    EXPECT_FALSE(args.mask);
    EXPECT_FALSE(args.dpi);
    EXPECT_EQ(args.intent, RenderingIntent::RelativeColorimetric);
    EXPECT_EQ(args.threshold, 4.0f);
    EXPECT_EQ(args.quality, 95);
}

TEST(ParseArgs, OptionsAndOutputInAnyOrder) {
    // The output sits between options, the intent value "Perceptual" is accepted with a capital
    // letter, "+7" parses as quality 7, and dpi keeps its fraction, 299.6.
    const Args args = parse_args({"proof", "in.png", "--threshold", "2.5", "--mask", "m.png", "out.png", "--intent",
                                  "Perceptual", "--profile", "p.icc", "--quality", "+7", "--dpi", "299.6"});
    EXPECT_EQ(args.command, Command::Proof);
    EXPECT_EQ(args.output, "out.png");
    EXPECT_EQ(args.mask, "m.png");
    EXPECT_EQ(args.profile, "p.icc");
    EXPECT_EQ(args.intent, RenderingIntent::Perceptual);
    EXPECT_EQ(args.threshold, 2.5f);
    EXPECT_EQ(args.quality, 7);
    EXPECT_EQ(args.dpi, 299.6f);
}

TEST(ParseArgs, OptionValueIsTakenVerbatimEvenWhenItLooksLikeAnOption) {
    // The word after --mask is its value even when it looks like an option, so --dpi is never seen
    // and out.png is still the output.
    const Args args = parse_args({"proof", "in.png", "--mask", "--dpi", "out.png"});
    EXPECT_EQ(args.mask, "--dpi");
    EXPECT_EQ(args.output, "out.png");
    EXPECT_FALSE(args.dpi);
}

TEST(ParseArgs, RepeatedOptionOverridesAndUnknownDoubleHyphenWordIsTheOutput) {
    // The second --quality wins. "--Dpi" matches no option, so it becomes the free output
    // argument.
    const Args args = parse_args({"cmyk", "in.png", "--quality", "10", "--Dpi", "--quality", "20"});
    EXPECT_EQ(args.quality, 20);
    EXPECT_EQ(args.output, "--Dpi");  // options match case-sensitively
}

TEST(ParseArgs, CheckProfileAcceptsOneExtraFreeArgument) {
    // check-profile accepts a third free word without complaint, whereas cmyk with a fourth free
    // word fails above.
    const Args args = parse_args({"check-profile", "p.icc", "ignored"});
    EXPECT_EQ(args.command, Command::CheckProfile);
    EXPECT_EQ(args.input, "p.icc");
}

}  // namespace
}  // namespace velink
