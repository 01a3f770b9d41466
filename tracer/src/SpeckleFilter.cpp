#include "tracer/src/SpeckleFilter.h"

#include <algorithm>
#include <vector>

namespace vtracer {
namespace {

// Flips every piece of cells equal to `value` that fits in less than
// `speckle` x `speckle`. Filled pieces join diagonally, as the tracer joins
// them; holes only through sides. Holes that touch the border are background.
void flipSmallPieces(BitMask& mask, unsigned char value, bool diagonal, int speckle) {
    const int w = mask.width, h = mask.height;
    std::vector<char> seen(mask.filled.size(), 0);
    std::vector<size_t> piece, stack;
    for (size_t start = 0; start < mask.filled.size(); ++start) {
        if (seen[start] || (mask.filled[start] != 0) != (value != 0)) continue;
        piece.clear();
        stack.assign(1, start);
        seen[start] = 1;
        int minX = w, minY = h, maxX = -1, maxY = -1;
        bool touchesBorder = false;
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            const int x = int(i % size_t(w)), y = int(i / size_t(w));
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            // A piece known to be large is walked to its end but not kept.
            if (maxX - minX + 1 < speckle && maxY - minY + 1 < speckle) piece.push_back(i);
            touchesBorder = touchesBorder || x == 0 || y == 0 || x == w - 1 || y == h - 1;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (!diagonal && dx != 0 && dy != 0)) continue;
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const size_t j = size_t(ny) * w + nx;
                    if (!seen[j] && (mask.filled[j] != 0) == (value != 0)) {
                        seen[j] = 1;
                        stack.push_back(j);
                    }
                }
            }
        }
        const bool small = maxX - minX + 1 < speckle && maxY - minY + 1 < speckle;
        if (small && (value || !touchesBorder))
            for (size_t i : piece) mask.filled[i] = !value;
    }
}

}  // namespace

void removeSpecks(BitMask& mask, int speckle) {
    if (speckle <= 1) return;
    flipSmallPieces(mask, 1, true, speckle);
    flipSmallPieces(mask, 0, false, speckle);
}

}  // namespace vtracer
