/*
 * Models a CMYK print as a Yule–Nielsen (n = 2) Neugebauer mix of 16 primaries. These are the
 * eight black-free overprints from the table plus the same eight under black, derived by rescaling
 * towards black. model_lab applies dot gain to the four inks, weights the square roots of the
 * primaries by each ink combination's coverage, squares the sum and converts it to Lab relative to
 * paper. The root primaries are built once, on first use.
 */
#include "cms/printer_model.h"

#include <algorithm>
#include <cmath>

#include "cms/engine_math.h"

namespace cms {
namespace printer {

const std::array<Xyz, 8> kPrimariesWithoutBlack = {{
    kPaper,
    {0.1502038132682221, 0.2292984285948583, 0.52847851490426},
    {0.33032975434418177, 0.1679445651728238, 0.1501469225310832},
    {0.05668110849849438, 0.041002091106646446, 0.15668019716588216},
    {0.6916513004408217, 0.741641339333306, 0.07035091775179023},
    {0.08155645580677355, 0.18418651851244416, 0.06741661916480637},
    {0.30197774254867576, 0.16019452929599412, 0.022970684408179922},
    {0.03664265895998196, 0.03800317253679938, 0.0313488170256058},
}};

// Flare is 0.6% of the paper white.
Xyz flare() { return {0.006 * kPaper[0], 0.006 * kPaper[1], 0.006 * kPaper[2]}; }

std::array<Xyz, 16> primaries() {
    std::array<Xyz, 16> p{};
    const Xyz f = flare();
    for (int i = 0; i < 8; ++i) {
        p[i] = kPrimariesWithoutBlack[i];
        for (int ch = 0; ch < 3; ++ch) {
            // Rescales the primary's excess over flare by kBlackMinusFlare/(paper − flare). Paper
            // maps to flare + kBlackMinusFlare, and flare maps to itself. Slot i + 8 is the same
            // overprint with black set.
            p[i + 8][ch] = f[ch] + (p[i][ch] - f[ch]) * kBlackMinusFlare[ch] / (kPaper[ch] - f[ch]);
        }
    }
    return p;
}

double apply_dot_gain(double ink, double gain) {
    const double v = std::clamp(ink, 0.0, 1.0);
    // Gain peaks at mid-tone and vanishes at 0 and 1. For example, gain 0.15 at v = 0.5 gives
    // 0.65.
    return std::clamp(v + 4.0 * gain * v * (1.0 - v), 0.0, 1.0);
}

namespace {

// Yule–Nielsen with n = 2 mixes the square roots of the primaries.
struct RootPrimaries {
    std::array<Xyz, 16> roots{};
    RootPrimaries() {
        const auto p = primaries();
        for (int i = 0; i < 16; ++i) {
            for (int ch = 0; ch < 3; ++ch) roots[i][ch] = std::sqrt(std::max(p[i][ch], 0.0));
        }
    }
};

const RootPrimaries& root_primaries() {
    // The function-local static is initialised once, and C++ makes that initialisation
    // thread-safe.
    static const RootPrimaries r;
    return r;
}

}  // namespace
}  // namespace printer

LabColor model_lab(double c, double m, double y, double k) {
    using namespace printer;
    const std::array<double, 4> v = {apply_dot_gain(c, kDotGain[0]), apply_dot_gain(m, kDotGain[1]),
                                     apply_dot_gain(y, kDotGain[2]), apply_dot_gain(k, kDotGain[3])};
    const auto& roots = root_primaries().roots;
    // factor[ink][bit]: the ink's share when its bit of the primary is clear / set.
    const double factor[4][2] = {{1.0 - v[0], v[0]}, {1.0 - v[1], v[1]}, {1.0 - v[2], v[2]}, {1.0 - v[3], v[3]}};
    double sum[3] = {0.0, 0.0, 0.0};
    // Bit 0 is cyan, bit 1 magenta, bit 2 yellow and bit 3 black. The 16 weights sum to 1, so
    // all-zero inks put full weight on paper.
    for (int i = 0; i < 16; ++i) {
        const double w = factor[0][i & 1] * factor[1][(i >> 1) & 1] * factor[2][(i >> 2) & 1] * factor[3][i >> 3];
        // Zero weights are skipped, so those primaries add nothing to the sum.
        if (w == 0.0) continue;
        for (int ch = 0; ch < 3; ++ch) sum[ch] += w * roots[i][ch];
    }
    // Squaring undoes the roots, and dividing by paper makes paper the Lab white.
    const double fx = lab_f(sum[0] * sum[0] / kPaper[0]);
    const double fy = lab_f(sum[1] * sum[1] / kPaper[1]);
    const double fz = lab_f(sum[2] * sum[2] / kPaper[2]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

}  // namespace cms
