/*
 * Builds the alpha channel of a ×4 enlargement by separable bicubic interpolation. A table of four
 * weights per output phase is built once and shared by every call. Each output row first
 * interpolates vertically across all input columns into a float buffer, then interpolates that
 * buffer horizontally into byte 3 of each output pixel. Source positions outside the picture are
 * clamped to the nearest edge, and each result is clamped to 0…255 and rounded.
 */
#include "upscaler/src/AlphaEnlarge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace velmora::upscale {
namespace {

constexpr int kScale = 4;

// The two polynomial pieces meet at |t| = 1 and the kernel is zero from |t| = 2 on, so only four
// neighbouring samples can ever carry weight.
double keys(double t) {
    constexpr double a = -0.75;
    t = std::fabs(t);
    if (t <= 1.0) return ((a + 2.0) * t - (a + 3.0)) * t * t + 1.0;
    if (t < 2.0) return ((a * t - 5.0 * a) * t + 8.0 * a) * t - 4.0 * a;
    return 0.0;
}

// Output pixel o reads input pixels first(o) … first(o) + 3 with these
// weights; the phase o % 4 decides them.
struct Taps {
    std::array<std::array<float, 4>, kScale> weights{};
    Taps() {
        for (int phase = 0; phase < kScale; ++phase) {
            // Worked for phase 0: source = 0.125 − 0.5 = −0.375, so base = −1 and the four taps
            // sit at distances 1.625, 0.625, −0.375 and −1.375.
            const double source = (phase + 0.5) / kScale - 0.5;
            const double base = std::floor(source);
            for (int k = 0; k < 4; ++k)
                weights[std::size_t(phase)][std::size_t(k)] = float(keys(source - (base - 1 + k)));
        }
    }
    // For o = 5: floor(5.5 / 4 − 0.5) = floor(0.875) = 0, minus 1 gives −1. This equals the
    // table's base − 1 shifted by the whole input pixel o / 4, so first() and the phase weights
    // line up.
    static int first(int o) { return int(std::floor((o + 0.5) / kScale - 0.5)) - 1; }
};

const Taps& taps() {
    // A function-local static, so the table is built on first use and shared afterwards.
    static const Taps t;
    return t;
}

}  // namespace

void enlarge_alpha(const Picture& picture, int first_row, int end_row, std::uint8_t* rows, std::size_t stride) {
    const Taps& t = taps();
    const int width = picture.width, out_width = kScale * width;
    // One output row's vertical sums per input column; each sum is reused by the four output
    // columns that read it.
    std::vector<float> vertical(static_cast<std::size_t>(width));
    for (int oy = first_row; oy < end_row; ++oy) {
        const auto& wy = t.weights[std::size_t(oy % kScale)];
        const int y0 = Taps::first(oy);
        for (int x = 0; x < width; ++x) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += wy[std::size_t(k)] * float(picture.at(x, std::clamp(y0 + k, 0, picture.height - 1))[3]);
            vertical[std::size_t(x)] = sum;
        }
        std::uint8_t* row = rows + std::size_t(oy - first_row) * stride;
        for (int ox = 0; ox < out_width; ++ox) {
            const auto& wx = t.weights[std::size_t(ox % kScale)];
            const int x0 = Taps::first(ox);
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += wx[std::size_t(k)] * vertical[std::size_t(std::clamp(x0 + k, 0, width - 1))];
            // Negative kernel lobes can push sums below 0 or above 255, so the sum is clamped
            // before adding 0.5 to round. Bytes 0–2 of the pixel are left as they were.
            row[std::size_t(ox) * 4 + 3] = std::uint8_t(std::clamp(sum, 0.0f, 255.0f) + 0.5f);
        }
    }
}

}  // namespace velmora::upscale
