#pragma once
// The printer's reachable chroma per lightness and hue, and the perceptual
// mapping that compresses any colour into it.

#include <array>

#include "cms/printer_model.h"

namespace cms {

struct GamutBoundary {
    static constexpr int kRows = 41;     // lightness 0..100 in steps of 2.5
    static constexpr int kColumns = 72;  // hue in steps of 5 degrees

    using Table = std::array<std::array<double, kColumns>, kRows>;

    Table max_chroma{};  // after both smoothing passes
    double l_min = 100.0;

    // Samples the model over the ink-limited CMYK cube and smooths the result.
    static GamutBoundary compute();

    // Black point scaling onto the printable black, then a soft knee that
    // pulls chroma beyond 80 % of the boundary towards it, hue kept.
    LabColor map_perceptual(const LabColor& target) const;
};

// The two passes that close holes between sampled cells: a 3×3 maximum, then a
// 3×3 mean. Rows clamp at the ends, hue columns wrap around.
GamutBoundary::Table smooth_boundary(const GamutBoundary::Table& raw);

}  // namespace cms
