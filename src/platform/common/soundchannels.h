// The numbered channels both sound layers mix on, as the game sees them:
// which play holds each channel, the range of automatic effect channels,
// and play handles unique over the whole run. The device behind them is the
// layer's own; it answers only whether a channel still sounds.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/sound.h"

constexpr int32_t maxSoundChannels = 256;

struct SoundChannel {
    SoundHandle play = 0;   // the play on this channel, 0 = none
};

struct SoundChannels {
    std::vector<SoundChannel> channels;
    int32_t autoFirst = 0;
    int32_t autoCount = 0;
    SoundHandle lastPlay = 0;
};

// A fresh set of `count` silent channels, none automatic; false (and
// nothing changed) for a count out of 1..maxSoundChannels.
bool openSoundChannels(SoundChannels& table, int32_t count);

// Makes `count` channels from `first` on the automatic ones; false when
// they do not all exist.
bool setAutoEffectChannels(SoundChannels& table, int32_t first, int32_t count);

// The channel for a play: a numbered one, or for anyEffectChannel a free
// automatic channel, else the automatic channel that has played longest
// (the oldest handle). -1: none.
int pickSoundChannel(const SoundChannels& table, int32_t channel, bool (*playing)(int channel));

// Gives `channel` a new play handle (never 0) and returns it.
SoundHandle startPlayOn(SoundChannels& table, int channel);

// The channel that holds `play`, now freed of it; -1 when the play was
// never made, was stopped already, or its channel went to a newer play.
int releasePlay(SoundChannels& table, SoundHandle play);

// Every channel freed of its play.
void releaseAllPlays(SoundChannels& table);
