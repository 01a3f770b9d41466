#include "Velmora/AppModel/RemainingTime.h"

#include "Velmora/AppModel/Texts.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// An estimate this much above the one shown replaces it; smaller rises are
// the unevenness of the parts, not a slower step.
constexpr double riseShown = 1.25;

}  // namespace

QString RemainingTime::at(double fraction, Clock::time_point now) {
    if (!(fraction > 0) || fraction >= 1) return QString();
    const double elapsed = std::chrono::duration<double>(now - m_start).count();
    const double estimate = std::max(0.0, elapsed * (1 - fraction) / fraction);
    if (!m_shown || estimate < *m_shown || estimate > *m_shown * riseShown) m_shown = estimate;
    return text(*m_shown);
}

QString RemainingTime::text(double seconds) {
    // Whole minutes from a minute and a half on; below that tens of
    // seconds, a minute from 55 seconds.
    if (seconds >= 90) return ModelTexts::minutesLeft.arg(std::lround(seconds / 60));
    if (seconds >= 55) return ModelTexts::minutesLeft.arg(1);
    return ModelTexts::secondsLeft.arg(std::max(10L, std::lround(seconds / 10) * 10));
}

}  // namespace velmora
