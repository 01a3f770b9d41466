#pragma once
// One-dimensional tone curves: evaluation, inversion and tabulation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cms {

enum class CurveKind : uint8_t { Identity, Gamma, Parametric, Table };

// Parameter indices of a parametric curve, in ICC order g, a, b, c, d, e, f.
enum ParamIndex : std::size_t { kG = 0, kA, kB, kC, kD, kE, kF };

struct Curve {
    CurveKind kind = CurveKind::Identity;
    double gamma = 1.0;              // Gamma: the exponent
    uint16_t function_type = 0;      // Parametric: 0..4 (0 behaves like Gamma)
    std::array<double, 7> params{};  // Parametric: g, a, b, c, d, e, f (unused ones 0)
    std::vector<float> table;        // Table: samples, normally 0..1

    static Curve identity() { return Curve{}; }
    static Curve gamma_curve(double g) {
        Curve c;
        c.kind = CurveKind::Gamma;
        c.gamma = g;
        return c;
    }
    static Curve parametric(uint16_t function_type, const std::array<double, 7>& params) {
        Curve c;
        c.kind = CurveKind::Parametric;
        c.function_type = function_type;
        c.params = params;
        return c;
    }
    static Curve from_table(std::vector<float> samples) {
        Curve c;
        c.kind = CurveKind::Table;
        c.table = std::move(samples);
        return c;
    }

    // Analytic kinds compute in double; tables interpolate in float and
    // clamp their input to 0..1.
    double eval(double x) const;
    double eval_inverse(double y) const;

    // n values (n >= 2) at x = i / (n - 1).
    std::vector<float> sample(std::size_t n) const;
    // 256 values at x = j / 255.
    std::vector<float> tabulate_256() const;
    // 4097 values: j / 4096 for j < 4096, and eval(1.0) last, so that
    // v * 4096 can be interpolated without clamping v to 1 first.
    std::vector<float> tabulate_4097() const;

    bool is_identity() const;

    friend bool operator==(const Curve&, const Curve&) = default;
};

}  // namespace cms
