/*
 * Checks parseArguments, which turns the tracer's command-line words into an options object or
 * returns nothing and fills an error message. One test passes a full set of valid flags and reads
 * every field back. The other feeds malformed lines and expects both an empty result and a
 * non-empty message.
 */
#include <gtest/gtest.h>

#include "tracer/src/TraceOptions.h"

using vtracer::parseArguments;

TEST(TraceOptions, ReadsTheApplicationsCommandLine) {
    std::string error;
    const auto o = parseArguments({"-i", "in.png", "-o", "out.svg", "--mode", "spline", "--colormode", "bw",
                                   "--color_precision", "7", "--filter_speckle", "2", "--gradient_step", "10"},
                                  error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->input, "in.png");
    EXPECT_EQ(o->output, "out.svg");
    EXPECT_EQ(o->mode, vtracer::CurveMode::spline);
    EXPECT_EQ(o->colorMode, vtracer::ColorMode::bw);
    EXPECT_EQ(o->colorPrecision, 7);
    EXPECT_EQ(o->filterSpeckle, 2);
    EXPECT_EQ(o->gradientStep, 10);
}

TEST(TraceOptions, RefusesBadCommandLines) {
    // The cases cover no words, a missing -i or -o, -o with no value, unknown mode and colour-mode
    // names, precisions 0 and 9 (7 passes above), a negative speckle size, a number followed by
    // text, and an unknown hierarchy name.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-i", "in.png"},
        {"-o", "out.svg"},
        {"-i", "in.png", "-o"},
        {"-i", "in.png", "-o", "o.svg", "--mode", "curvy"},
        {"-i", "in.png", "-o", "o.svg", "--colormode", "sepia"},
        {"-i", "in.png", "-o", "o.svg", "--color_precision", "0"},
        {"-i", "in.png", "-o", "o.svg", "--color_precision", "9"},
        {"-i", "in.png", "-o", "o.svg", "--filter_speckle", "-1"},
        {"-i", "in.png", "-o", "o.svg", "--gradient_step", "12x"},
        {"-i", "in.png", "-o", "o.svg", "--hierarchical", "stacked"},
    };
    for (const auto& args : cases) {
        std::string error;
        EXPECT_FALSE(parseArguments(args, error)) << testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
}
