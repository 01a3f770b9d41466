// The tracer's pieces on tiny fixtures: speck removal on a one-bit picture
// and the numbers written into path data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tracer/src/CurveFitting.h"
#include "tracer/src/SpeckleFilter.h"

namespace vtracer {
namespace {

// Rows of '#' (filled) and '.' (empty).
BitMask maskOf(const std::vector<std::string>& rows) {
    // The first row's length sets the width, so all rows must be that long; cells are pushed row
    // by row, matching the y * width + x index that rowsOf reads.
    BitMask mask{int(rows[0].size()), int(rows.size()), {}};
    for (const auto& row : rows)
        for (char c : row) mask.filled.push_back(c == '#');
    return mask;
}

std::vector<std::string> rowsOf(const BitMask& mask) {
    std::vector<std::string> rows;
    for (int y = 0; y < mask.height; ++y) {
        std::string row;
        for (int x = 0; x < mask.width; ++x) row += mask.filled[size_t(y) * mask.width + x] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

struct SpeckCase {
    const char* name;
    int speckle;
    std::vector<std::string> before, after;
};

// By these expectations, a 2 x 2 block goes at speckle 4 while an eight-pixel line stays. Filled
// pixels touching at corners form one piece, holes touching at corners stay separate, and a piece
// four wide but two high stays at speckle 3.
TEST(RemoveSpecks, JudgesPiecesByTheirExtentWithTheirOwnConnectivity) {
    const SpeckCase cases[] = {
        {"a speck goes, a one-pixel line stays",
         4,
         {"........", ".##.....", ".##.....", "........", "########"},
         {"........", "........", "........", "........", "########"}},
        {"pixels touching at corners are one piece",
         4,
         {"#.......", ".#......", "..#.....", "...#....", "....#..."},
         {"#.......", ".#......", "..#.....", "...#....", "....#..."}},
        {"holes touching only at a corner are two small holes",
         4,
         {"#########", "#..######", "#..######", "###..####", "###..####", "#########"},
         {"#########", "#########", "#########", "#########", "#########", "#########"}},
        {"a gap open to the border is background",
         4,
         {"..######", "..######", "########", "########"},
         {"..######", "..######", "########", "########"}},
        {"a piece large on one side only stays whole",
         3,
         {"........", "..#.....", "..####..", "........"},
         {"........", "..#.....", "..####..", "........"}},
    };
    // All cases run even after a failure, and the case name is printed with a mismatch.
    for (const auto& c : cases) {
        BitMask mask = maskOf(c.before);
        removeSpecks(mask, c.speckle);
        EXPECT_EQ(rowsOf(mask), c.after) << c.name;
    }
}

TEST(AppendOutline, WritesCoordinatesToTheHundredthWithoutTrailingZeros) {
    std::string d;
    const std::vector<Vertex> polygon = {{{1.05, 2.5}}, {{3, 0.004}}, {{4.999, 20.1}}, {{0.07, 120.0}}};
    // With 1, 0, 0 the points keep their size and place, so only rounding shows: 0.004 becomes 0,
    // 4.999 becomes 5 and 120.0 becomes 120.
    appendOutline(d, polygon, CurveMode::polygon, 1, 0, 0);
    EXPECT_EQ(d, "M1.05 2.5 L3 0 L5 20.1 L0.07 120Z");
    d.clear();
    // Scaled cells and the layer's offset in the picture.
    appendOutline(d, {{{0, 0}}, {{3, 0}}, {{3, 1}}}, CurveMode::polygon, 2, 10, 7);
    // The expected text divides each point by 2 and then adds the offset: (3, 1) becomes (10 +
    // 1.5, 7 + 0.5).
    EXPECT_EQ(d, "M10 7 L11.5 7 L11.5 7.5Z");
}

}  // namespace
}  // namespace vtracer
