// The game's clock with the pauses taken out.
#include "platform/common/pauseclock.h"

bool clockPaused(const PauseClock& clock)
{
    return clock.pausedAt >= 0;
}

void pauseClock(PauseClock& clock, int64_t realMs)
{
    if (!clockPaused(clock))
        clock.pausedAt = realMs;
}

void resumeClock(PauseClock& clock, int64_t realMs)
{
    if (!clockPaused(clock))
        return;
    // A pause from 1000 to 1500 adds 500, so the reading at 1500 is 1000, where it stood.
    clock.pausedMs += realMs - clock.pausedAt;
    clock.pausedAt = -1;
}

int64_t gameClockMs(const PauseClock& clock, int64_t realMs)
{
    // pausedMs lacks the current pause, so the reading is held at its start.
    const int64_t until = clockPaused(clock) ? clock.pausedAt : realMs;
    return until - clock.pausedMs;
}
