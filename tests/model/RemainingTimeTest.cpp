// The time-left estimate of a long step: when it shows, its round figures,
// and that it does not jump about with uneven parts.
#include "Velmora/AppModel/RemainingTime.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace std::chrono_literals;

TEST(RemainingTime, RoundFigures) {
    const struct {
        double seconds;
        const char* text;
    } rows[] = {
        {0, "약 10초 남음"}, {4, "약 10초 남음"}, {26, "약 30초 남음"}, {54, "약 50초 남음"}, {55, "약 1분 남음"},
        {89, "약 1분 남음"}, {90, "약 2분 남음"}, {149, "약 2분 남음"}, {150, "약 3분 남음"}, {3600, "약 60분 남음"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RemainingTime::text(row.seconds), QString::fromUtf8(row.text)) << row.seconds;
}

TEST(RemainingTime, ShownOnceAPartIsDoneAndNotAfterTheEnd) {
    const RemainingTime::Clock::time_point start{};
    RemainingTime time(start);
    EXPECT_TRUE(time.at(0.0, start + 5s).isEmpty());
    // A quarter in 20 s: 60 s to go.
    EXPECT_EQ(time.at(0.25, start + 20s), QStringLiteral("약 1분 남음"));
    EXPECT_EQ(time.at(0.5, start + 40s), QStringLiteral("약 40초 남음"));
    EXPECT_TRUE(time.at(1.0, start + 80s).isEmpty());
}

TEST(RemainingTime, SmallRisesDoNotShowButASlowdownDoes) {
    const RemainingTime::Clock::time_point start{};
    RemainingTime time(start);
    EXPECT_EQ(time.at(0.2, start + 30s), QStringLiteral("약 2분 남음"));  // 120 s
    // A slower part: 130 s left by this one, within a quarter of what shows.
    EXPECT_EQ(time.at(0.4, start + 86667ms), QStringLiteral("약 2분 남음"));
    // Much slower now: 300 s left.
    EXPECT_EQ(time.at(0.5, start + 300s), QStringLiteral("약 5분 남음"));
    // Faster again: the estimate goes down at once.
    EXPECT_EQ(time.at(0.9, start + 320s), QStringLiteral("약 40초 남음"));
}
