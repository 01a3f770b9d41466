/*
 * Evaluates a colour lookup table by interpolation. The constructor checks the grid and sample
 * count and derives per-axis strides. eval turns each input into an Axis (fraction, node offset,
 * step) with locate and sums the offsets into a base sample index. It then dispatches on input
 * count to the linear, tetrahedral, tetrahedral-plus-linear or multilinear kernel.
 * eval_u8_tetrahedral reaches the three-input kernel directly with a base the caller has computed.
 */
#include "cms/clut.h"

#include <algorithm>
#include <limits>

#include "cms/engine_math.h"
#include "cms/fatal.h"
#include "cms/tetrahedron.h"

namespace cms {

namespace {

// Per-axis cell of an input value: fraction r, node offset and step.
struct Axis {
    float r;
    std::size_t offset;
    std::size_t step;
};

// Unlike clamp01, a NaN input stays NaN here: the cell is then the first
// one and the result NaN, so a broken input shows instead of passing as 0.
inline Axis locate(float x, uint32_t n, uint32_t stride) {
    if (x < 0.0f)
        x = 0.0f;
    else if (x > 1.0f)
        x = 1.0f;
    // A single-point axis adds no offset and has a zero step, so it never moves off node 0.
    if (n < 2) return {0.0f, 0, 0};
    const LatticeCell cell = lattice_cell(x, n);
    return {cell.fraction, cell.node * stride, stride};
}

// V0 + w1 (V1 − V0) + w2 (V2 − V1) + w3 (V3 − V2) along the path that visits
// the axes in order of decreasing fraction.
inline void tetrahedral(const float* s, std::size_t base, float rx, float ry, float rz, std::size_t sx, std::size_t sy,
                        std::size_t sz, uint32_t outputs, float* out) {
    const TetrahedronPaths paths(sx, sy, sz);
    const float r[3] = {rx, ry, rz};
    // Worked case: rx 0.7, ry 0.2, rz 0.5 gives w1 0.7, w2 0.5, w3 0.2, so out = 0.3·V0 + 0.2·V1 +
    // 0.3·V2 + 0.2·V3. The corner weights always sum to 1.
    const unsigned k = tetrahedron(rx, ry, rz);
    const std::size_t v1 = paths.first_step[k], v2 = paths.second_step[k];
    const auto& order = TetrahedronPaths::kWeightOrder[k];
    const float w1 = r[order[0]], w2 = r[order[1]], w3 = r[order[2]];
    const float* p0 = s + base;
    const float* p1 = p0 + v1;
    const float* p2 = p0 + v2;
    // The opposite corner lies one step along every axis.
    const float* p3 = p0 + sx + sy + sz;
    for (uint32_t c = 0; c < outputs; ++c) {
        const float a = p0[c], b = p1[c], d = p2[c], e = p3[c];
        out[c] = a + w1 * (b - a) + w2 * (d - b) + w3 * (e - d);
    }
}

}  // namespace

void Clut::check_dimensions(std::size_t inputs, uint32_t outputs) {
    if (inputs < 1 || inputs > kMaxChannels || outputs < 1 || outputs > kMaxChannels) fatal("bad CLUT dimensions");
}

std::size_t Clut::required_length(std::span<const uint32_t> grid, uint32_t output_channels) {
    // Example: grid {17, 17, 17} with 3 outputs needs 3·17·17·17 = 14739 samples.
    std::size_t length = output_channels;
    for (uint32_t count : grid) {
        const std::size_t c = count < 2 ? 1 : count;
        // The limit is checked before multiplying so the product cannot wrap; 0 is the overflow
        // signal.
        if (length > std::numeric_limits<std::size_t>::max() / c) return 0;
        length *= c;
    }
    return length;
}

Clut::Clut(std::vector<uint32_t> grid, uint32_t output_channels, std::vector<float> samples)
    : grid_(std::move(grid)), output_channels_(output_channels), samples_(std::move(samples)) {
    check_dimensions(grid_.size(), output_channels_);
    const std::size_t length = required_length(grid_, output_channels_);
    // The uint32_t limit keeps every offset within the 32-bit strides and the base that
    // eval_u8_tetrahedral takes.
    if (length == 0 || samples_.size() != length || length > std::numeric_limits<uint32_t>::max())
        fatal("CLUT data length");
    strides_.resize(grid_.size());
    uint32_t stride = output_channels_;
    // Strides are built from the last axis backward because it varies fastest. For grid {17, 17,
    // 17} and 3 outputs they come out as {867, 51, 3}.
    for (std::size_t k = grid_.size(); k-- > 0;) {
        strides_[k] = stride;
        stride *= grid_[k] < 2 ? 1 : grid_[k];
    }
}

namespace {

void eval_linear(const float* s, std::size_t base, const Axis& axis, uint32_t outs, float* out) {
    const float* lo = s + base;
    // On a single-point axis the node value is copied unchanged.
    if (axis.step == 0) {
        std::copy(lo, lo + outs, out);
        return;
    }
    const float* hi = lo + axis.step;
    for (uint32_t c = 0; c < outs; ++c) out[c] = lo[c] + axis.r * (hi[c] - lo[c]);
}

// Dimension 0 linearly between two tetrahedral interpolations of the rest;
// the upper one only when it carries weight.
void eval_four_inputs(const float* s, std::size_t base, const Axis* ax, uint32_t outs, float* out) {
    tetrahedral(s, base, ax[1].r, ax[2].r, ax[3].r, ax[1].step, ax[2].step, ax[3].step, outs, out);
    const float r0 = ax[0].r;
    // Axis 0 varies slowest, so its step jumps to the matching cell in the next block of the other
    // three axes.
    if (r0 > 0.0f && ax[0].step != 0) {
        float upper[Clut::kMaxChannels];
        tetrahedral(s, base + ax[0].step, ax[1].r, ax[2].r, ax[3].r, ax[1].step, ax[2].step, ax[3].step, outs, upper);
        for (uint32_t c = 0; c < outs; ++c) out[c] = out[c] + r0 * (upper[c] - out[c]);
    }
}

// Every corner of the cell weighted by the product of its per-axis
// weights; corners of weight 0 are not read.
void eval_multilinear(const float* s, std::size_t base, const Axis* ax, std::size_t n, uint32_t outs, float* out) {
    std::fill(out, out + outs, 0.0f);
    const std::size_t corners = std::size_t(1) << n;
    for (std::size_t corner = 0; corner < corners; ++corner) {
        float weight = 1.0f;
        std::size_t offset = base;
        for (std::size_t k = 0; k < n; ++k) {
            if (corner & (std::size_t(1) << k)) {
                weight *= ax[k].r;
                offset += ax[k].step;
            } else {
                weight *= 1.0f - ax[k].r;
            }
        }
        // A single-point axis has fraction 0, so every corner that steps along it weighs 0 and is
        // skipped. With 15 inputs the loop still visits 32768 corners.
        if (weight == 0.0f) continue;
        const float* node = s + offset;
        for (uint32_t c = 0; c < outs; ++c) out[c] += weight * node[c];
    }
}

}  // namespace

void Clut::eval(const float* in, float* out) const {
    const std::size_t n = grid_.size();
    const float* s = samples_.data();
    const uint32_t outs = output_channels_;
    Axis ax[kMaxChannels];
    std::size_t base = 0;
    for (std::size_t k = 0; k < n; ++k) {
        ax[k] = locate(in[k], grid_[k], strides_[k]);
        // base becomes the sample index of the cell's lowest corner.
        base += ax[k].offset;
    }
    switch (n) {
        case 1: return eval_linear(s, base, ax[0], outs, out);
        case 3: return tetrahedral(s, base, ax[0].r, ax[1].r, ax[2].r, ax[0].step, ax[1].step, ax[2].step, outs, out);
        case 4: return eval_four_inputs(s, base, ax, outs, out);
        // Two inputs and five or more take the multilinear path.
        default: return eval_multilinear(s, base, ax, n, outs, out);
    }
}

void Clut::eval_u8_tetrahedral(uint32_t base, float rx, float ry, float rz, float* out) const {
    // This path bypasses locate, so single-point axes get their zero step here.
    const std::size_t sx = grid_[0] < 2 ? 0 : strides_[0];
    const std::size_t sy = grid_[1] < 2 ? 0 : strides_[1];
    const std::size_t sz = grid_[2] < 2 ? 0 : strides_[2];
    tetrahedral(samples_.data(), base, rx, ry, rz, sx, sy, sz, output_channels_, out);
}

}  // namespace cms
