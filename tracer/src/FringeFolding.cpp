#include "tracer/src/FringeFolding.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vtracer {
namespace {

// Patches of at most this many pixels are fringe whatever their shape: about
// a block of compression noise.
constexpr long long kSmallPatch = 64;
// Colour distance within which a fringe counts as its neighbour's colour.
constexpr int kMinTolerance = 24;
// Folded pixels wait as -2 - label, so that a pixel no flat patch reaches
// can go back to what it was.
constexpr int32_t kUnassigned = -2;
bool unassigned(int32_t label) { return label <= kUnassigned; }
constexpr int kRounds = 3;

struct Colour { double r, g, b; };

Colour meanOf(const Patch& p) { return {p.meanR(), p.meanG(), p.meanB()}; }

Colour pixelColour(const RgbaImage& image, size_t i) {
    const uint8_t* p = &image.pixels[i * 4];
    return {double(p[0]), double(p[1]), double(p[2])};
}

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

// Shared pixel sides between patches.
struct Contact {
    uint32_t neighbour;
    uint32_t sides;
};
using Contacts = std::vector<std::vector<Contact>>;

Contacts contactsOf(const Partition& part) {
    const int w = part.width, h = part.height;
    const size_t n = part.patches.size();
    // Each side between two patches, once from each of them, bucketed by the
    // patch it is seen from.
    auto eachSide = [&](auto&& visit) {
        for (int y = 0; y < h; ++y) {
            const int32_t* row = &part.labels[size_t(y) * w];
            for (int x = 0; x < w; ++x) {
                const int32_t here = row[x];
                if (here < 0) continue;
                if (x + 1 < w && row[x + 1] >= 0 && row[x + 1] != here) {
                    visit(uint32_t(here), uint32_t(row[x + 1]));
                    visit(uint32_t(row[x + 1]), uint32_t(here));
                }
                if (y + 1 < h && row[x + w] >= 0 && row[x + w] != here) {
                    visit(uint32_t(here), uint32_t(row[x + w]));
                    visit(uint32_t(row[x + w]), uint32_t(here));
                }
            }
        }
    };
    std::vector<size_t> start(n + 1, 0);
    eachSide([&](uint32_t from, uint32_t) { ++start[from + 1]; });
    for (size_t p = 0; p < n; ++p) start[p + 1] += start[p];
    std::vector<uint32_t> seen(start[n]);
    std::vector<size_t> fill(start.begin(), start.end() - 1);
    eachSide([&](uint32_t from, uint32_t to) { seen[fill[from]++] = to; });
    Contacts contacts(n);
    for (size_t p = 0; p < n; ++p) {
        auto first = seen.begin() + std::ptrdiff_t(start[p]), last = seen.begin() + std::ptrdiff_t(start[p + 1]);
        std::sort(first, last);
        for (auto it = first; it != last;) {
            auto end = std::upper_bound(it, last, *it);
            contacts[p].push_back({*it, uint32_t(end - it)});
            it = end;
        }
    }
    return contacts;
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

// A fringe is a step between its two colours: much of its edge meets the
// lighter side and much the darker one. A thin stroke in a blended colour
// (a faint glyph stem) meets mostly one side and is kept.
bool betweenItsSides(const Partition& part, const std::vector<Contact>& around, Colour a, Colour b, double t) {
    const Colour ab{b.r - a.r, b.g - a.g, b.b - a.b};
    const double length2 = ab.r * ab.r + ab.g * ab.g + ab.b * ab.b;
    long long lower = 0, upper = 0, total = 0;
    for (const Contact& contact : around) {
        const Colour q = meanOf(part.patches[contact.neighbour]);
        const double tq = ((q.r - a.r) * ab.r + (q.g - a.g) * ab.g + (q.b - a.b) * ab.b) / length2;
        total += contact.sides;
        if (tq < t) lower += contact.sides;
        else if (tq > t) upper += contact.sides;
    }
    return lower * 5 >= total && upper * 5 >= total;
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
            if (anchor[nb.neighbour]) near.push_back(nb.neighbour);
            else
                for (const Contact& far : contacts[nb.neighbour])
                    if (anchor[far.neighbour]) near.push_back(far.neighbour);
        }
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        for (size_t i = 0; i < near.size() && !folded[p]; ++i) {
            for (size_t j = i + 1; j < near.size() && !folded[p]; ++j) {
                const Colour a = meanOf(part.patches[near[i]]), b = meanOf(part.patches[near[j]]);
                const auto t = blendPosition(c, a, b, tolerance);
                folded[p] = t && betweenItsSides(part, contacts[p], a, b, *t);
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

// Pixels waiting to be handed to a patch, nearest colour first. Colour
// distances are whole numbers here, so a bucket per distance keeps pushing
// and taking constant-time.
class GrowthQueue {
public:
    struct Entry {
        uint32_t pixel;
        int32_t patch;
    };
    void push(double distance, Entry e) {
        const size_t d = std::min(size_t(std::lround(distance)), buckets_.size() - 1);
        buckets_[d].push_back(e);
        lowest_ = std::min(lowest_, d);
        ++size_;
    }
    bool empty() const { return size_ == 0; }
    Entry pop() {
        while (buckets_[lowest_].empty()) ++lowest_;
        const Entry e = buckets_[lowest_].back();
        buckets_[lowest_].pop_back();
        --size_;
        return e;
    }

private:
    std::vector<std::vector<Entry>> buckets_ = std::vector<std::vector<Entry>>(kFarthest + 1);
    size_t lowest_ = kFarthest;
    size_t size_ = 0;
    static constexpr size_t kFarthest = 442;  // beyond the RGB cube's diagonal
};

// Seeded region growing: the folded pixels go, nearest colour first, to the
// patch whose edge reaches them.
void growInto(Partition& part, const RgbaImage& image, const std::vector<char>& folded) {
    const int w = part.width, h = part.height;
    for (int32_t& l : part.labels)
        if (l >= 0 && folded[size_t(l)]) l = kUnassigned - l;
    std::vector<Colour> means(part.patches.size());
    for (size_t p = 0; p < means.size(); ++p) means[p] = meanOf(part.patches[p]);
    GrowthQueue queue;
    auto offer = [&](int x, int y, int32_t patch) {
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const size_t j = size_t(ny) * w + nx;
            if (unassigned(part.labels[j]))
                queue.push(distance(pixelColour(image, j), means[size_t(patch)]), {uint32_t(j), patch});
        }
    };
    // Seeds: the kept pixels beside the folded ones.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!unassigned(part.labels[size_t(y) * w + x])) continue;
            for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const int32_t l = part.labels[size_t(ny) * w + nx];
                if (l >= 0) {
                    const size_t j = size_t(y) * w + x;
                    queue.push(distance(pixelColour(image, j), means[size_t(l)]), {uint32_t(j), l});
                }
            }
        }
    }
    while (!queue.empty()) {
        const GrowthQueue::Entry e = queue.pop();
        if (!unassigned(part.labels[e.pixel])) continue;
        part.labels[e.pixel] = e.patch;
        const int x = int(e.pixel % uint32_t(w)), y = int(e.pixel / uint32_t(w));
        part.patches[size_t(e.patch)].addPixel(x, y);
        offer(x, y, e.patch);
    }
    // A fringe with no flat patch in reach stays what it was.
    for (int32_t& l : part.labels)
        if (unassigned(l)) l = kUnassigned - l;
}

} // namespace

void foldFringes(Partition& part, const RgbaImage& image, int gradientStep) {
    // Once a layer of noise is gone, the patches it hid between meet flat
    // neighbours of their own: a few rounds clear a mosaic of specks.
    for (int round = 0; round < kRounds; ++round) {
        const std::vector<char> folded = explainedFringes(part, fringeCandidates(part), gradientStep);
        if (std::find(folded.begin(), folded.end(), 1) == folded.end()) return;
        growInto(part, image, folded);
        DisjointSets identity(part.patches.size());
        compact(part, identity, std::vector<char>(part.patches.size(), 0));
    }
}

} // namespace vtracer
