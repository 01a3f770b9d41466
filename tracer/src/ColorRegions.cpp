#include "tracer/src/ColorRegions.h"

#include <algorithm>
#include <cmath>

#include "tracer/src/FringeFolding.h"
#include "tracer/src/NoiseFilter.h"
#include "tracer/src/Partition.h"

namespace vtracer {
namespace {

// Colour differences up to this are taken for noise whatever the preset.
constexpr int kNoiseTolerance = 24;

// A horizontal run of pixels of one quantised colour in one row.
struct ColourRun {
    int y, x0, x1;  // x1 inclusive
    uint32_t key;
};

// Connected patches of equal quantised colour. Diagonal neighbours join too,
// so that a one-pixel diagonal line is one patch and not a row of specks.
// Patches are joined from runs, not pixels: a flat picture has few of them.
Partition labelComponents(const RgbaImage& image, int colorPrecision) {
    const int w = image.width, h = image.height;
    const uint8_t mask = uint8_t(0xFF << (8 - std::clamp(colorPrecision, 1, 8)));
    constexpr uint32_t kClear = 0xFFFFFFFF;  // no quantised colour has this key
    auto keyOf = [&](const uint8_t* p) {
        return p[3] < kOpaqueAlpha
                   ? kClear
                   : (uint32_t(p[0] & mask) << 16) | (uint32_t(p[1] & mask) << 8) | uint32_t(p[2] & mask);
    };
    std::vector<ColourRun> runs;
    std::vector<size_t> rowStart(size_t(h) + 1, 0);
    for (int y = 0; y < h; ++y) {
        rowStart[size_t(y)] = runs.size();
        for (int x = 0; x < w;) {
            const uint32_t key = keyOf(image.at(x, y));
            const int start = x;
            while (x < w && keyOf(image.at(x, y)) == key) ++x;
            if (key != kClear) runs.push_back({y, start, x - 1, key});
        }
    }
    rowStart[size_t(h)] = runs.size();
    DisjointSets sets(runs.size());
    for (int y = 1; y < h; ++y) {
        size_t above = rowStart[size_t(y - 1)];
        const size_t aboveEnd = rowStart[size_t(y)];
        for (size_t r = rowStart[size_t(y)]; r < rowStart[size_t(y) + 1]; ++r) {
            while (above < aboveEnd && runs[above].x1 + 1 < runs[r].x0) ++above;
            for (size_t a = above; a < aboveEnd && runs[a].x0 - 1 <= runs[r].x1; ++a)
                if (runs[a].key == runs[r].key) sets.join(uint32_t(a), uint32_t(r));
        }
    }
    Partition part{w, h, std::vector<int32_t>(size_t(w) * size_t(h), -1), {}};
    std::vector<int32_t> rootLabel(runs.size(), -1);
    for (size_t r = 0; r < runs.size(); ++r) {
        const ColourRun& run = runs[r];
        const uint32_t root = sets.find(uint32_t(r));
        if (rootLabel[root] < 0) {
            rootLabel[root] = int32_t(part.patches.size());
            part.patches.push_back(Patch{0, 0, 0, 0, run.x0, run.y, run.x0, run.y});
        }
        const int32_t label = rootLabel[root];
        Patch& patch = part.patches[size_t(label)];
        std::fill_n(&part.labels[size_t(run.y) * w + run.x0], run.x1 - run.x0 + 1, label);
        for (int x = run.x0; x <= run.x1; ++x) {
            const uint8_t* p = image.at(x, run.y);
            patch.r += p[0];
            patch.g += p[1];
            patch.b += p[2];
        }
        patch.weight += run.x1 - run.x0 + 1;
        patch.addPixel(run.x0, run.y);
        patch.addPixel(run.x1, run.y);
    }
    return part;
}

// Neighbours whose mean colours lie closer than the gradient step merge,
// closest pairs first; a few passes let merged means settle.
void mergeSimilarNeighbours(Partition& part, int gradientStep) {
    if (gradientStep <= 0) return;
    const auto pairs = adjacentPairs(part);
    std::vector<Patch>& patches = part.patches;
    DisjointSets regions(patches.size());
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<std::pair<double, std::pair<uint32_t, uint32_t>>> candidates;
        for (auto [a, b] : pairs) {
            const uint32_t ra = regions.find(a), rb = regions.find(b);
            if (ra == rb) continue;
            const double d = patches[ra].distance(patches[rb]);
            if (d < gradientStep) candidates.push_back({d, {ra, rb}});
        }
        if (candidates.empty()) break;
        std::sort(candidates.begin(), candidates.end());
        bool merged = false;
        for (const auto& [d, ab] : candidates) {
            uint32_t keep = regions.find(ab.first), other = regions.find(ab.second);
            if (keep == other || patches[keep].distance(patches[other]) >= gradientStep) continue;
            if (patches[keep].weight < patches[other].weight) std::swap(keep, other);
            patches[keep].addColour(patches[other]);
            regions.join(keep, other);
            merged = true;
        }
        if (!merged) break;
    }
    compact(part, regions, std::vector<char>(patches.size(), 0));
}

// Whether a small patch is part of a group of its kind: a patch of nearly its
// colour lies within `reach` pixels. Letters of small text stand in such
// groups, a speck of dust stands alone.
bool hasKinNearby(const std::vector<Patch>& patches, uint32_t r, int reach, double sameColour) {
    const Patch& p = patches[r];
    for (uint32_t k = 0; k < patches.size(); ++k) {
        const Patch& q = patches[k];
        if (k == r || q.minX > p.maxX + reach || q.maxX < p.minX - reach || q.minY > p.maxY + reach ||
            q.maxY < p.minY - reach)
            continue;
        if (p.distance(q) < sameColour) return true;
    }
    return false;
}

// Patches smaller than `speckle` on both sides join their most similar
// neighbour, smallest first; a speckle with no opaque neighbour is dropped.
// A small patch that stands out from all its neighbours and has kin nearby
// (small text), and is not tiny even for a speckle, is a shape.
void absorbSpeckles(Partition& part, int speckle, int gradientStep) {
    if (speckle <= 1) return;
    std::vector<Patch>& patches = part.patches;
    auto small = [&](uint32_t r) {
        return patches[r].maxX - patches[r].minX + 1 < speckle && patches[r].maxY - patches[r].minY + 1 < speckle;
    };
    std::vector<std::vector<uint32_t>> neighbours(patches.size());
    for (auto [a, b] : adjacentPairs(part)) {
        neighbours[a].push_back(b);
        neighbours[b].push_back(a);
    }
    DisjointSets regions(patches.size());
    std::vector<char> dropped(patches.size(), 0);
    const double contrast = 2.0 * std::max(gradientStep, 1), sameColour = std::max(gradientStep, 1);
    std::vector<char> kept(patches.size(), 0);
    for (uint32_t r = 0; r < patches.size(); ++r) {
        const Patch& p = patches[r];
        // Half the speckle size at least on one side: stray edge pixels are not letters.
        if (!small(r) || neighbours[r].empty() || 2 * std::max(p.maxX - p.minX + 1, p.maxY - p.minY + 1) < speckle)
            continue;
        // Judged against the large patches around it: the small ones beside a
        // glyph are mostly its own anti-aliasing, close to it in colour.
        double closest = 1e9, closestLarge = 1e9;
        for (uint32_t nb : neighbours[r]) {
            const double d = patches[r].distance(patches[nb]);
            closest = std::min(closest, d);
            if (!small(nb)) closestLarge = std::min(closestLarge, d);
        }
        if (closestLarge < 1e9) closest = closestLarge;
        kept[r] = closest >= contrast && hasKinNearby(patches, r, speckle, sameColour);
    }
    auto isSpeckle = [&](uint32_t r) { return small(r) && !kept[r]; };
    std::vector<uint32_t> order;
    for (uint32_t r = 0; r < patches.size(); ++r)
        if (isSpeckle(r)) order.push_back(r);
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return patches[a].weight < patches[b].weight; });
    // Members of each grown region, to reach every neighbour of the whole region.
    std::vector<std::vector<uint32_t>> members(patches.size());
    for (uint32_t r = 0; r < patches.size(); ++r) members[r].push_back(r);
    for (uint32_t r : order) {
        if (regions.find(r) != r || !isSpeckle(r)) continue;
        uint32_t best = r;
        double bestDistance = 0;
        for (uint32_t m : members[r]) {
            for (uint32_t nb : neighbours[m]) {
                const uint32_t root = regions.find(nb);
                if (root == r || dropped[root]) continue;
                const double d = patches[r].distance(patches[root]);
                if (best == r || d < bestDistance) {
                    best = root;
                    bestDistance = d;
                }
            }
        }
        if (best == r) {
            dropped[r] = 1;
            continue;
        }
        patches[best].addExtent(patches[r]);
        regions.join(best, r);
        auto& into = members[best];
        into.insert(into.end(), members[r].begin(), members[r].end());
        members[r].clear();
    }
    compact(part, regions, dropped);
}

RegionMap toRegionMap(Partition&& part) {
    RegionMap map{part.width, part.height, std::move(part.labels), {}};
    map.regions.resize(part.patches.size());
    for (size_t i = 0; i < part.patches.size(); ++i) {
        const Patch& p = part.patches[i];
        Region& region = map.regions[i];
        region.r = uint8_t(std::lround(p.meanR()));
        region.g = uint8_t(std::lround(p.meanG()));
        region.b = uint8_t(std::lround(p.meanB()));
        region.minX = p.minX;
        region.minY = p.minY;
        region.maxX = p.maxX;
        region.maxY = p.maxY;
    }
    for (int32_t l : map.labels)
        if (l >= 0) map.regions[size_t(l)].pixelCount += 1;
    return map;
}

}  // namespace

RegionMap clusterColors(const RgbaImage& image, const ClusterSettings& settings) {
    const RgbaImage smooth = smoothNoise(image, std::max(settings.gradientStep, kNoiseTolerance));
    Partition part = labelComponents(smooth, settings.colorPrecision);
    mergeSimilarNeighbours(part, settings.gradientStep);
    foldFringes(part, smooth, settings.gradientStep);
    mergeSimilarNeighbours(part, settings.gradientStep);
    absorbSpeckles(part, settings.filterSpeckle, settings.gradientStep);
    return toRegionMap(std::move(part));
}

}  // namespace vtracer
