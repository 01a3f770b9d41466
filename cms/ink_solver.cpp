/*
 * Searches for C, M, Y amounts whose model_lab colour at a fixed K matches a target Lab colour.
 * run_seed runs damped Gauss–Newton (Levenberg–Marquardt) from one start, using a
 * forward-difference Jacobian, and projects every iterate back under the ink limit. solve_inks
 * tries seeds in order and keeps the lowest error. separate solves once without black, derives K
 * from the grey component of that result, and then solves again at that K with the limit reduced
 * by K.
 */
#include "cms/ink_solver.h"

#include <algorithm>
#include <cmath>

#include "cms/engine_math.h"

namespace cms {
namespace {

using Vec3 = std::array<double, 3>;

// This is the residual model minus target, so its squared length is ΔE².
Vec3 lab_error(const Cmy& x, double k, const LabColor& target) {
    const LabColor lab = model_lab(x[0], x[1], x[2], k);
    return {lab.l - target.l, lab.a - target.a, lab.b - target.b};
}

double squared(const Vec3& e) { return e[0] * e[0] + e[1] * e[1] + e[2] * e[2]; }

struct SeedResult {
    Cmy x;
    double squared_error;
};

// Runs at most 60 iterations, each measuring a Jacobian with a 1e-5 step per ink around the
// current, already projected point.
SeedResult run_seed(const Cmy& seed, const LabColor& target, double k, double limit) {
    constexpr double kStep = 1e-5;
    Cmy x = project_inks(seed, limit);
    Vec3 e = lab_error(x, k, target);
    double err = squared(e);
    double lambda = 0.001;

    for (int iteration = 0; iteration < 60; ++iteration) {
        Matrix3 jac{};  // row: Lab component, column: ink
        for (std::size_t j = 0; j < 3; ++j) {
            Cmy xp = x;
            xp[j] += kStep;
            const Vec3 ep = lab_error(xp, k, target);
            for (std::size_t r = 0; r < 3; ++r) entry(jac, r, j) = (ep[r] - e[r]) / kStep;
        }
        // normal is JᵀJ and gradient is Jᵀe, which together form the Gauss–Newton system.
        Matrix3 normal{};
        Vec3 gradient{};
        for (std::size_t i = 0; i < 3; ++i) {
            for (std::size_t j = 0; j < 3; ++j)
                for (std::size_t r = 0; r < 3; ++r) entry(normal, i, j) += entry(jac, r, i) * entry(jac, r, j);
            for (std::size_t r = 0; r < 3; ++r) gradient[i] += entry(jac, r, i) * e[r];
        }

        bool accepted = false;
        double tried = lambda;
        Cmy next{};
        Vec3 next_e{};
        double next_err = 0.0;
        // Tries up to 8 damping values, ten times larger each time. Starting from 0.001 that is
        // 0.001 up to 1e4.
        for (int attempt = 0; attempt < 8; ++attempt, tried *= 10.0) {
            Matrix3 a = normal;
            for (std::size_t i = 0; i < 3; ++i)
                entry(a, i, i) = entry(normal, i, i) + tried * (entry(normal, i, i) + 1.0);
            const double det = determinant(a);
            // A non-finite or near-singular system skips to stronger damping.
            if (!std::isfinite(det) || std::abs(det) < 1e-12) continue;
            Cmy candidate = x;
            for (std::size_t i = 0; i < 3; ++i) {  // Cramer's rule for A·δ = −Jᵀe
                Matrix3 ai = a;
                for (std::size_t r = 0; r < 3; ++r) entry(ai, r, i) = -gradient[r];
                candidate[i] += determinant(ai) / det;
            }
            // Projecting after the step keeps every accepted point within 0..1 and the limit.
            candidate = project_inks(candidate, limit);
            const Vec3 ce = lab_error(candidate, k, target);
            const double cerr = squared(ce);
            // Only a strict decrease is accepted. If all 8 tries fail, the descent stops.
            if (cerr < err) {
                accepted = true;
                next = candidate;
                next_e = ce;
                next_err = cerr;
                break;
            }
        }
        if (!accepted) break;

        double moved = 0.0;
        for (int i = 0; i < 3; ++i) moved = std::max(moved, std::abs(next[i] - x[i]));
        x = next;
        e = next_e;
        err = next_err;
        // Stops once no ink moved more than 1e-9 or ΔE fell below about 1e-5.
        if (moved <= 1e-9 || err < 1e-10) break;
        // The next iteration starts at 0.3 × the damping that worked, with a floor of 1e-9. For
        // example, 0.01 gives 0.003.
        lambda = std::max(0.3 * tried, 1e-9);
    }
    return {x, err};
}

}  // namespace

// For example, with limit 1.5 the inks 1, 1, 0.1 lose 0.2 each, giving 0.8, 0.8, −0.1, which
// clamps to 0.8, 0.8, 0. The second pass then splits the remaining 0.1 across the two inks still
// in use, giving 0.75, 0.75, 0.
Cmy project_inks(Cmy inks, double limit) {
    for (double& v : inks) v = std::clamp(v, 0.0, 1.0);
    for (int pass = 1; pass <= 4; ++pass) {
        const double sum = inks[0] + inks[1] + inks[2];
        if (sum <= limit + 1e-12) break;
        int in_use = 0;
        for (double v : inks) in_use += v > 0.0;
        const double share = (sum - limit) / std::max(in_use, 1);
        for (double& v : inks)
            if (v > 0.0) v -= share;
        if (pass < 4)
            for (double& v : inks) v = std::clamp(v, 0.0, 1.0);
    }
    return inks;
}

// With no seeds, the zero-initialised best comes back as all-zero inks with error 0.
InkSolution solve_inks(const LabColor& target, std::span<const Cmy> seeds, double k, double limit) {
    bool have = false;
    SeedResult best{};
    for (const Cmy& seed : seeds) {
        const SeedResult r = run_seed(seed, target, k, limit);
        if (!have || r.squared_error < best.squared_error) {
            best = r;
            have = true;
        }
        // A squared error below 1e-6 means ΔE < 1e-3, so the remaining seeds are skipped.
        if (r.squared_error < 1e-6) break;
    }
    return {best.x, std::sqrt(best.squared_error)};
}

// Below kGcrStart there is no black. Above it, the remaining grey range is rescaled to 0..1,
// raised to kGcrExponent and multiplied by kGcrAmount, so grey 1 gives kGcrAmount.
double black_for_grey(double grey) {
    if (grey <= printer::kGcrStart) return 0.0;
    return printer::kGcrAmount *
           std::pow((grey - printer::kGcrStart) / (1.0 - printer::kGcrStart), printer::kGcrExponent);
}

Cmyk separate(const LabColor& target, const std::optional<Cmy>& previous) {
    constexpr std::array<Cmy, 5> kFixedSeeds = {{
        {0.3, 0.3, 0.3},
        {0.05, 0.05, 0.05},
        {0.8, 0.8, 0.8},
        {0.9, 0.2, 0.2},
        {0.2, 0.9, 0.9},
    }};
    std::array<Cmy, 8> seeds{};
    std::size_t count = 0;
    // Any previous solution is tried first, ahead of the five fixed seeds, so at most 6 of the 8
    // slots are used.
    if (previous) seeds[count++] = *previous;
    for (const Cmy& s : kFixedSeeds) seeds[count++] = s;
    const Cmy cmy = solve_inks(target, std::span(seeds.data(), count), 0.0, printer::kTotalInkLimit).inks;

    // The grey component is the smallest of C, M and Y in the black-free solution.
    const double k = black_for_grey(std::min({cmy[0], cmy[1], cmy[2]}));
    std::array<Cmy, 8> with_black{};
    std::size_t n = 0;
    // Seeds for the second solve are CMY with K removed (floored at 0), then the raw CMY, then the
    // first seeds: 2 + 6 fills all 8 slots.
    with_black[n++] = {std::max(cmy[0] - k, 0.0), std::max(cmy[1] - k, 0.0), std::max(cmy[2] - k, 0.0)};
    with_black[n++] = cmy;
    for (std::size_t i = 0; i < count; ++i) with_black[n++] = seeds[i];
    const Cmy result =
        solve_inks(target, std::span(with_black.data(), n), k, std::max(printer::kTotalInkLimit - k, 0.0)).inks;
    return {result[0], result[1], result[2], k};
}

}  // namespace cms
