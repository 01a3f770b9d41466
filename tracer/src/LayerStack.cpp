#include "tracer/src/LayerStack.h"

#include <algorithm>
#include <numeric>

namespace vtracer {
namespace {

// Two pixels reach any pixel of the 3 x 3 block around a pixel of the region.
constexpr int kUnderlap = 2;

// Flags per cell of a layer's box, kept in one byte to touch little memory.
enum : unsigned char { kOwn = 1, kOutside = 2, kNearInRow = 4, kNear = 8 };

// Flags the cells that can be reached from the box's border without crossing
// an own cell (4-connected); the other cells that are not own are holes.
void floodOutside(std::vector<unsigned char>& cells, int w, int h) {
    std::vector<std::pair<int, int>> stack;
    auto reach = [&](int x, int y) {
        unsigned char& c = cells[size_t(y) * w + x];
        if (!(c & (kOwn | kOutside))) {
            c |= kOutside;
            stack.emplace_back(x, y);
        }
    };
    for (int x = 0; x < w; ++x) {
        reach(x, 0);
        reach(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        reach(0, y);
        reach(w - 1, y);
    }
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        if (x > 0) reach(x - 1, y);
        if (x + 1 < w) reach(x + 1, y);
        if (y > 0) reach(x, y - 1);
        if (y + 1 < h) reach(x, y + 1);
    }
}

// Flags the cells within `radius` (chessboard distance) of an own cell: along
// each row by runs of own cells, then down the columns a whole row at a time.
void flagNear(std::vector<unsigned char>& cells, int w, int h, int radius) {
    static_assert(kNear == kNearInRow << 1);
    for (int y = 0; y < h; ++y) {
        unsigned char* row = &cells[size_t(y) * w];
        for (int x = 0; x < w;) {
            if (!(row[x] & kOwn)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && (row[x] & kOwn)) ++x;
            for (int nx = std::max(0, start - radius); nx <= std::min(w - 1, x - 1 + radius); ++nx)
                row[nx] |= kNearInRow;
        }
    }
    for (int y = 0; y < h; ++y) {
        unsigned char* row = &cells[size_t(y) * w];
        for (int sy = std::max(0, y - radius); sy <= std::min(h - 1, y + radius); ++sy) {
            const unsigned char* source = &cells[size_t(sy) * w];
            for (int x = 0; x < w; ++x) row[x] |= static_cast<unsigned char>((source[x] & kNearInRow) << 1);
        }
    }
}

// Margin cells cut off from the region and what it encloses (8-connected,
// through margin) lie beyond a layer painted earlier, whose own margin already
// reaches under them: kept, each such piece would be a path of its own for
// nothing. `cells` holds kMaskOwn, kMaskMargin or 0 and ends with 1 or 0.
enum : unsigned char { kMaskOwn = 1, kMaskMargin = 2 };
void dropDetachedMargin(std::vector<unsigned char>& cells, int w, int h) {
    std::vector<std::pair<int, int>> stack;
    auto touchesOwn = [&](int x, int y) {
        for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
            for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx)
                if (cells[size_t(ny) * w + nx] == kMaskOwn) return true;
        return false;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (cells[size_t(y) * w + x] == kMaskMargin && touchesOwn(x, y)) stack.emplace_back(x, y);
    for (auto [x, y] : stack) cells[size_t(y) * w + x] = kMaskOwn;
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
            for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                unsigned char& c = cells[size_t(ny) * w + nx];
                if (c == kMaskMargin) {
                    c = kMaskOwn;
                    stack.emplace_back(nx, ny);
                }
            }
    }
    for (unsigned char& c : cells) c = c == kMaskOwn;
}

}  // namespace

std::vector<int32_t> stackingOrder(const RegionMap& map) {
    std::vector<int32_t> order(map.regions.size());
    std::iota(order.begin(), order.end(), 0);
    auto boxArea = [&](int32_t i) {
        const Region& r = map.regions[size_t(i)];
        return (long long)(r.maxX - r.minX + 1) * (r.maxY - r.minY + 1);
    };
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const long long aa = boxArea(a), bb = boxArea(b);
        if (aa != bb) return aa > bb;
        return map.regions[size_t(a)].pixelCount > map.regions[size_t(b)].pixelCount;
    });
    return order;
}

Layer stackedLayer(const RegionMap& map, const RgbaImage& image, const std::vector<int32_t>& rank, int32_t index) {
    const Region& r = map.regions[size_t(index)];
    const int x0 = std::max(0, r.minX - kUnderlap), y0 = std::max(0, r.minY - kUnderlap);
    const int x1 = std::min(map.width - 1, r.maxX + kUnderlap), y1 = std::min(map.height - 1, r.maxY + kUnderlap);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::vector<unsigned char> cells(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (map.labels[size_t(y + y0) * map.width + x + x0] == index) cells[size_t(y) * w + x] = kOwn;
    floodOutside(cells, w, h);
    flagNear(cells, w, h, kUnderlap);
    // The flags turn into the mask in place: one picture-sized buffer less.
    bool cutOff = false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char& c = cells[size_t(y) * w + x];
            if (c & kOwn) {
                c = kMaskOwn;
                continue;
            }
            const int32_t label = map.labels[size_t(y + y0) * map.width + x + x0];
            // Only under what is painted later: the layers below are already down.
            const bool later = label >= 0 && rank[size_t(label)] > rank[size_t(index)];
            const bool hole = !(c & kOutside) && image.at(x + x0, y + y0)[3] >= kOpaqueAlpha;
            // An earlier layer or a clear pixel near the region may cut a piece
            // of the margin off; what the region encloses stays with it.
            cutOff |= !later && (c & kNear);
            c = !later ? 0 : (c & kNear) ? kMaskMargin : hole ? kMaskOwn : 0;
        }
    }
    if (cutOff)
        dropDetachedMargin(cells, w, h);
    else
        std::replace(cells.begin(), cells.end(), static_cast<unsigned char>(kMaskMargin),
                     static_cast<unsigned char>(kMaskOwn));
    Layer layer{{w, h, std::move(cells)}, x0, y0};
    return layer;
}

}  // namespace vtracer
