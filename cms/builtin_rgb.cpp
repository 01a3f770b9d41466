/*
 * Computes the XYZ colorant matrix of an RGB space from its primaries and white, then fits it to
 * ICC v4 display conventions. rgb_colorants solves for the primary scales and, when the white is
 * not D50, adapts the matrix with bradford_to_d50. It then quantises every entry with
 * quantise_s15f16.
 */
#include "cms/builtin_rgb.h"

#include <cmath>

#include "cms/engine_math.h"
#include "cms/fatal.h"

namespace cms {
namespace {

// Scales the white's cone response to that of D50 and maps back: inverse(B)·diag(D50 cone /
// cone)·B.
Matrix3 bradford_to_d50(const Xyz& white) {
    static constexpr Matrix3 kBradford = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
    static constexpr Xyz kD50Cone = {0.99631656, 1.02043099, 0.81832442};
    const Xyz cone = multiply(kBradford, white);
    Matrix3 scale{};
    for (std::size_t i = 0; i < 3; ++i) entry(scale, i, i) = kD50Cone[i] / cone[i];
    const auto inverse = invert(kBradford);
    return multiply(multiply(*inverse, scale), kBradford);
}

}  // namespace

// Example: 0.1 becomes round(6553.6) = 6554, which gives 6554 / 65536 = 0.100006103515625.
double quantise_s15f16(double v) { return std::round(v * 65536.0) / 65536.0; }

RgbColorants rgb_colorants(const std::array<Chromaticity, 3>& primaries, const Xyz& white) {
    Matrix3 m{};
    for (std::size_t j = 0; j < 3; ++j) {
        const auto [x, y] = primaries[j];
        // Each column is the primary's XYZ at Y = 1, that is (x/y, 1, (1−x−y)/y).
        entry(m, 0, j) = x / y;
        entry(m, 1, j) = 1.0;
        entry(m, 2, j) = (1.0 - x - y) / y;
    }
    const auto inverse = invert(m);
    if (!inverse) fatal("built-in primaries are independent");
    // s holds the scale of each primary so that the three scaled columns add up to the white.
    const Xyz s = multiply(*inverse, white);
    Matrix3 c{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) entry(c, i, j) = entry(m, i, j) * s[j];

    RgbColorants result;
    if (std::abs(white[0] - kD50[0]) >= 0.001 || std::abs(white[2] - kD50[2]) >= 0.001) {
        const Matrix3 adapt = bradford_to_d50(white);
        c = multiply(adapt, c);
        Matrix3 chad = adapt;
        for (double& v : chad) v = quantise_s15f16(v);
        result.chromatic_adaptation = chad;
    } else {
        for (std::size_t i = 0; i < 3; ++i) {
            const double sum = entry(c, i, 0) + entry(c, i, 1) + entry(c, i, 2);
            for (std::size_t j = 0; j < 3; ++j) entry(c, i, j) *= kD50[i] / sum;
        }
    }

    for (double& v : c) v = quantise_s15f16(v);
    for (std::size_t i = 0; i < 3; ++i) {
        std::size_t largest = 0;
        for (std::size_t j = 1; j < 3; ++j)
            if (std::abs(entry(c, i, j)) >= std::abs(entry(c, i, largest))) largest = j;
        const double sum = entry(c, i, 0) + entry(c, i, 1) + entry(c, i, 2);
        // Rounding leaves a row off its target by a multiple of 1/65536. That residue goes into
        // the largest-magnitude entry, with later columns winning ties, so each row sums exactly
        // to kQuantisedD50.
        entry(c, i, largest) = quantise_s15f16(entry(c, i, largest) + (kQuantisedD50[i] - sum));
    }
    result.colorants = c;
    return result;
}

}  // namespace cms
