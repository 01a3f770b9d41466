#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "tracer/src/DisjointSets.h"

namespace vtracer {

// Colour sums and extent of a patch of pixels while regions are being formed.
struct Patch {
    long long r = 0, g = 0, b = 0;
    long long weight = 0;  // pixels whose colour is in the sums
    int minX = 0, minY = 0, maxX = -1, maxY = -1;

    double meanR() const { return double(r) / double(weight); }
    double meanG() const { return double(g) / double(weight); }
    double meanB() const { return double(b) / double(weight); }
    double distance(const Patch& o) const {
        const double dr = meanR() - o.meanR(), dg = meanG() - o.meanG(), db = meanB() - o.meanB();
        return std::sqrt(dr * dr + dg * dg + db * db);
    }
    void addColour(const Patch& o) {
        r += o.r;
        g += o.g;
        b += o.b;
        weight += o.weight;
        addExtent(o);
    }
    // Area taken over without its colour: the patch keeps its own.
    void addExtent(const Patch& o) {
        minX = std::min(minX, o.minX);
        minY = std::min(minY, o.minY);
        maxX = std::max(maxX, o.maxX);
        maxY = std::max(maxY, o.maxY);
    }
    void addPixel(int x, int y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
};

// Every opaque pixel labelled with the patch it belongs to.
struct Partition {
    int width = 0;
    int height = 0;
    std::vector<int32_t> labels;  // -1 where transparent
    std::vector<Patch> patches;
};

// Neighbouring pairs of distinct patches (4-connected), each pair once.
std::vector<std::pair<uint32_t, uint32_t>> adjacentPairs(const Partition& part);

// Shared pixel sides between two patches.
struct Contact {
    uint32_t neighbour;
    uint32_t sides;
};
using Contacts = std::vector<std::vector<Contact>>;

// For each patch, its neighbours with the number of pixel sides they share.
Contacts contactsOf(const Partition& part);

// Relabels the pixels by the root of their patch in `sets`, dropping the roots
// marked in `dropped`; the roots' patches are kept as they are and numbered
// densely in order of first appearance.
void compact(Partition& part, DisjointSets& sets, const std::vector<char>& dropped);

}  // namespace vtracer
