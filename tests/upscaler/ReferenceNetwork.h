#pragma once
// The network evaluated the plain way, for comparison only: planar fp32
// tensors, straight loops, every concatenation and sum spelled out.

#include <vector>

#include "upscaler/src/RrdbNet.h"

namespace velmora::upscale::testing {

struct Planes {
    int channels = 0, height = 0, width = 0;
    std::vector<float> values;  // [channel][y][x]

    float& at(int c, int y, int x) { return values[(std::size_t(c) * height + y) * width + x]; }
    float at(int c, int y, int x) const { return values[(std::size_t(c) * height + y) * width + x]; }
};

// 3 planes in, 3 planes of four times the size out.
Planes reference_rrdbnet(const RrdbNet& net, const Planes& input);

}  // namespace velmora::upscale::testing
