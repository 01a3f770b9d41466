#include "cms/builtin_rgb.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cms {
namespace {

using M3 = std::array<std::array<double, 3>, 3>;

M3 multiply(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

std::array<double, 3> multiply(const M3& a, const std::array<double, 3>& v) {
    std::array<double, 3> r{};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) r[i] += a[i][k] * v[k];
    return r;
}

double determinant(const M3& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Inverse by cofactors; nullopt when singular.
std::optional<M3> inverse(const M3& m) {
    const double det = determinant(m);
    if (!std::isfinite(det) || std::abs(det) < 1e-12) return std::nullopt;
    M3 r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            r[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
    }
    return r;
}

[[noreturn]] void stop(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    std::abort();
}

Matrix3 flat(const M3& m) {
    return {m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]};
}

M3 bradford_to_d50(const Xyz& white) {
    static constexpr M3 kBradford = {{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    static constexpr std::array<double, 3> kD50Cone = {0.99631656, 1.02043099, 0.81832442};
    const auto cone = multiply(kBradford, white);
    M3 scale{};
    for (int i = 0; i < 3; ++i) scale[i][i] = kD50Cone[i] / cone[i];
    const auto inv = inverse(kBradford);
    return multiply(multiply(*inv, scale), kBradford);
}

}  // namespace

double quantise_s15f16(double v) { return std::round(v * 65536.0) / 65536.0; }

RgbColorants rgb_colorants(const std::array<Chromaticity, 3>& primaries, const Xyz& white) {
    M3 m{};
    for (int j = 0; j < 3; ++j) {
        const auto [x, y] = primaries[j];
        m[0][j] = x / y;
        m[1][j] = 1.0;
        m[2][j] = (1.0 - x - y) / y;
    }
    const auto inv = inverse(m);
    if (!inv) stop("built-in primaries are independent");
    const auto s = multiply(*inv, white);
    M3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] = m[i][j] * s[j];

    RgbColorants result;
    if (std::abs(white[0] - 0.9642) >= 0.001 || std::abs(white[2] - 0.8249) >= 0.001) {
        const M3 adapt = bradford_to_d50(white);
        c = multiply(adapt, c);
        Matrix3 chad = flat(adapt);
        for (double& v : chad) v = quantise_s15f16(v);
        result.chromatic_adaptation = chad;
    } else {
        for (int i = 0; i < 3; ++i) {
            const double sum = c[i][0] + c[i][1] + c[i][2];
            for (double& v : c[i]) v *= kD50[i] / sum;
        }
    }

    for (auto& row : c)
        for (double& v : row) v = quantise_s15f16(v);
    for (int i = 0; i < 3; ++i) {
        int largest = 0;
        for (int j = 1; j < 3; ++j)
            if (std::abs(c[i][j]) >= std::abs(c[i][largest])) largest = j;
        const double sum = c[i][0] + c[i][1] + c[i][2];
        c[i][largest] = quantise_s15f16(c[i][largest] + (kQuantisedD50[i] - sum));
    }
    result.colorants = flat(c);
    return result;
}

}  // namespace cms
