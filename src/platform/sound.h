// The sound library as the game sees it. Every call that cannot do its work
// returns 0 and changes nothing; calls on a failed library are harmless.
#pragma once
#include <cstdint>

using SoundHandle = uint32_t;  // 0 = none

constexpr int32_t anyEffectChannel = 65535;  // a free automatic channel, else the oldest
constexpr int32_t surroundPanning = 128;

int32_t soundStartup();
// 3: mixing buffer length in ms; 4: number of blocks it is split into.
int32_t soundSetOption(int32_t option, int32_t value);
int32_t soundInit();
// From now on mixing runs by itself; rate is the polling rate in Hz.
int32_t soundStartBackgroundPlay(int32_t rate);
int32_t soundOpenChannels(int32_t count);
int32_t soundSetAutoEffectChannels(int32_t first, int32_t count);
// type 1: raw unsigned 8-bit mono. loop 1: the sample loops until stopped.
SoundHandle soundLoadRawSample(const char* name, int32_t type, int32_t loop);
// volume 0..64; panning -64 left .. 64 right, 128 surround. Returns a play handle.
SoundHandle soundPlaySample(SoundHandle sample, int32_t channel, int32_t priority,
                            int32_t rate, int32_t volume, int32_t panning);
int32_t soundStopSample(SoundHandle play);
int32_t soundStopBackgroundPlay();
int32_t soundClose();
