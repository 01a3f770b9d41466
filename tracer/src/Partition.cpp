/*
 * Works out which patches touch and renumbers patches after merges. contactsOf scans the labels
 * once, recording each right and down side between two different non-negative labels. It buckets
 * those sides per patch by counting sort and then counts them per distinct neighbour, in ascending
 * order. adjacentPairs reads that result, and compact maps each pixel to its set's root, clearing
 * dropped roots and renumbering the rest densely.
 */
#include "tracer/src/Partition.h"

#include <algorithm>

namespace vtracer {

std::vector<std::pair<uint32_t, uint32_t>> adjacentPairs(const Partition& part) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    const Contacts contacts = contactsOf(part);
    for (uint32_t p = 0; p < contacts.size(); ++p)
        for (const Contact& c : contacts[p])
            if (c.neighbour > p) pairs.emplace_back(p, c.neighbour);
    return pairs;
}

Contacts contactsOf(const Partition& part) {
    const int w = part.width, h = part.height;
    const size_t n = part.patches.size();
    // Each side between two patches, found in one scan (sides are few beside
    // pixels), then bucketed by the patch it is seen from, once from each.
    std::vector<std::pair<uint32_t, uint32_t>> sides;
    for (int y = 0; y < h; ++y) {
        const int32_t* row = &part.labels[size_t(y) * w];
        const int32_t* below = y + 1 < h ? row + w : nullptr;
        for (int x = 0; x < w; ++x) {
            const int32_t here = row[x];
            if (here < 0) continue;
            if (x + 1 < w && row[x + 1] != here && row[x + 1] >= 0) sides.emplace_back(here, row[x + 1]);
            if (below && below[x] != here && below[x] >= 0) sides.emplace_back(here, below[x]);
        }
    }
    // start[p + 1] counts the sides seen from p, and the prefix sum turns the counts into offsets:
    // sides (0,1), (0,1), (1,2) give counts 2, 3, 1 and start 0, 2, 5, 6.
    std::vector<size_t> start(n + 1, 0);
    for (auto [a, b] : sides) {
        ++start[a + 1];
        ++start[b + 1];
    }
    for (size_t p = 0; p < n; ++p) start[p + 1] += start[p];
    std::vector<uint32_t> seen(start[n]);
    std::vector<size_t> fill(start.begin(), start.end() - 1);
    for (auto [a, b] : sides) {
        seen[fill[a]++] = b;
        seen[fill[b]++] = a;
    }
    // Sides tallied per neighbour: a long border repeats one neighbour many
    // times, and only the few distinct ones need sorting.
    Contacts contacts(n);
    std::vector<uint32_t> tally(n, 0), distinct;
    for (size_t p = 0; p < n; ++p) {
        distinct.clear();
        for (size_t i = start[p]; i < start[p + 1]; ++i)
            if (tally[seen[i]]++ == 0) distinct.push_back(seen[i]);
        std::sort(distinct.begin(), distinct.end());
        for (uint32_t q : distinct) {
            contacts[p].push_back({q, tally[q]});
            // Resetting after each use lets one n-sized tally serve every patch without clearing
            // it whole.
            tally[q] = 0;
        }
    }
    return contacts;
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
        // New indices follow the order in which each root's first pixel appears in the raster
        // scan.
        if (index[root] < 0) {
            index[root] = int32_t(kept.size());
            kept.push_back(part.patches[root]);
        }
        label = index[root];
    }
    part.patches = std::move(kept);
}

}  // namespace vtracer
