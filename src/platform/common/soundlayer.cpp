// The sound calls over a device: the library's states, its options, the
// samples and the channels; what sounds is the device's (soundlayer.h).
#include "platform/common/soundlayer.h"

#include <utility>

#include "platform/common/samplefile.h"
#include "platform/common/soundchannels.h"
#include "platform/sound.h"

namespace {

constexpr int32_t maxVolume = 64;

// The library's whole state. Calls depend on started, then open, and soundClose puts everything
// back except the options and the last play handle.
struct Sound {
    bool started = false;
    bool open = false;   // the device is open
    bool background = false;
    int32_t bufferMs = 150;
    int32_t blocks = 4;
    int32_t pollingRate = 0;     // kept for the record: the device mixes by itself
    std::vector<bool> looping;   // per sample handle - 1
    SoundChannels table;
};

Sound& sound()
{
    static Sound s;
    return s;
}

}   // namespace

int32_t soundStartup()
{
    sound().started = true;
    return 1;
}

int32_t soundSetOption(int32_t option, int32_t value)
{
    Sound& s = sound();
    if (s.open || value <= 0)
        return 0;   // the device buffer is sized when it opens
    if (option == soundOptionBufferMs) {
        s.bufferMs = value;
        return 1;
    }
    if (option == soundOptionBlocks) {
        s.blocks = value;
        return 1;
    }
    return 0;
}

int32_t soundInit()
{
    Sound& s = sound();
    // The device is tried last, so it is opened only after soundStartup and never twice.
    if (!s.started || s.open || !openSoundDevice(s.bufferMs, s.blocks))
        return 0;
    s.open = true;
    return 1;
}

int32_t soundStartBackgroundPlay(int32_t rate)
{
    Sound& s = sound();
    if (!s.open || s.background || rate <= 0)
        return 0;
    s.pollingRate = rate;
    s.background = true;
    return 1;
}

int32_t soundOpenChannels(int32_t count)
{
    Sound& s = sound();
    // Read first, because openSoundChannels replaces the table and the device needs the old count.
    const int32_t before = static_cast<int32_t>(s.table.channels.size());
    if (!s.open || !openSoundChannels(s.table, count))
        return 0;
    setDeviceChannels(count, before);
    return 1;
}

int32_t soundSetAutoEffectChannels(int32_t first, int32_t count)
{
    Sound& s = sound();
    return s.open && setAutoEffectChannels(s.table, first, count) ? 1 : 0;
}

SoundHandle soundLoadRawSample(const char* name, int32_t type, int32_t loop)
{
    Sound& s = sound();
    if (!s.open || name == nullptr || type != soundRawUnsigned8Mono)
        return 0;
    std::vector<uint8_t> raw;
    // Nothing is recorded unless the device took the sample. That keeps looping in step with the
    // device's numbering: the first sample is device number 0 and gets handle 1, leaving 0 for
    // failure.
    if (!readSampleFile(name, true, &raw) || !addDeviceSample(name, std::move(raw)))
        return 0;
    s.looping.push_back(loop == 1);
    return static_cast<SoundHandle>(s.looping.size());
}

SoundHandle soundPlaySample(SoundHandle sample, int32_t channel, int32_t, int32_t rate, int32_t volume,
                            int32_t panning)
{
    Sound& s = sound();
    // Handles run from 1 to looping.size(), so the check also keeps sample - 1 inside the vector.
    if (!s.open || sample == 0 || sample > s.looping.size() || rate <= 0 || volume < 0 || volume > maxVolume)
        return 0;
    const int target = pickSoundChannel(s.table, channel, deviceChannelPlaying);
    if (target < 0)
        return 0;
    // A failed start may or may not have ended what sounded there before. If the channel is now
    // silent its old play is forgotten; if it still sounds, the old handle stays good for
    // soundStopSample.
    if (!playOnDevice(target, sample - 1, s.looping[sample - 1], rate, volume, panning)) {
        if (!deviceChannelPlaying(target))
            s.table.channels[static_cast<size_t>(target)].play = 0;
        return 0;
    }
    // The handle is made only once the device plays, and it replaces that of the play it
    // displaced.
    return startPlayOn(s.table, target);
}

int32_t soundStopSample(SoundHandle play)
{
    Sound& s = sound();
    const int channel = s.open ? releasePlay(s.table, play) : -1;
    if (channel < 0)
        return 0;
    // Asked before the stop, which would silence the channel. A play that had already run out
    // gives 0, though its handle is released all the same.
    const bool playing = deviceChannelPlaying(channel);
    stopDeviceChannel(channel);
    return playing ? 1 : 0;
}

int32_t soundStopBackgroundPlay()
{
    Sound& s = sound();
    if (!s.open || !s.background)
        return 0;
    // Only the plays end here: the device, the channels and the samples stay, so background play
    // can be started again.
    for (size_t i = 0; i < s.table.channels.size(); ++i)
        stopDeviceChannel(static_cast<int>(i));
    releaseAllPlays(s.table);
    s.background = false;
    return 1;
}

int32_t soundClose()
{
    Sound& s = sound();
    if (!s.open)
        return 0;
    closeSoundDevice();
    const int32_t bufferMs = s.bufferMs;
    const int32_t blocks = s.blocks;
    const SoundHandle lastPlay = s.table.lastPlay;
    // This also clears started, so soundStartup must come before the next soundInit. Samples are
    // forgotten with the device's, and their handles begin at 1 again.
    s = Sound{};
    s.bufferMs = bufferMs;
    s.blocks = blocks;
    s.table.lastPlay = lastPlay;   // play handles stay unique over the whole run
    return 1;
}
