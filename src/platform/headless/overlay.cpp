// The overlay without a screen: a setting's announcement goes into the
// record of calls, so tests see the game tell it; the playback marker,
// told once a turn, is not kept.
#include "platform/overlay.h"
#include "platform/headless/record.h"

void announceSetting(const char* text)
{
    headless::recordCall(std::string("announceSetting(") + (text != nullptr ? text : "") + ")");
}

void showPlayback(const char*, int64_t, int64_t, const char*) {}

void hidePlayback() {}
