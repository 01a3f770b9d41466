#include "tracer/src/FringeFolding.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "tracer/src/PixelGrowing.h"

namespace vtracer {
namespace {

// Patches of at most this many pixels are fringe whatever their shape: about
// a block of compression noise.
constexpr long long kSmallPatch = 64;
// Colour distance within which a fringe counts as its neighbour's colour.
constexpr int kMinTolerance = 24;
// How far along the blend a line may lie and still be its nearer colour.
constexpr double kMostly = 0.4;
// Rounds of folding: each clears the specks that the last one uncovered.
constexpr int kRounds = 3;

struct Colour {
    double r, g, b;
};

Colour meanOf(const Patch& p) { return {p.meanR(), p.meanG(), p.meanB()}; }

double distance(Colour a, Colour b) { return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b); }

// Where `c` lies as a blend of two clearly different colours: its position
// 0..1 from a to b, or nothing when it is not near the segment between them
// or sits at either end.
std::optional<double> blendPosition(Colour c, Colour a, Colour b, double tolerance) {
    const Colour ab{b.r - a.r, b.g - a.g, b.b - a.b};
    const double length = distance(a, b);
    if (length < 2 * tolerance) return std::nullopt;
    const double t = ((c.r - a.r) * ab.r + (c.g - a.g) * ab.g + (c.b - a.b) * ab.b) / (length * length);
    if (t < 0.04 || t > 0.96) return std::nullopt;
    if (distance(c, {a.r + t * ab.r, a.g + t * ab.g, a.b + t * ab.b}) > tolerance + 0.1 * length) return std::nullopt;
    return t;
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
    for (size_t p = 0; p < candidate.size(); ++p) candidate[p] = pixels[p] <= kSmallPatch || edge[p] * 2 >= pixels[p];
    return candidate;
}

// A fringe is a step between its two colours: much of its edge meets the
// lighter side and much the darker one. A thin stroke in a blended colour
// (a faint glyph stem) meets mostly one side and is kept. So is a line that
// runs along large shapes of one colour and is mostly the other, a plainly
// flat patch it touches only at its ends, with one difference: it joins that
// patch, since its pixels grow from there and the line stays where it was
// (the background seen through a hairline gap between two parts of a
// letter). Small glyphs keep such lines: they are their detail.
bool foldsAway(const Partition& part, const std::vector<char>& candidate, const std::vector<Contact>& around,
               uint32_t a, uint32_t b, double t) {
    const Colour ca = meanOf(part.patches[a]), cb = meanOf(part.patches[b]);
    const Colour ab{cb.r - ca.r, cb.g - ca.g, cb.b - ca.b};
    const double length2 = ab.r * ab.r + ab.g * ab.g + ab.b * ab.b;
    long long lower = 0, upper = 0, total = 0, lowerLarge = 0, upperLarge = 0;
    bool touchesA = false, touchesB = false;
    for (const Contact& contact : around) {
        const Colour q = meanOf(part.patches[contact.neighbour]);
        const double tq = ((q.r - ca.r) * ab.r + (q.g - ca.g) * ab.g + (q.b - ca.b) * ab.b) / length2;
        const bool large = part.patches[contact.neighbour].weight > kSmallPatch;
        total += contact.sides;
        if (tq < t) {
            lower += contact.sides;
            lowerLarge += large ? contact.sides : 0;
        } else if (tq > t) {
            upper += contact.sides;
            upperLarge += large ? contact.sides : 0;
        }
        touchesA |= contact.neighbour == a;
        touchesB |= contact.neighbour == b;
    }
    if (lower * 5 >= total && upper * 5 >= total) return true;
    auto lineOf = [&](bool touches, uint32_t end, long long atEnd, long long along, long long alongLarge) {
        return touches && !candidate[end] && atEnd < along && alongLarge * 2 > along;
    };
    return (t <= kMostly && lineOf(touchesA, a, lower, upper, upperLarge)) ||
           (t >= 1 - kMostly && lineOf(touchesB, b, upper, lower, lowerLarge));
}

// Candidates whose colour is a blend of two anchors among their neighbours,
// or close to a plainly flat neighbour (compression noise). Anchors are looked
// for one step across other candidates too: a wide fringe breaks into several
// bands of in-between colours.
void foldExplained(const Partition& part, const Contacts& contacts, const std::vector<char>& candidate,
                   const std::vector<char>& anchor, int gradientStep, std::vector<char>& folded) {
    const double tolerance = std::max(gradientStep, kMinTolerance);
    std::vector<uint32_t> near;
    for (uint32_t p = 0; p < part.patches.size(); ++p) {
        if (!candidate[p] || folded[p]) continue;
        const Colour c = meanOf(part.patches[p]);
        near.clear();
        for (const Contact& nb : contacts[p]) {
            if (!candidate[nb.neighbour] && distance(c, meanOf(part.patches[nb.neighbour])) <= tolerance) folded[p] = 1;
            if (anchor[nb.neighbour])
                near.push_back(nb.neighbour);
            else
                for (const Contact& far : contacts[nb.neighbour])
                    if (anchor[far.neighbour]) near.push_back(far.neighbour);
        }
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        for (size_t i = 0; i < near.size() && !folded[p]; ++i) {
            for (size_t j = i + 1; j < near.size() && !folded[p]; ++j) {
                const auto t =
                    blendPosition(c, meanOf(part.patches[near[i]]), meanOf(part.patches[near[j]]), tolerance);
                folded[p] = t && foldsAway(part, candidate, contacts[p], near[i], near[j], *t);
            }
        }
    }
}

// Compression noise also leaves larger blotches inside a flat area: a patch
// that one neighbour nearly surrounds and whose colour is close to that
// neighbour's is the neighbour.
void foldNoiseIslands(const Partition& part, const Contacts& contacts, int gradientStep, std::vector<char>& folded) {
    const double tolerance = std::max(gradientStep, kMinTolerance);
    for (uint32_t p = 0; p < part.patches.size(); ++p) {
        uint32_t total = 0;
        const Contact* main = nullptr;
        for (const Contact& c : contacts[p]) {
            total += c.sides;
            if (!main || c.sides > main->sides) main = &c;
        }
        if (!main) continue;
        const Patch& patch = part.patches[p];
        const Patch& around = part.patches[main->neighbour];
        if (!folded[main->neighbour] && main->sides * 4 >= total * 3 && around.weight > 4 * patch.weight &&
            patch.distance(around) <= tolerance)
            folded[p] = 1;
    }
}

// First against the patches that are plainly flat; then the thin or small
// patches that stayed (strokes, small glyphs) anchor the fringes around them.
std::vector<char> explainedFringes(const Partition& part, const std::vector<char>& candidate, int gradientStep) {
    const size_t n = part.patches.size();
    const Contacts contacts = contactsOf(part);
    std::vector<char> folded(n, 0), anchor(n);
    for (size_t p = 0; p < n; ++p) anchor[p] = !candidate[p];
    foldExplained(part, contacts, candidate, anchor, gradientStep, folded);
    for (size_t p = 0; p < n; ++p) anchor[p] = !folded[p];
    foldExplained(part, contacts, candidate, anchor, gradientStep, folded);
    foldNoiseIslands(part, contacts, gradientStep, folded);
    return folded;
}

}  // namespace

void foldFringes(Partition& part, const RgbaImage& image, int gradientStep) {
    // Once a layer of noise is gone, the patches it hid between meet flat
    // neighbours of their own: a few rounds clear a mosaic of specks.
    for (int round = 0; round < kRounds; ++round) {
        const std::vector<char> folded = explainedFringes(part, fringeCandidates(part), gradientStep);
        if (std::find(folded.begin(), folded.end(), 1) == folded.end()) return;
        handOverPixels(part, image, folded);
        DisjointSets identity(part.patches.size());
        compact(part, identity, std::vector<char>(part.patches.size(), 0));
    }
}

}  // namespace vtracer
