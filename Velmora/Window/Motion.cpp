/*
 * Two easing curves that map elapsed time to progress: a quadratic ease-out over quickMs, and the
 * step response of an underdamped spring, whose settle time comes from the envelope of its decay.
 */
#include "Velmora/Window/Motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora::Motion {

namespace {

// About 16.53 rad/s; with damping 0.86 the decay is about 14.22 per second and the damped
// frequency about 8.44 rad/s.
constexpr double omega = 2 * std::numbers::pi / paperResponseSeconds;
constexpr double decay = paperDamping * omega;
const double dampedOmega = omega * std::sqrt(1 - paperDamping * paperDamping);
constexpr double restTolerance = 1e-3;

}  // namespace

double quick(double elapsedMs) {
    const double t = std::clamp(elapsedMs / quickMs, 0.0, 1.0);
    // Example: 75 ms gives t 0.5 and a result of 0.75.
    return 1 - (1 - t) * (1 - t);
}

double paperSettleMs() {
    // The distance left never exceeds its envelope e^(−decay t) · omega / dampedOmega.
    static const double seconds = std::log(omega / dampedOmega / restTolerance) / decay;
    return seconds * 1000;
}

double paper(double elapsedMs) {
    // Negatives, zero and NaN all give 0.
    if (!(elapsedMs > 0)) return 0;
    if (elapsedMs >= paperSettleMs()) return 1;
    const double t = elapsedMs / 1000;
    // The distance left of a unit step from rest, for a spring below critical damping.
    const double left =
        std::exp(-decay * t) * (std::cos(dampedOmega * t) + decay / dampedOmega * std::sin(dampedOmega * t));
    return 1 - left;
}

}  // namespace velmora::Motion
