#pragma once

#include <cstdint>
#include <numeric>
#include <vector>

namespace vtracer {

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

}  // namespace vtracer
