#include "tracer/src/PixelGrowing.h"

#include <algorithm>
#include <cmath>

namespace vtracer {
namespace {

// Folded pixels wait as -2 - label, so that a pixel no kept patch reaches
// can go back to what it was.
constexpr int32_t kUnassigned = -2;
bool unassigned(int32_t label) { return label <= kUnassigned; }

struct Mean {
    double r, g, b;
};

double colourDistance(const RgbaImage& image, size_t pixel, const Mean& m) {
    const uint8_t* p = &image.pixels[pixel * 4];
    return std::hypot(p[0] - m.r, p[1] - m.g, p[2] - m.b);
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

}  // namespace

void handOverPixels(Partition& part, const RgbaImage& image, const std::vector<char>& folded) {
    const int w = part.width, h = part.height;
    for (int32_t& l : part.labels)
        if (l >= 0 && folded[size_t(l)]) l = kUnassigned - l;
    std::vector<Mean> means(part.patches.size());
    for (size_t p = 0; p < means.size(); ++p)
        means[p] = {part.patches[p].meanR(), part.patches[p].meanG(), part.patches[p].meanB()};
    GrowthQueue queue;
    auto offer = [&](int x, int y, int32_t patch) {
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const size_t j = size_t(ny) * w + nx;
            if (unassigned(part.labels[j]))
                queue.push(colourDistance(image, j, means[size_t(patch)]), {uint32_t(j), patch});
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
                    queue.push(colourDistance(image, j, means[size_t(l)]), {uint32_t(j), l});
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

}  // namespace vtracer
