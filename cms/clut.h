#pragma once
// Colour lookup tables: a regular grid over the unit hypercube of 1..15
// inputs with 1..15 outputs per node, the last input varying fastest.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace cms {

class Clut {
public:
    static constexpr std::size_t kMaxChannels = 15;

    // Stops the program on "bad CLUT dimensions" (inputs or outputs outside
    // 1..15) and "CLUT data length" (samples not outputs × product of the
    // counts, counts below 2 taken as 1). Callers guarantee both.
    Clut(std::vector<uint32_t> grid, uint32_t output_channels, std::vector<float> samples);

    // Builds a table by calling f(coordinates, outputs) on every node in
    // node order; the coordinate of index i on an axis of n points is
    // i / (n - 1), or 0 when n is 1. f: void(std::span<const float>, std::span<float>).
    template <class F>
    static Clut sample(std::vector<uint32_t> grid, uint32_t output_channels, F&& f);

    // The same, with `for_nodes(count, fill)` deciding how the node range
    // [0, count) is split: it calls fill(first, last) over disjoint ranges
    // that cover it, possibly on several threads at once. The result does
    // not depend on the split.
    template <class F, class ForNodes>
    static Clut sample(std::vector<uint32_t> grid, uint32_t output_channels, F&& f, ForNodes&& for_nodes);

    std::size_t input_channels() const { return grid_.size(); }
    uint32_t output_channels() const { return output_channels_; }
    const std::vector<uint32_t>& grid() const { return grid_; }
    const std::vector<uint32_t>& strides() const { return strides_; }
    const std::vector<float>& samples() const { return samples_; }

    // Interpolates input_channels() values into output_channels() values:
    // linear for 1 input, tetrahedral for 3, tetrahedral plus linear for 4,
    // multilinear otherwise. Allocates nothing. `in` and `out` may be the
    // same array: every input is read before any output is written.
    void eval(const float* in, float* out) const;
    void eval(std::span<const float> in, std::span<float> out) const { eval(in.data(), out.data()); }

    // The three-input kernel on a precomputed base offset (sum of the
    // per-axis node offsets) and per-axis fractions 0..1.
    void eval_u8_tetrahedral(uint32_t base, float rx, float ry, float rz, float* out) const;

    friend bool operator==(const Clut&, const Clut&) = default;

    // Count of samples a grid needs (counts below 2 taken as 1); 0 when the
    // count overflows std::size_t.
    static std::size_t required_length(std::span<const uint32_t> grid, uint32_t output_channels);

private:
    static void check_dimensions(std::size_t inputs, uint32_t outputs);
    // The coordinates of node `node`, as sample passes them.
    static void node_coordinates(std::span<const uint32_t> grid, std::size_t node, float* coords);

    std::vector<uint32_t> grid_;
    uint32_t output_channels_ = 0;
    std::vector<float> samples_;
    std::vector<uint32_t> strides_;
};

inline void Clut::node_coordinates(std::span<const uint32_t> grid, std::size_t node, float* coords) {
    std::size_t rest = node;
    for (std::size_t k = grid.size(); k-- > 0;) {
        const std::size_t count = grid[k] < 2 ? 1 : grid[k];
        const std::size_t index = rest % count;
        rest /= count;
        coords[k] = grid[k] < 2 ? 0.0f : float(index) / float(grid[k] - 1);
    }
}

template <class F, class ForNodes>
Clut Clut::sample(std::vector<uint32_t> grid, uint32_t output_channels, F&& f, ForNodes&& for_nodes) {
    check_dimensions(grid.size(), output_channels);
    const std::size_t length = required_length(grid, output_channels);
    const std::size_t nodes = output_channels ? length / output_channels : 0;
    std::vector<float> samples(length);
    for_nodes(nodes, [&](std::size_t first, std::size_t last) {
        float coords[kMaxChannels];
        for (std::size_t node = first; node < last; ++node) {
            node_coordinates(grid, node, coords);
            f(std::span<const float>(coords, grid.size()),
              std::span<float>(samples.data() + node * output_channels, output_channels));
        }
    });
    return Clut(std::move(grid), output_channels, std::move(samples));
}

template <class F>
Clut Clut::sample(std::vector<uint32_t> grid, uint32_t output_channels, F&& f) {
    return sample(std::move(grid), output_channels, std::forward<F>(f),
                  [](std::size_t nodes, auto&& fill) { fill(std::size_t(0), nodes); });
}

}  // namespace cms
