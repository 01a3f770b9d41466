#pragma once
// Clut::sample with the nodes shared out on the work pool: building a
// lattice means evaluating a whole pipeline at tens of thousands of nodes,
// each independent of the others.

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "cms/clut.h"

namespace cms {

template <class F>
Clut sample_on_pool(std::vector<uint32_t> grid, uint32_t output_channels, F&& f) {
    return Clut::sample(std::move(grid), output_channels, std::forward<F>(f), [](std::size_t nodes, auto&& fill) {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, nodes, 512),
                          [&](const tbb::blocked_range<std::size_t>& r) { fill(r.begin(), r.end()); });
    });
}

}  // namespace cms
