/*
 * Evaluates and inverts tone curves of four kinds: identity, pure gamma, ICC parametric types 0 to
 * 4, and sampled tables. eval_inverse uses a closed form when invert_parametric_closed accepts the
 * parameters and otherwise falls back to bisect over 0..1. Tables are inverted by binary search
 * with linear interpolation. sample, tabulate_256 and tabulate_4097 turn any curve into evenly
 * spaced float samples, and is_identity reports curves that reproduce their input.
 */
#include "cms/curve.h"

#include <algorithm>
#include <cmath>

#include "cms/engine_math.h"

namespace cms {

namespace {

// Negative input is mirrored so gamma curves stay odd: odd_pow(-0.25, 2) is -0.0625.
double odd_pow(double x, double g) { return x >= 0.0 ? std::pow(x, g) : -std::pow(-x, g); }

// (a·x + b)^g when a·x + b > 0, else 0.
double pos_pow(double ax_b, double g) { return ax_b > 0.0 ? std::pow(ax_b, g) : 0.0; }

double eval_parametric(uint16_t type, const std::array<double, 7>& p, double x) {
    const double g = p[kG], a = p[kA], b = p[kB], c = p[kC], d = p[kD], e = p[kE], f = p[kF];
    switch (type) {
        case 0: return odd_pow(x, g);
        case 1:
            if (a == 0.0 || x < -b / a || a * x + b <= 0.0) return 0.0;
            return std::pow(a * x + b, g);
        case 2:
            if (a == 0.0 || x < -b / a) return c;
            return c + pos_pow(a * x + b, g);
        case 3:
            // Curves without offset (sRGB) extend oddly below zero.
            if (x < 0.0 && b == 0.0 && d == 0.0) return -eval_parametric(type, p, -x);
            if (x >= d) return pos_pow(a * x + b, g);
            return c * x;
        case 4:
            if (x >= d) return e + pos_pow(a * x + b, g);
            return c * x + f;
        default: return x;
    }
}

// Declines (returns false) when the closed form does not apply.
bool invert_parametric_closed(uint16_t type, const std::array<double, 7>& p, double y, double& x) {
    const double g = p[kG], a = p[kA], b = p[kB], c = p[kC], d = p[kD], e = p[kE], f = p[kF];
    // A near-zero gamma would blow up 1/g, so the caller bisects instead.
    if (std::fabs(g) < 1e-12) return false;
    if (type == 0) {
        x = odd_pow(y, 1.0 / g);
        return true;
    }
    // With a = 0, inverting any segment would divide by zero; types above 4 have no closed form
    // here.
    if (type > 4 || a == 0.0) return false;
    switch (type) {
        case 1: x = y <= 0.0 ? -b / a : (std::pow(y, 1.0 / g) - b) / a; return true;
        case 2: x = y <= c ? -b / a : (std::pow(y - c, 1.0 / g) - b) / a; return true;
        case 3: {
            if (y < 0.0 && b == 0.0 && d == 0.0) {
                double neg = 0.0;
                invert_parametric_closed(type, p, -y, neg);
                x = -neg;
                return true;
            }
            // t is the curve's value at d on the power side. For sRGB, y = 0.002 is below t ≈
            // 0.00313, so x = 0.002 · 12.92 ≈ 0.0258.
            const double t = pos_pow(a * d + b, g);
            if (y < t)
                x = c == 0.0 ? 0.0 : y / c;
            else
                x = y <= 0.0 ? -b / a : (std::pow(y, 1.0 / g) - b) / a;
            return true;
        }
        case 4: {
            const double t = e + pos_pow(a * d + b, g);
            if (y < t)
                x = c == 0.0 ? 0.0 : (y - f) / c;
            else
                x = y - e <= 0.0 ? -b / a : (std::pow(y - e, 1.0 / g) - b) / a;
            return true;
        }
    }
    return false;
}

double bisect(const Curve& curve, double y) {
    // The direction comes from the endpoints. Sixty halvings narrow [0, 1] to 2^-60, and a y
    // outside the curve's range ends at 0 or 1.
    const double f0 = curve.eval(0.0), f1 = curve.eval(1.0);
    const bool increasing = f0 <= f1;
    double lo = 0.0, hi = 1.0;
    for (int pass = 0; pass < 60; ++pass) {
        const double mid = (lo + hi) / 2.0;
        if (increasing != (curve.eval(mid) < y))
            hi = mid;
        else
            lo = mid;
    }
    return (lo + hi) / 2.0;
}

float eval_table(const std::vector<float>& t, double xd) {
    const std::size_t n = t.size();
    const float x = float(xd);
    // An empty table acts as identity and a one-entry table as a constant; x is clamped before
    // lookup.
    if (n == 0) return x;
    if (n == 1) return t[0];
    const LatticeCell cell = lattice_cell(std::clamp(x, 0.0f, 1.0f), uint32_t(n));
    return t[cell.node] + cell.fraction * (t[cell.node + 1] - t[cell.node]);
}

double invert_table(const std::vector<float>& t, double yd) {
    const std::size_t n = t.size();
    if (n < 2) return yd;
    const float y = float(yd);
    const float last = float(n - 1);
    const bool increasing = t[n - 1] >= t[0];
    auto same = [](float u, float v) { return std::fabs(u - v) <= 1e-7f; };

    // A y at or before the first entry returns the last index of the leading flat run. For {0, 0,
    // 0.5, 1} with y = 0 that is 1/3; an all-flat table gives 1.
    if (increasing ? y <= t[0] : y >= t[0]) {
        for (std::size_t i = 1; i < n; ++i)
            if (!same(t[i], t[0])) return float(i - 1) / last;
        return 1.0;
    }
    // A y at or past the last entry returns the first index of the trailing flat run. For {0, 0.5,
    // 1, 1} with y = 1 that is 2/3.
    if (increasing ? y >= t[n - 1] : y <= t[n - 1]) {
        std::size_t k = n;
        while (k > 0 && same(t[k - 1], t[n - 1])) --k;
        return float(k) / last;
    }
    std::size_t lo = 0, hi = n - 1;
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (increasing != (t[mid] < y))
            hi = mid;
        else
            lo = mid;
    }
    const float span = t[hi] - t[lo];
    // Example: table {0, 0.25, 1} with y = 0.625 settles on lo 1 and hi 2, so f = 0.375 / 0.75 =
    // 0.5 and the result is 1.5 / 2 = 0.75. Equal neighbours give the middle of their cell.
    const float f = std::fabs(span) > 1e-12f ? (y - t[lo]) / span : 0.5f;
    return (float(lo) + f) / last;
}

}  // namespace

double Curve::eval(double x) const {
    switch (kind) {
        case CurveKind::Identity: return x;
        case CurveKind::Gamma: return odd_pow(x, gamma);
        case CurveKind::Parametric: return eval_parametric(function_type, params, x);
        case CurveKind::Table: return eval_table(table, x);
    }
    return x;
}

double Curve::eval_inverse(double y) const {
    switch (kind) {
        case CurveKind::Identity: return y;
        case CurveKind::Gamma:
            if (std::fabs(gamma) < 1e-12) return y;
            return odd_pow(y, 1.0 / gamma);
        case CurveKind::Parametric: {
            double x = 0.0;
            if (invert_parametric_closed(function_type, params, y, x)) return x;
            return bisect(*this, y);
        }
        case CurveKind::Table: return invert_table(table, y);
    }
    return y;
}

std::vector<float> Curve::sample(std::size_t n) const {
    std::vector<float> out(n);
    // n = 1 gives the curve's value at 0; n = 0 gives an empty vector.
    if (n == 1) out[0] = float(eval(0.0));
    if (n < 2) return out;
    for (std::size_t i = 0; i < n; ++i) out[i] = float(eval(double(i) / double(n - 1)));
    return out;
}

std::vector<float> Curve::tabulate_256() const { return sample(256); }

std::vector<float> Curve::tabulate_4097() const {
    std::vector<float> out(4097);
    // Entry j is the value at j / 4096, so index 4096 holds the value at 1.
    for (std::size_t j = 0; j < 4096; ++j) out[j] = float(eval(double(j) / 4096.0));
    out[4096] = float(eval(1.0));
    return out;
}

bool Curve::is_identity() const {
    switch (kind) {
        case CurveKind::Identity: return true;
        case CurveKind::Gamma: return std::fabs(gamma - 1.0) < 1e-9;
        case CurveKind::Parametric: return function_type == 0 && std::fabs(params[kG] - 1.0) < 1e-9;
        case CurveKind::Table: {
            const std::size_t n = table.size();
            // A one-entry table is a constant, never identity. An empty table passes, matching
            // eval_table, which returns x for it. Every entry must lie within 1/65535 of the ramp
            // k/(n−1), and a NaN entry fails the negated test.
            if (n == 1) return false;
            for (std::size_t k = 0; k < n; ++k)
                if (!(std::fabs(double(table[k]) - double(k) / double(n - 1)) < 1.0 / 65535.0)) return false;
            return true;
        }
    }
    return false;
}

}  // namespace cms
