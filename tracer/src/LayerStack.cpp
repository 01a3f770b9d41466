#include "tracer/src/LayerStack.h"

#include <algorithm>
#include <deque>
#include <numeric>

namespace vtracer {
namespace {

// Two pixels reach any pixel of the 3 x 3 block around a pixel of the region.
constexpr int kUnderlap = 2;

// Marks the cells of `inside` that cannot be reached from the box's border
// without crossing an `inside` cell (4-connected): the holes of the shape.
std::vector<unsigned char> enclosedCells(const std::vector<unsigned char>& inside, int w, int h) {
    std::vector<unsigned char> outside(inside.size(), 0);
    std::deque<std::pair<int, int>> queue;
    auto reach = [&](int x, int y) {
        const size_t i = size_t(y) * w + x;
        if (!inside[i] && !outside[i]) { outside[i] = 1; queue.emplace_back(x, y); }
    };
    for (int x = 0; x < w; ++x) { reach(x, 0); reach(x, h - 1); }
    for (int y = 0; y < h; ++y) { reach(0, y); reach(w - 1, y); }
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        if (x > 0) reach(x - 1, y);
        if (x + 1 < w) reach(x + 1, y);
        if (y > 0) reach(x, y - 1);
        if (y + 1 < h) reach(x, y + 1);
    }
    std::vector<unsigned char> enclosed(inside.size());
    for (size_t i = 0; i < inside.size(); ++i) enclosed[i] = !inside[i] && !outside[i];
    return enclosed;
}

// Cells within `radius` (chessboard distance) of a set cell.
std::vector<unsigned char> dilated(const std::vector<unsigned char>& cells, int w, int h, int radius) {
    std::vector<unsigned char> rows(cells.size(), 0), out(cells.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int d = -radius; d <= radius && !rows[size_t(y) * w + x]; ++d)
                rows[size_t(y) * w + x] = x + d >= 0 && x + d < w && cells[size_t(y) * w + x + d];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int d = -radius; d <= radius && !out[size_t(y) * w + x]; ++d)
                out[size_t(y) * w + x] = y + d >= 0 && y + d < h && rows[size_t(y + d) * w + x];
    return out;
}

} // namespace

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
    std::vector<unsigned char> own(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) own[size_t(y) * w + x] = map.labels[size_t(y + y0) * map.width + x + x0] == index;
    const auto enclosed = enclosedCells(own, w, h);
    const auto near = dilated(own, w, h, kUnderlap);
    Layer layer{{w, h, std::vector<unsigned char>(size_t(w) * h, 0)}, x0, y0};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const int32_t label = map.labels[size_t(y + y0) * map.width + x + x0];
            // Only under what is painted later: the layers below are already down.
            const bool later = label >= 0 && rank[size_t(label)] > rank[size_t(index)];
            const bool opaqueHole = enclosed[i] && image.at(x + x0, y + y0)[3] >= kOpaqueAlpha &&
                                    (label < 0 || rank[size_t(label)] > rank[size_t(index)]);
            layer.mask.filled[i] = own[i] || (later && near[i]) || opaqueHole;
        }
    }
    return layer;
}

} // namespace vtracer
