#pragma once

namespace velmora::Motion {

// The window's two motions for changes the user starts, the same as the
// theme's: a short ease-out, and the paper's spring for things that move on
// the sheet. Both map time since the start to the share of the way done.

inline constexpr int quickMs = 150;
inline constexpr double paperResponseSeconds = 0.38;
inline constexpr double paperDamping = 0.86;

// 0 at the start, 1 from quickMs on; decelerating.
double quick(double elapsedMs);

// A spring of mass 1, period paperResponseSeconds undamped, damped to the
// fraction paperDamping of critical, let go with no speed: it slightly
// overshoots (about 0.5 %) and settles. 0 at the start, exactly 1 from
// paperSettleMs() on.
double paper(double elapsedMs);
// When the spring is within 0.1 % of its rest for good.
double paperSettleMs();

}  // namespace velmora::Motion
