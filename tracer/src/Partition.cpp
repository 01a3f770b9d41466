#include "tracer/src/Partition.h"

#include <algorithm>

namespace vtracer {

std::vector<std::pair<uint32_t, uint32_t>> adjacentPairs(const Partition& part) {
    const int w = part.width, h = part.height;
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    auto note = [&](int32_t a, int32_t b) {
        if (a >= 0 && b >= 0 && a != b) pairs.emplace_back(std::min(a, b), std::max(a, b));
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int32_t here = part.labels[size_t(y) * w + x];
            if (x + 1 < w) note(here, part.labels[size_t(y) * w + x + 1]);
            if (y + 1 < h) note(here, part.labels[size_t(y + 1) * w + x]);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

void compact(Partition& part, DisjointSets& sets, const std::vector<char>& dropped) {
    std::vector<int32_t> index(part.patches.size(), -1);
    std::vector<Patch> kept;
    for (int32_t& label : part.labels) {
        if (label < 0) continue;
        const uint32_t root = sets.find(uint32_t(label));
        if (dropped[root]) {
            label = -1;
            continue;
        }
        if (index[root] < 0) {
            index[root] = int32_t(kept.size());
            kept.push_back(part.patches[root]);
        }
        label = index[root];
    }
    part.patches = std::move(kept);
}

} // namespace vtracer
