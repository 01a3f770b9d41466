/*
 * Pins down the text parsers for option values. Floats are accepted in the usual decimal spellings
 * plus infinity and NaN. Quality numbers run from 0 to 255 with an optional plus sign. Rendering
 * intents are taken by number or by name. Each table also lists near-misses that must be refused,
 * so a looser parser fails here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "velink/src/Values.h"

namespace velink {
namespace {

using cms::RenderingIntent;

TEST(ParseFloat, AcceptsTheUsualDecimalSpellings) {
    const float inf = std::numeric_limits<float>::infinity();
    // Out-of-range magnitudes saturate: 1e40 exceeds float's maximum of about 3.4e38 and reads as
    // infinity, while 1e-50 underflows to 0.
    const struct {
        const char* text;
        float value;
    } cases[] = {
        {"300", 300.0f}, {"-1.5", -1.5f},   {"+2", 2.0f},    {".5", 0.5f},    {"5.", 5.0f},      {"1e3", 1000.0f},
        {"1E-2", 0.01f}, {"2.5e+1", 25.0f}, {"0", 0.0f},     {"-0", -0.0f},   {"inf", inf},      {"-Infinity", -inf},
        {"INF", inf},    {"1e40", inf},     {"-1e40", -inf}, {"1e-50", 0.0f}, {"299.6", 299.6f}, {"007", 7.0f},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_float(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.value) << c.text;
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is compared on its own for the
        // "-0" case.
        EXPECT_EQ(std::signbit(*parsed), std::signbit(c.value)) << c.text;
    }
    // NaN never equals itself, so these are checked with isnan rather than through the table.
    // Signed spellings are accepted too.
    for (const char* nan : {"nan", "NaN", "-nan", "+NAN"}) {
        const auto parsed = parse_float(nan);
        ASSERT_TRUE(parsed) << nan;
        EXPECT_TRUE(std::isnan(*parsed)) << nan;
    }
}

TEST(ParseFloat, RejectsAnythingElse) {
    // Leading or trailing spaces, hex, units, digit separators, doubled signs and NaN payloads are
    // all refused. The brackets make a blank or empty input visible in the message.
    for (const char* text : {"", "abc", "1.2.3", "e5", ".", "1e", "1e+", "0x10", " 1", "1 ", "nan(1)", "+-1", "1,5",
                             "+", "-", "infin", "300dpi", "--1", "1_000"}) {
        EXPECT_FALSE(parse_float(text)) << "[" << text << "]";
    }
}

TEST(ParseQuality, UnsignedByteWithOptionalPlus) {
    // Leading zeros are allowed at any length. A minus sign, even on zero, and any value above 255
    // are refused. The 20-digit case must be refused rather than read as some smaller number.
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"0", 0},
        {"95", 95},
        {"+7", 7},
        {"255", 255},
        {"007", 7},
        {"0000000000001", 1},
        {"256", {}},
        {"-1", {}},
        {"-0", {}},
        {"+", {}},
        {"-", {}},
        {"", {}},
        {"12a", {}},
        {"1000", {}},
        {"++1", {}},
        {" 1", {}},
        {"99999999999999999999", {}},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_quality(c.text);
        if (c.value) {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(*parsed, *c.value) << c.text;
        } else {
            EXPECT_FALSE(parsed) << "[" << c.text << "]";
        }
    }
}

TEST(ParseIntent, NormalisesCaseAndPunctuation) {
    // Names match regardless of case, spaces, hyphens and underscores, even at the ends, as in "
    // -3- ". Digits are accepted only from 0 to 3. Short forms count only where listed, so
    // "relative" is accepted and "rel" is not.
    const struct {
        const char* text;
        std::optional<RenderingIntent> intent;
    } cases[] = {
        {"0", RenderingIntent::Perceptual},
        {"1", RenderingIntent::RelativeColorimetric},
        {"2", RenderingIntent::Saturation},
        {"3", RenderingIntent::AbsoluteColorimetric},
        {"perceptual", RenderingIntent::Perceptual},
        {"PERCEPTUAL", RenderingIntent::Perceptual},
        {"relative", RenderingIntent::RelativeColorimetric},
        {"Relative-Colorimetric", RenderingIntent::RelativeColorimetric},
        {"colorimetric", RenderingIntent::RelativeColorimetric},
        {"saturation", RenderingIntent::Saturation},
        {"absolute", RenderingIntent::AbsoluteColorimetric},
        {"ABSOLUTE_COLORIMETRIC", RenderingIntent::AbsoluteColorimetric},
        {"absolute colorimetric", RenderingIntent::AbsoluteColorimetric},
        {" -3- ", RenderingIntent::AbsoluteColorimetric},
        {"4", {}},
        {"", {}},
        {"--", {}},
        {"rel", {}},
        {"10", {}},
        {"perceptual1", {}},
        {"absolutecolourimetric", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_intent(c.text), c.intent) << "[" << c.text << "]";
}

}  // namespace
}  // namespace velink
