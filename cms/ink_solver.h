#pragma once
// Colour → ink amounts for the printer model: a multi-start
// Levenberg–Marquardt search for C, M, Y at fixed K under an ink limit, and
// the separation with grey component replacement built on it.

#include <array>
#include <optional>
#include <span>

#include "cms/printer_model.h"

namespace cms {

using Cmy = std::array<double, 3>;

struct Cmyk {
    double c = 0.0, m = 0.0, y = 0.0, k = 0.0;
};

struct InkSolution {
    Cmy inks{};
    double error = 0.0;  // Lab distance to the target
};

// Clamps to 0..1, then spreads any excess over the limit across the inks
// still in use (at most four passes).
Cmy project_inks(Cmy inks, double limit);

// Best C, M, Y (K fixed) over the seeds tried in order; stops at the first
// seed that lands within 1e-3 ΔE.
InkSolution solve_inks(const LabColor& target, std::span<const Cmy> seeds, double k, double limit);

// Black from the grey component of the CMY-only solution.
double black_for_grey(double grey);

Cmyk separate(const LabColor& target, const std::optional<Cmy>& previous);

}  // namespace cms
