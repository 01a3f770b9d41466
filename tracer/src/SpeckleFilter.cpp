#include "tracer/src/SpeckleFilter.h"

#include <algorithm>
#include <vector>

#include "tracer/src/DisjointSets.h"

namespace vtracer {
namespace {

// A horizontal run of cells of one value in one row.
struct Run {
    int y, x0, x1;  // x1 inclusive
};

struct Extent {
    int minX, minY, maxX, maxY;
    bool touchesBorder;
};

// The runs of cells equal to `value`, row after row.
std::vector<Run> runsOf(const BitMask& mask, bool value, std::vector<size_t>& rowStart) {
    std::vector<Run> runs;
    rowStart.assign(size_t(mask.height) + 1, 0);
    for (int y = 0; y < mask.height; ++y) {
        rowStart[size_t(y)] = runs.size();
        const unsigned char* row = &mask.filled[size_t(y) * mask.width];
        for (int x = 0; x < mask.width;) {
            if ((row[x] != 0) != value) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < mask.width && (row[x] != 0) == value) ++x;
            runs.push_back({y, start, x - 1});
        }
    }
    rowStart[size_t(mask.height)] = runs.size();
    return runs;
}

// Flips every piece of cells equal to `value` that fits in less than
// `speckle` x `speckle`. Filled pieces join diagonally, as the tracer joins
// them; holes only through sides. Holes that touch the border are background.
// Pieces are found from runs, not cells: a flat picture has few of them.
void flipSmallPieces(BitMask& mask, bool value, bool diagonal, int speckle) {
    std::vector<size_t> rowStart;
    const std::vector<Run> runs = runsOf(mask, value, rowStart);
    DisjointSets pieces(runs.size());
    const int reach = diagonal ? 1 : 0;
    for (int y = 1; y < mask.height; ++y) {
        size_t above = rowStart[size_t(y - 1)];
        const size_t aboveEnd = rowStart[size_t(y)];
        for (size_t r = rowStart[size_t(y)]; r < rowStart[size_t(y) + 1]; ++r) {
            while (above < aboveEnd && runs[above].x1 + reach < runs[r].x0) ++above;
            for (size_t a = above; a < aboveEnd && runs[a].x0 - reach <= runs[r].x1; ++a)
                pieces.join(uint32_t(a), uint32_t(r));
        }
    }
    std::vector<Extent> extent(runs.size(), Extent{mask.width, mask.height, -1, -1, false});
    for (size_t r = 0; r < runs.size(); ++r) {
        Extent& e = extent[pieces.find(uint32_t(r))];
        e.minX = std::min(e.minX, runs[r].x0);
        e.maxX = std::max(e.maxX, runs[r].x1);
        e.minY = std::min(e.minY, runs[r].y);
        e.maxY = std::max(e.maxY, runs[r].y);
        e.touchesBorder = e.touchesBorder || runs[r].x0 == 0 || runs[r].x1 == mask.width - 1 || runs[r].y == 0 ||
                          runs[r].y == mask.height - 1;
    }
    for (size_t r = 0; r < runs.size(); ++r) {
        const Extent& e = extent[pieces.find(uint32_t(r))];
        const bool small = e.maxX - e.minX + 1 < speckle && e.maxY - e.minY + 1 < speckle;
        if (small && (value || !e.touchesBorder))
            std::fill_n(&mask.filled[size_t(runs[r].y) * mask.width + runs[r].x0], runs[r].x1 - runs[r].x0 + 1,
                        static_cast<unsigned char>(!value));
    }
}

}  // namespace

void removeSpecks(BitMask& mask, int speckle) {
    if (speckle <= 1) return;
    flipSmallPieces(mask, true, true, speckle);
    flipSmallPieces(mask, false, false, speckle);
}

}  // namespace vtracer
