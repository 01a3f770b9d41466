#pragma once
// Forward model of four-colour printing on coated paper: ink amounts to
// media-relative CIELAB. Everything here is double precision because the
// ink solver differentiates it numerically.

#include <array>

namespace cms {

struct LabColor {
    double l = 0.0;
    double a = 0.0;
    double b = 0.0;
};

namespace printer {

inline constexpr double kTotalInkLimit = 3.0;
inline constexpr double kGcrStart = 0.2;
inline constexpr double kGcrAmount = 0.95;
inline constexpr double kGcrExponent = 1.1;
inline constexpr std::array<double, 4> kDotGain = {0.14, 0.14, 0.14, 0.17};

using Xyz = std::array<double, 3>;

// The eight ink overprints without black, indexed by C = 1, M = 2, Y = 4.
extern const std::array<Xyz, 8> kPrimariesWithoutBlack;
inline constexpr Xyz kPaper = {0.8448159327719462, 0.8761832947230308, 0.7456608434685145};
// Solid black on paper minus flare.
inline constexpr Xyz kBlackMinusFlare = {0.01517262312082291, 0.01573597087826479, 0.012843218915571707};

// Flare: the share of paper white that even solid ink reflects.
Xyz flare();

// All sixteen primaries; 8..15 are 0..7 with solid black overprinted.
std::array<Xyz, 16> primaries();

// Ink amount after clamping and mid-tone dot gain.
double apply_dot_gain(double ink, double gain);

}  // namespace printer

// Media-relative Lab of the ink amounts (each clamped to 0..1).
LabColor model_lab(double c, double m, double y, double k);

}  // namespace cms
