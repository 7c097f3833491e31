/*
 * Keeps the table of which play holds which channel. A play first picks a channel and then takes a
 * handle from a rising counter, so a smaller handle means an older play, and a channel's new
 * handle makes its former one stale.
 */
#include "platform/common/soundchannels.h"

#include <cstddef>

bool openSoundChannels(SoundChannels& table, int32_t count)
{
    if (count <= 0 || count > maxSoundChannels)
        return false;
    // lastPlay is left alone, so handles from before a reopening are not given out again.
    table.channels.assign(static_cast<size_t>(count), SoundChannel{});
    table.autoFirst = 0;
    table.autoCount = 0;
    return true;
}

bool setAutoEffectChannels(SoundChannels& table, int32_t first, int32_t count)
{
    const int32_t channels = static_cast<int32_t>(table.channels.size());
    // Subtracting avoids an overflow of first + count. With 8 channels and first 6, a count of 3
    // exceeds 2 and is refused.
    if (first < 0 || count <= 0 || count > channels - first)
        return false;
    table.autoFirst = first;
    table.autoCount = count;
    return true;
}

int pickSoundChannel(const SoundChannels& table, int32_t channel, bool (*playing)(int channel))
{
    if (channel != anyEffectChannel)
        return channel >= 0 && channel < static_cast<int32_t>(table.channels.size()) ? channel : -1;
    int oldest = -1;
    for (int i = table.autoFirst; i < table.autoFirst + table.autoCount; ++i) {
        // The first silent channel wins at once, even if its table entry still names a finished
        // play.
        if (!playing(i))
            return i;
        if (oldest < 0 ||
            table.channels[static_cast<size_t>(i)].play < table.channels[static_cast<size_t>(oldest)].play)
            oldest = i;
    }
    return oldest;
}

SoundHandle startPlayOn(SoundChannels& table, int channel)
{
    // 0 marks a channel without a play, so a counter that comes round to it steps on.
    if (++table.lastPlay == 0)
        ++table.lastPlay;
    table.channels[static_cast<size_t>(channel)].play = table.lastPlay;
    return table.lastPlay;
}

int releasePlay(SoundChannels& table, SoundHandle play)
{
    // Without this, 0 would match the first channel that has no play.
    if (play == 0)
        return -1;
    for (size_t i = 0; i < table.channels.size(); ++i) {
        if (table.channels[i].play == play) {
            table.channels[i].play = 0;
            return static_cast<int>(i);
        }
    }
    return -1;
}

void releaseAllPlays(SoundChannels& table)
{
    for (SoundChannel& channel : table.channels)
        channel.play = 0;
}
