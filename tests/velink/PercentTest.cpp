/*
 * Tests format_percent, which writes out/considered as a percentage with two decimals and rounds
 * halves up. Zero considered gives 0.00; 1/20000 is exactly 0.005 and rounds to 0.01, while
 * 1/20001 falls to 0.00; 2^36 of 2^36 covers counts beyond 32 bits.
 */
#include <gtest/gtest.h>

#include "velink/src/Percent.h"

namespace velink {
namespace {

TEST(FormatPercent, TwoDecimalsRoundedHalfUp) {
    const struct {
        std::uint64_t out, considered;
        const char* text;
    } cases[] = {
        {0, 0, "0.00"},
        {0, 5, "0.00"},
        {5, 5, "100.00"},
        {1, 3, "33.33"},
        {2, 3, "66.67"},
        {2469, 20000, "12.35"},
        {2468, 20000, "12.34"},
        {1, 20000, "0.01"},
        {1, 40000, "0.00"},
        {1, 20001, "0.00"},
        {39999, 40000, "100.00"},
        {1, 8, "12.50"},
        {68719476736ull, 68719476736ull, "100.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_percent(c.out, c.considered), c.text) << c.out << "/" << c.considered;
}

}  // namespace
}  // namespace velink
