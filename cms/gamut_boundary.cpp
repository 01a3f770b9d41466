/*
 * Estimates the printer's gamut as a table of maximum chroma over lightness rows and hue columns,
 * and compresses colours into it. compute samples the printer model over a grid of ink amounts
 * within the total ink limit. It keeps the highest chroma per cell and the lowest lightness seen,
 * then smooths the table. map_perceptual reads the smoothed table by bilinear interpolation.
 */
#include "cms/gamut_boundary.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cms {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

int clamp_row(int r) { return std::clamp(r, 0, GamutBoundary::kRows - 1); }
// The extra addition maps negatives into range; for example, −1 becomes 71.
int wrap_column(int c) { return (c % GamutBoundary::kColumns + GamutBoundary::kColumns) % GamutBoundary::kColumns; }

}  // namespace

GamutBoundary::Table smooth_boundary(const GamutBoundary::Table& raw) {
    GamutBoundary::Table widened{};
    for (int r = 0; r < GamutBoundary::kRows; ++r) {
        for (int c = 0; c < GamutBoundary::kColumns; ++c) {
            double m = 0.0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) m = std::max(m, raw[clamp_row(r + dr)][wrap_column(c + dc)]);
            widened[r][c] = m;
        }
    }
    GamutBoundary::Table smoothed{};
    for (int r = 0; r < GamutBoundary::kRows; ++r) {
        for (int c = 0; c < GamutBoundary::kColumns; ++c) {
            double sum = 0.0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) sum += widened[clamp_row(r + dr)][wrap_column(c + dc)];
            smoothed[r][c] = sum / 9.0;
        }
    }
    return smoothed;
}

GamutBoundary GamutBoundary::compute() {
    GamutBoundary g;
    Table raw{};
    for (int ci = 0; ci <= 20; ++ci) {
        for (int mi = 0; mi <= 20; ++mi) {
            for (int yi = 0; yi <= 20; ++yi) {
                for (int ki = 0; ki <= 10; ++ki) {
                    const double c = ci / 20.0, m = mi / 20.0, y = yi / 20.0, k = ki / 10.0;
                    // The tolerance keeps ink sums that equal the limit, despite rounding error in
                    // the step values, from being dropped.
                    if (c + m + y + k > printer::kTotalInkLimit + 1e-9) continue;
                    const LabColor lab = model_lab(c, m, y, k);
                    const double chroma = std::hypot(lab.a, lab.b);
                    double hue = std::atan2(lab.b, lab.a);
                    if (hue < 0.0) hue += kTwoPi;
                    // Nearest row and column: L 51 gives row 20 (20.4 rounded), and hue 90° gives
                    // column 18. A hue that rounds up to 72 wraps to column 0.
                    const int row = clamp_row(static_cast<int>(std::round(lab.l / 100.0 * 40.0)));
                    const int column = wrap_column(static_cast<int>(std::round(hue / kTwoPi * kColumns)));
                    raw[row][column] = std::max(raw[row][column], chroma);
                    g.l_min = std::min(g.l_min, lab.l);
                }
            }
        }
    }
    g.max_chroma = smooth_boundary(raw);
    return g;
}

LabColor GamutBoundary::map_perceptual(const LabColor& target) const {
    // Lightness 0..100 is mapped onto l_min..100; for example, l_min 10 and L 50 give 55.
    const double l = l_min + std::min(target.l, 100.0) * (100.0 - l_min) / 100.0;
    double c = std::hypot(target.a, target.b);
    if (c < 1e-9) return {l, 0.0, 0.0};

    const double h = std::atan2(target.b, target.a);
    double hue = std::fmod(h, kTwoPi);
    if (hue < 0.0) hue += kTwoPi;
    const double p = hue / kTwoPi * kColumns;
    const double u = std::floor(p);
    // Hue indexes columns with wrap-around and lightness indexes rows with clamping; fu and fw
    // weight the bilinear blend.
    const double q = std::clamp(l / 100.0, 0.0, 1.0) * (kRows - 1);
    const double w = std::floor(q);
    const double fu = p - u, fw = q - w;
    const int c0 = wrap_column(static_cast<int>(u)), c1 = wrap_column(static_cast<int>(u) + 1);
    const int r0 = static_cast<int>(w), r1 = std::min(r0 + 1, kRows - 1);
    const double lower = max_chroma[r0][c0] + fu * (max_chroma[r0][c1] - max_chroma[r0][c0]);
    const double upper = max_chroma[r1][c0] + fu * (max_chroma[r1][c1] - max_chroma[r1][c0]);
    // The floor keeps c_max − knee positive, so the division in the knee step never divides by
    // zero.
    const double c_max = std::max(lower + fw * (upper - lower), 0.001);

    const double knee = 0.8 * c_max;
    // Chroma up to the knee is kept. Above it, tanh approaches c_max without reaching it: c_max 50
    // and c 60 give 40 + 10 × tanh 2 ≈ 49.6.
    if (c > knee) c = knee + (c_max - knee) * std::tanh((c - knee) / (c_max - knee));
    return {l, c * std::cos(h), c * std::sin(h)};
}

}  // namespace cms
