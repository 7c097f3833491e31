// Silent sound that hands out handles and records every call, so tests can
// read what the game asked of the library.
#include <cstdio>
#include <string>

#include "platform/common/samplefile.h"
#include "platform/headless/record.h"
#include "platform/sound.h"

namespace {

SoundHandle nextHandle = 1;

// Records the call and tells whether it succeeds.
template <typename... Args>
bool call(const char* name, Args... args)
{
    headless::recordCall(headless::describeCall(name, args...));
    return !headless::shouldFail(name);
}

}   // namespace

void headless::resetSoundHandles()
{
    nextHandle = 1;
}

int32_t soundStartup()
{
    return call("soundStartup") ? 1 : 0;
}
int32_t soundSetOption(int32_t option, int32_t value)
{
    return call("soundSetOption", option, value) ? 1 : 0;
}
int32_t soundInit()
{
    return call("soundInit") ? 1 : 0;
}
int32_t soundStartBackgroundPlay(int32_t rate)
{
    return call("soundStartBackgroundPlay", rate) ? 1 : 0;
}
int32_t soundOpenChannels(int32_t count)
{
    return call("soundOpenChannels", count) ? 1 : 0;
}

int32_t soundSetAutoEffectChannels(int32_t first, int32_t count)
{
    return call("soundSetAutoEffectChannels", first, count) ? 1 : 0;
}

SoundHandle soundLoadRawSample(const char* name, int32_t type, int32_t loop)
{
    const std::string entry = std::string("soundLoadRawSample(") + name + "," + std::to_string(type) + "," +
                              std::to_string(loop) + ")";
    headless::recordCall(entry);
    if (headless::shouldFail("soundLoadRawSample"))
        return 0;
    // A missing, special, empty or too large sample file fails as it would
    // on a real device, with the same line.
    int64_t size = 0;
    std::FILE* file = openSampleFile(name, &size, true);
    if (file == nullptr)
        return 0;
    std::fclose(file);
    return nextHandle++;
}

SoundHandle soundPlaySample(SoundHandle sample, int32_t channel, int32_t priority, int32_t rate,
                            int32_t volume, int32_t panning)
{
    if (!call("soundPlaySample", sample, channel, priority, rate, volume, panning) || sample == 0)
        return 0;
    return nextHandle++;
}

int32_t soundStopSample(SoundHandle play)
{
    return call("soundStopSample", play) ? 1 : 0;
}
int32_t soundStopBackgroundPlay()
{
    return call("soundStopBackgroundPlay") ? 1 : 0;
}
int32_t soundClose()
{
    return call("soundClose") ? 1 : 0;
}
