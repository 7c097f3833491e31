// The game's millisecond clock across pauses, shared by the desktop and the
// page: while the game is paused the clock stands still, and after it
// resumes it goes on from where it stood, so nothing the game times (the
// frame-rate count) sees the pause. Plain data; the platform gives the
// readings of its own clock.
#pragma once
#include <cstdint>

struct PauseClock {
    int64_t pausedMs = 0;    // the pauses before the current one, in all
    int64_t pausedAt = -1;   // the real reading when the current pause began; -1: running
};

bool clockPaused(const PauseClock& clock);
// Begins a pause (nothing when one runs) or ends it (nothing when none does).
void pauseClock(PauseClock& clock, int64_t realMs);
void resumeClock(PauseClock& clock, int64_t realMs);
// The game's reading at the real reading realMs: the real time less every pause.
int64_t gameClockMs(const PauseClock& clock, int64_t realMs);
