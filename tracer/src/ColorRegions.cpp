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

bool opaque(const RgbaImage& image, int x, int y) { return image.at(x, y)[3] >= kOpaqueAlpha; }

// Connected patches of equal quantised colour. Diagonal neighbours join too,
// so that a one-pixel diagonal line is one patch and not a row of specks.
Partition labelComponents(const RgbaImage& image, int colorPrecision) {
    const int w = image.width, h = image.height;
    const size_t n = size_t(w) * size_t(h);
    const uint8_t mask = uint8_t(0xFF << (8 - std::clamp(colorPrecision, 1, 8)));
    constexpr uint32_t kClear = 0xFFFFFFFF;  // no quantised colour has this key
    std::vector<uint32_t> keys(n);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = image.at(x, y);
            keys[size_t(y) * w + x] = p[3] < kOpaqueAlpha ? kClear
                                                          : (uint32_t(p[0] & mask) << 16) |
                                                                (uint32_t(p[1] & mask) << 8) | uint32_t(p[2] & mask);
        }
    }
    DisjointSets pixels(n);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const uint32_t k = keys[i];
            if (k == kClear) continue;
            const bool left = x > 0 && keys[i - 1] == k, up = y > 0 && keys[i - w] == k;
            if (left) pixels.join(uint32_t(i - 1), uint32_t(i));
            if (up) pixels.join(uint32_t(i - w), uint32_t(i));
            if (y == 0) continue;
            // A diagonal neighbour needs its own join only where no side
            // neighbour of the same colour links the two already.
            if (x > 0 && !left && !up && keys[i - w - 1] == k) pixels.join(uint32_t(i - w - 1), uint32_t(i));
            if (x + 1 < w && !up && keys[i + 1] != k && keys[i - w + 1] == k)
                pixels.join(uint32_t(i - w + 1), uint32_t(i));
        }
    }
    Partition part{w, h, std::vector<int32_t>(n, -1), {}};
    std::vector<int32_t> rootLabel(n, -1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!opaque(image, x, y)) continue;
            const size_t i = size_t(y) * w + x;
            const uint32_t root = pixels.find(uint32_t(i));
            if (rootLabel[root] < 0) {
                rootLabel[root] = int32_t(part.patches.size());
                part.patches.push_back(Patch{0, 0, 0, 0, x, y, x, y});
            }
            part.labels[i] = rootLabel[root];
            const uint8_t* p = image.at(x, y);
            Patch& patch = part.patches[size_t(rootLabel[root])];
            patch.r += p[0];
            patch.g += p[1];
            patch.b += p[2];
            patch.weight += 1;
            patch.addPixel(x, y);
        }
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
        double closest = 1e9;
        for (uint32_t nb : neighbours[r]) closest = std::min(closest, patches[r].distance(patches[nb]));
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
    absorbSpeckles(part, settings.filterSpeckle, settings.gradientStep);
    return toRegionMap(std::move(part));
}

}  // namespace vtracer
