#pragma once
// Colorant matrices of the built-in RGB working spaces, computed from
// primaries and white the way ICC v4 display profiles expect: adapted to D50
// with Bradford, quantised to s15Fixed16, rows summing to the quantised D50.

#include <array>
#include <optional>

#include "cms/profile.h"

namespace cms {

// x = 0.3127, y = 0.3290 with Y = 1.
inline constexpr Xyz kD65 = {0.9504559270516716, 1.0, 1.0890577507598784};
// D50 as ICC headers store it: 63190/65536, 1, 54061/65536.
inline constexpr Xyz kQuantisedD50 = {0.964202880859375, 1.0, 0.8249053955078125};

struct Chromaticity {
    double x, y;
};

struct RgbColorants {
    Matrix3 colorants{};                          // column j = XYZ of primary j
    std::optional<Matrix3> chromatic_adaptation;  // absent when the white is D50
};

// Stops the program when the primaries are linearly dependent, which the
// built-in table can never cause.
RgbColorants rgb_colorants(const std::array<Chromaticity, 3>& primaries, const Xyz& white);

// round(v·65536)/65536, halves away from zero.
double quantise_s15f16(double v);

}  // namespace cms
