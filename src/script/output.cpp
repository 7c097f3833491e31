// Trace lines and frame hashes of a replay.
#include "script/output.h"

#include <cmath>
#include <cstdio>

#include "platform/frame.h"
#include "records/screen.h"

namespace {

constexpr uint64_t fnvOffsetBasis = 0xcbf29ce484222325ull;
constexpr uint64_t fnvPrime = 0x100000001b3ull;

// %.17g gives back the exact double; JSON has no infinities or NaN, so
// those (which a sound game never produces) become null.
std::string jsonNumber(double value)
{
    if (!std::isfinite(value))
        return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}   // namespace

uint64_t hashFrame(const DrawTarget& target)
{
    uint64_t hash = fnvOffsetBasis;
    for (int32_t row = 0; row < screenHeight; ++row) {
        const uint8_t* pixel = target.pixels + static_cast<size_t>(row) * target.bytesPerLine;
        for (int32_t column = 0; column < screenWidth; ++column) {
            hash ^= pixel[column];
            hash *= fnvPrime;
        }
    }
    return hash;
}

std::string formatTraceLine(const TraceRecord& r)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"turn\":%d,\"x\":%s,\"y\":%s,\"heading\":%d,\"life\":%d,\"robotsLeft\":%d,"
                  "\"robotsTotal\":%d,\"detail\":%d,\"wallCollision\":%d,\"godMode\":%d,\"fps\":%d,"
                  "\"frame\":\"%016llx\"}\n",
                  r.turn, jsonNumber(r.x).c_str(), jsonNumber(r.y).c_str(), r.heading, r.life, r.robotsLeft,
                  r.robotsTotal, r.detail, r.wallCollision, r.godMode, r.fps,
                  static_cast<unsigned long long>(r.frame));
    return text;
}
