// The game's clock across pauses: it stands still while paused and goes on
// from there, however many pauses there were.
#include <gtest/gtest.h>

#include "platform/common/pauseclock.h"

namespace {

TEST(PauseClock, StandsStillWhilePausedAndGoesOnFromThere)
{
    PauseClock clock;
    EXPECT_EQ(gameClockMs(clock, 1000), 1000);
    pauseClock(clock, 1500);
    EXPECT_TRUE(clockPaused(clock));
    EXPECT_EQ(gameClockMs(clock, 1500), 1500);
    EXPECT_EQ(gameClockMs(clock, 9000), 1500);
    pauseClock(clock, 9000);   // already paused: the pause began at 1500
    resumeClock(clock, 11500);
    EXPECT_FALSE(clockPaused(clock));
    EXPECT_EQ(gameClockMs(clock, 11500), 1500);
    EXPECT_EQ(gameClockMs(clock, 11516), 1516);
    resumeClock(clock, 12000);   // not paused: nothing
    pauseClock(clock, 12000);
    resumeClock(clock, 12100);
    EXPECT_EQ(gameClockMs(clock, 13000), 13000 - 10000 - 100);
}

}   // namespace
