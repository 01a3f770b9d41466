#include "tracer/src/FringeFolding.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace vtracer {
namespace {

// Patches of at most this many pixels are fringe whatever their shape.
constexpr long long kSmallPatch = 16;
constexpr int32_t kUnassigned = -2;

struct Colour { double r, g, b; };

Colour meanOf(const Patch& p) { return {p.meanR(), p.meanG(), p.meanB()}; }

Colour pixelColour(const RgbaImage& image, size_t i) {
    const uint8_t* p = &image.pixels[i * 4];
    return {double(p[0]), double(p[1]), double(p[2])};
}

double distance(Colour a, Colour b) { return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b); }

double distanceToSegment(Colour c, Colour a, Colour b) {
    const Colour ab{b.r - a.r, b.g - a.g, b.b - a.b};
    const double len2 = ab.r * ab.r + ab.g * ab.g + ab.b * ab.b;
    double t = len2 > 0 ? ((c.r - a.r) * ab.r + (c.g - a.g) * ab.g + (c.b - a.b) * ab.b) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return distance(c, {a.r + t * ab.r, a.g + t * ab.g, a.b + t * ab.b});
}

// Thin patches (at least half their pixels on their edge) and small ones.
std::vector<char> fringeCandidates(const Partition& part) {
    const int w = part.width, h = part.height;
    std::vector<long long> pixels(part.patches.size(), 0), edge(part.patches.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int32_t l = part.labels[size_t(y) * w + x];
            if (l < 0) continue;
            ++pixels[size_t(l)];
            const bool onEdge = (x > 0 && part.labels[size_t(y) * w + x - 1] != l) ||
                                (x + 1 < w && part.labels[size_t(y) * w + x + 1] != l) ||
                                (y > 0 && part.labels[size_t(y - 1) * w + x] != l) ||
                                (y + 1 < h && part.labels[size_t(y + 1) * w + x] != l);
            edge[size_t(l)] += onEdge;
        }
    }
    std::vector<char> candidate(part.patches.size(), 0);
    for (size_t p = 0; p < candidate.size(); ++p)
        candidate[p] = pixels[p] <= kSmallPatch || edge[p] * 2 >= pixels[p];
    return candidate;
}

// Candidates whose colour lies between two flat neighbours, or close to one.
// Flat neighbours are looked for one step across other candidates too: a wide
// fringe breaks into several bands of in-between colours.
std::vector<char> explainedFringes(const Partition& part, const std::vector<char>& candidate, int gradientStep) {
    const size_t n = part.patches.size();
    std::vector<std::vector<uint32_t>> neighbours(n);
    for (auto [a, b] : adjacentPairs(part)) {
        neighbours[a].push_back(b);
        neighbours[b].push_back(a);
    }
    const double base = std::max(gradientStep, 16);
    std::vector<char> folded(n, 0);
    std::vector<uint32_t> flat;
    for (uint32_t p = 0; p < n; ++p) {
        if (!candidate[p]) continue;
        flat.clear();
        for (uint32_t nb : neighbours[p]) {
            if (!candidate[nb]) flat.push_back(nb);
            else
                for (uint32_t far : neighbours[nb])
                    if (!candidate[far]) flat.push_back(far);
        }
        std::sort(flat.begin(), flat.end());
        flat.erase(std::unique(flat.begin(), flat.end()), flat.end());
        const Colour c = meanOf(part.patches[p]);
        for (size_t i = 0; i < flat.size() && !folded[p]; ++i) {
            for (size_t j = i; j < flat.size(); ++j) {
                const Colour a = meanOf(part.patches[flat[i]]), b = meanOf(part.patches[flat[j]]);
                if (distanceToSegment(c, a, b) <= base + 0.1 * distance(a, b)) {
                    folded[p] = 1;
                    break;
                }
            }
        }
    }
    return folded;
}

// Seeded region growing: the folded pixels go, nearest colour first, to the
// patch whose edge reaches them.
void growInto(Partition& part, const RgbaImage& image, const std::vector<char>& folded) {
    const int w = part.width, h = part.height;
    std::vector<int32_t> original = part.labels;
    for (int32_t& l : part.labels)
        if (l >= 0 && folded[size_t(l)]) l = kUnassigned;
    struct Entry {
        double d;
        uint32_t pixel;
        int32_t patch;
        bool operator>(const Entry& o) const { return d > o.d; }
    };
    std::vector<Colour> means(part.patches.size());
    for (size_t p = 0; p < means.size(); ++p) means[p] = meanOf(part.patches[p]);
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    auto offer = [&](int x, int y, int32_t patch) {
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const size_t j = size_t(ny) * w + nx;
            if (part.labels[j] == kUnassigned)
                queue.push({distance(pixelColour(image, j), means[size_t(patch)]), uint32_t(j), patch});
        }
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const int32_t l = part.labels[size_t(y) * w + x]; l >= 0) offer(x, y, l);
    while (!queue.empty()) {
        const Entry e = queue.top();
        queue.pop();
        if (part.labels[e.pixel] != kUnassigned) continue;
        part.labels[e.pixel] = e.patch;
        const int x = int(e.pixel % uint32_t(w)), y = int(e.pixel / uint32_t(w));
        part.patches[size_t(e.patch)].addPixel(x, y);
        offer(x, y, e.patch);
    }
    // A fringe with no flat patch in reach stays what it was.
    for (size_t i = 0; i < part.labels.size(); ++i)
        if (part.labels[i] == kUnassigned) part.labels[i] = original[i];
}

} // namespace

void foldFringes(Partition& part, const RgbaImage& image, int gradientStep) {
    const std::vector<char> folded = explainedFringes(part, fringeCandidates(part), gradientStep);
    if (std::find(folded.begin(), folded.end(), 1) == folded.end()) return;
    growInto(part, image, folded);
    DisjointSets identity(part.patches.size());
    compact(part, identity, std::vector<char>(part.patches.size(), 0));
}

} // namespace vtracer
