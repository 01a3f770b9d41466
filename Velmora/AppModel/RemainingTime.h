#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace velmora {

// The time a long step still needs, from how long its done part took: shown
// once a part is done, in round figures ("약 2분 남음", "약 40초 남음") that
// go down as the step goes on and go up again only when the step really
// slowed down.
class RemainingTime {
public:
    using Clock = std::chrono::steady_clock;

    explicit RemainingTime(Clock::time_point start) : m_start(start) {}

    // The estimate when `fraction` (0…1) is done at `now`; empty before any
    // part and after the end.
    QString at(double fraction, Clock::time_point now);

    // Seconds in the round figures shown.
    static QString text(double seconds);

private:
    Clock::time_point m_start;
    std::optional<double> m_shown;  // seconds behind the last estimate shown
};

}  // namespace velmora
