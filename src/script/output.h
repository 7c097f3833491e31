// What a replay writes: trace lines with the frame hash.
#pragma once
#include <cstdint>
#include <string>

struct DrawTarget;

// The state of one turn as the trace shows it.
struct TraceRecord {
    int32_t turn = 0;
    double x = 0, y = 0;
    int32_t heading = 0;
    int32_t life = 0;
    int32_t robotsLeft = 0;
    int32_t robotsTotal = 0;
    int32_t detail = 0;
    int32_t wallCollision = 0;
    int32_t godMode = 0;
    int32_t fps = 0;
    uint64_t frame = 0;
};

// FNV-1a 64-bit over the 640x480 palette indices, row by row.
uint64_t hashFrame(const DrawTarget& target);

// One JSON object, keys in their fixed order, ending in a newline.
std::string formatTraceLine(const TraceRecord& record);
