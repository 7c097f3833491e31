// The trace record of the running game: what skeleton-replay and
// skeleton-demo write after each turn's frame.
#pragma once
#include <cstdint>

#include "script/output.h"

struct DrawTarget;

// The player, the counters, the flags, the shown frame rate and the hash of
// the frame, as they stand after turn `turn`.
TraceRecord currentTraceRecord(int32_t turn, const DrawTarget& frame);
