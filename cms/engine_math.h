#pragma once
// The engine's small pieces of arithmetic, each written once: 3×3 matrices,
// the CIELAB companding function, clamping to the unit range and locating a
// value on a lattice axis. Everything is inline: these sit on hot paths and
// in code whose results are compared byte for byte, so every caller must
// compute exactly the same operations in the same order.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace cms {

using Xyz = std::array<double, 3>;
using Matrix3 = std::array<double, 9>;  // row-major

// ---- 3×3 matrices --------------------------------------------------------

inline double& entry(Matrix3& m, std::size_t row, std::size_t column) { return m[row * 3 + column]; }
inline double entry(const Matrix3& m, std::size_t row, std::size_t column) { return m[row * 3 + column]; }

// a·b; each entry summed from zero in column order.
inline Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
    Matrix3 r{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t k = 0; k < 3; ++k) entry(r, i, j) += entry(a, i, k) * entry(b, k, j);
    return r;
}

inline Xyz multiply(const Matrix3& a, const Xyz& v) {
    Xyz r{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 3; ++k) r[i] += entry(a, i, k) * v[k];
    return r;
}

// Expansion along the first row.
inline double determinant(const Matrix3& m) {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// Inverse by cofactors; none when the determinant is not finite or its
// magnitude is below 1e-12 (the matrix is then singular for our purposes).
inline std::optional<Matrix3> invert(const Matrix3& m) {
    const double det = determinant(m);
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
    Matrix3 r{};
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            // Cyclic indices give the cofactor its sign without a factor −1.
            const std::size_t r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            entry(r, i, j) = (entry(m, r0, c0) * entry(m, r1, c1) - entry(m, r0, c1) * entry(m, r1, c0)) / det;
        }
    }
    return r;
}

// ---- CIELAB --------------------------------------------------------------

// The CIE's exact ratios rather than the rounded 0.008856 and 903.3, so that
// the two branches meet.
inline constexpr double kLabEpsilon = 216.0 / 24389.0;
inline constexpr double kLabKappa = 24389.0 / 27.0;

// f(t) of the XYZ → Lab conversion, in the caller's precision.
template <class T>
inline T lab_f(T t) {
    return t > T(kLabEpsilon) ? std::cbrt(t) : (T(kLabKappa) * t + T(16)) / T(116);
}

// f⁻¹, the Lab → XYZ direction.
template <class T>
inline T lab_f_inverse(T f) {
    const T f3 = f * f * f;
    return f3 > T(kLabEpsilon) ? f3 : (T(116) * f - T(16)) / T(kLabKappa);
}

// ---- Clamping and lattice cells ------------------------------------------

// v limited to 0..1. NaN becomes 0: the comparisons are written so that a
// NaN fails the first one, and whatever follows (a byte, a table index)
// then stays defined.
inline float clamp01(float v) {
    v = v > 0.0f ? v : 0.0f;
    return v < 1.0f ? v : 1.0f;
}

// Table index of a position: floor for ordinary values, 0 for NaN and
// negatives, saturating for huge values, so a lookup can never leave its
// table whatever float arrives.
inline std::size_t floor_index(float p) {
    if (!(p >= 0.0f)) return 0;
    if (p >= 4294967296.0f) return 4294967295u;
    return std::size_t(p);
}

// Where a value 0..1 falls on a lattice axis of `points` nodes: the lower
// node of its cell and the position inside the cell. The last cell is
// closed, so 1 lands on it with fraction 1. An axis of fewer than two
// points has one cell, node 0, fraction 0.
struct LatticeCell {
    std::size_t node = 0;
    float fraction = 0.0f;
};

inline LatticeCell lattice_cell(float x, uint32_t points) {
    if (points < 2) return {};
    const float p = x * float(points - 1);
    const std::size_t node = std::min<std::size_t>(floor_index(p), points - 2);
    return {node, p - float(node)};
}

}  // namespace cms
