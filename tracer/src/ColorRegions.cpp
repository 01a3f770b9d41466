#include "tracer/src/ColorRegions.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vtracer {
namespace {

class DisjointSets {
public:
    explicit DisjointSets(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
    uint32_t find(uint32_t x) {
        while (parent_[x] != x) {
            parent_[x] = parent_[parent_[x]];
            x = parent_[x];
        }
        return x;
    }
    // Joins the sets; the root of `keep` stays the root.
    void join(uint32_t keep, uint32_t other) { parent_[find(other)] = find(keep); }

private:
    std::vector<uint32_t> parent_;
};

struct Accumulator {
    long long r = 0, g = 0, b = 0, count = 0;
    int minX = 0, minY = 0, maxX = -1, maxY = -1;

    void add(const Accumulator& o) {
        r += o.r; g += o.g; b += o.b; count += o.count;
        minX = std::min(minX, o.minX); minY = std::min(minY, o.minY);
        maxX = std::max(maxX, o.maxX); maxY = std::max(maxY, o.maxY);
    }
    double distance(const Accumulator& o) const {
        const double dr = double(r) / count - double(o.r) / o.count;
        const double dg = double(g) / count - double(o.g) / o.count;
        const double db = double(b) / count - double(o.b) / o.count;
        return std::sqrt(dr * dr + dg * dg + db * db);
    }
};

bool opaque(const RgbaImage& image, int x, int y) { return image.at(x, y)[3] >= kOpaqueAlpha; }

// Neighbouring pairs of distinct components, each pair once.
std::vector<std::pair<uint32_t, uint32_t>> adjacentPairs(const std::vector<int32_t>& labels, int w, int h) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    auto note = [&](int32_t a, int32_t b) {
        if (a >= 0 && b >= 0 && a != b) pairs.emplace_back(std::min(a, b), std::max(a, b));
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int32_t here = labels[size_t(y) * w + x];
            if (x + 1 < w) note(here, labels[size_t(y) * w + x + 1]);
            if (y + 1 < h) note(here, labels[size_t(y + 1) * w + x]);
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

} // namespace

RegionMap clusterColors(const RgbaImage& image, const ClusterSettings& settings) {
    const int w = image.width, h = image.height;
    const size_t n = size_t(w) * size_t(h);
    const uint8_t mask = uint8_t(0xFF << (8 - std::clamp(settings.colorPrecision, 1, 8)));
    auto key = [&](int x, int y) {
        const uint8_t* p = image.at(x, y);
        return (uint32_t(p[0] & mask) << 16) | (uint32_t(p[1] & mask) << 8) | uint32_t(p[2] & mask);
    };

    // 1. Connected components of equal quantised colour (4-connected).
    DisjointSets pixels(n);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!opaque(image, x, y)) continue;
            const uint32_t k = key(x, y);
            const size_t i = size_t(y) * w + x;
            if (x > 0 && opaque(image, x - 1, y) && key(x - 1, y) == k) pixels.join(uint32_t(i - 1), uint32_t(i));
            if (y > 0 && opaque(image, x, y - 1) && key(x, y - 1) == k) pixels.join(uint32_t(i - w), uint32_t(i));
        }
    }
    std::vector<int32_t> labels(n, -1);
    std::vector<int32_t> rootLabel(n, -1);
    std::vector<Accumulator> acc;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!opaque(image, x, y)) continue;
            const size_t i = size_t(y) * w + x;
            const uint32_t root = pixels.find(uint32_t(i));
            if (rootLabel[root] < 0) {
                rootLabel[root] = int32_t(acc.size());
                acc.push_back(Accumulator{0, 0, 0, 0, x, y, x, y});
            }
            const int32_t label = rootLabel[root];
            labels[i] = label;
            const uint8_t* p = image.at(x, y);
            Accumulator& a = acc[size_t(label)];
            a.r += p[0]; a.g += p[1]; a.b += p[2]; a.count += 1;
            a.minX = std::min(a.minX, x); a.maxX = std::max(a.maxX, x);
            a.minY = std::min(a.minY, y); a.maxY = std::max(a.maxY, y);
        }
    }
    rootLabel = {};

    // 2. Merge neighbours whose mean colours lie closer than the gradient step,
    //    closest pairs first; a few passes let merged means settle.
    const auto pairs = adjacentPairs(labels, w, h);
    DisjointSets regions(acc.size());
    auto mergeInto = [&](uint32_t keep, uint32_t other) {
        acc[keep].add(acc[other]);
        regions.join(keep, other);
    };
    for (int pass = 0; pass < 4 && settings.gradientStep > 0; ++pass) {
        std::vector<std::pair<double, std::pair<uint32_t, uint32_t>>> candidates;
        for (auto [a, b] : pairs) {
            const uint32_t ra = regions.find(a), rb = regions.find(b);
            if (ra == rb) continue;
            const double d = acc[ra].distance(acc[rb]);
            if (d < settings.gradientStep) candidates.push_back({d, {ra, rb}});
        }
        if (candidates.empty()) break;
        std::sort(candidates.begin(), candidates.end());
        bool merged = false;
        for (const auto& [d, ab] : candidates) {
            const uint32_t ra = regions.find(ab.first), rb = regions.find(ab.second);
            if (ra == rb || acc[ra].distance(acc[rb]) >= settings.gradientStep) continue;
            if (acc[ra].count >= acc[rb].count) mergeInto(ra, rb); else mergeInto(rb, ra);
            merged = true;
        }
        if (!merged) break;
    }

    // 3. Speckles join their most similar neighbour, smallest first; a speckle
    //    with no opaque neighbour is dropped.
    const int speckle = settings.filterSpeckle;
    auto isSpeckle = [&](uint32_t r) {
        return acc[r].maxX - acc[r].minX + 1 < speckle && acc[r].maxY - acc[r].minY + 1 < speckle;
    };
    std::vector<char> dropped(acc.size(), 0);
    if (speckle > 1) {
        std::vector<std::vector<uint32_t>> neighbours(acc.size());
        for (auto [a, b] : pairs) {
            neighbours[a].push_back(b);
            neighbours[b].push_back(a);
        }
        std::vector<uint32_t> order;
        for (uint32_t r = 0; r < acc.size(); ++r)
            if (regions.find(r) == r && isSpeckle(r)) order.push_back(r);
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return acc[a].count < acc[b].count; });
        // Members of each merged region, to reach every neighbour of the whole region.
        std::vector<std::vector<uint32_t>> members(acc.size());
        for (uint32_t r = 0; r < acc.size(); ++r) members[regions.find(r)].push_back(r);
        for (uint32_t r : order) {
            if (regions.find(r) != r || !isSpeckle(r)) continue;
            uint32_t best = r;
            double bestDistance = 0;
            for (uint32_t m : members[r]) {
                for (uint32_t nb : neighbours[m]) {
                    const uint32_t root = regions.find(nb);
                    if (root == r || dropped[root]) continue;
                    const double d = acc[r].distance(acc[root]);
                    if (best == r || d < bestDistance) { best = root; bestDistance = d; }
                }
            }
            if (best == r) { dropped[r] = 1; continue; }
            // The speckle takes the neighbour's colour: only its area is added.
            Accumulator& target = acc[best];
            target.minX = std::min(target.minX, acc[r].minX); target.maxX = std::max(target.maxX, acc[r].maxX);
            target.minY = std::min(target.minY, acc[r].minY); target.maxY = std::max(target.maxY, acc[r].maxY);
            regions.join(best, r);
            auto& into = members[best];
            into.insert(into.end(), members[r].begin(), members[r].end());
            members[r].clear();
        }
    }

    // 4. Final, densely numbered regions.
    RegionMap map;
    map.width = w;
    map.height = h;
    map.labels.assign(n, -1);
    std::vector<int32_t> finalIndex(acc.size(), -1);
    for (size_t i = 0; i < n; ++i) {
        if (labels[i] < 0) continue;
        const uint32_t root = regions.find(uint32_t(labels[i]));
        if (dropped[root]) continue;
        if (finalIndex[root] < 0) {
            finalIndex[root] = int32_t(map.regions.size());
            const Accumulator& a = acc[root];
            Region region;
            region.r = uint8_t(std::lround(double(a.r) / a.count));
            region.g = uint8_t(std::lround(double(a.g) / a.count));
            region.b = uint8_t(std::lround(double(a.b) / a.count));
            region.minX = a.minX; region.minY = a.minY; region.maxX = a.maxX; region.maxY = a.maxY;
            map.regions.push_back(region);
        }
        map.labels[i] = finalIndex[root];
        map.regions[size_t(finalIndex[root])].pixelCount += 1;
    }
    return map;
}

} // namespace vtracer
