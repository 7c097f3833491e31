// The sound library as the game sees it. Every call that cannot do its work
// returns 0 and changes nothing; calls on a failed library are harmless.
#pragma once
#include <cstdint>

using SoundHandle = uint32_t;   // 0 = none

constexpr int32_t anyEffectChannel = 65535;   // a free automatic channel, else the oldest
constexpr int32_t surroundPanning = 128;

// The options of soundSetOption, set before soundInit.
constexpr int32_t soundOptionBufferMs = 3;   // mixing buffer length in ms
constexpr int32_t soundOptionBlocks = 4;     // number of blocks the buffer is split into

// The sample type of soundLoadRawSample: raw unsigned 8-bit mono.
constexpr int32_t soundRawUnsigned8Mono = 1;

int32_t soundStartup();
int32_t soundSetOption(int32_t option, int32_t value);
int32_t soundInit();
// From now on mixing runs by itself; rate is the polling rate in Hz.
int32_t soundStartBackgroundPlay(int32_t rate);
int32_t soundOpenChannels(int32_t count);
int32_t soundSetAutoEffectChannels(int32_t first, int32_t count);
// type soundRawUnsigned8Mono. loop 1: the sample loops until stopped.
SoundHandle soundLoadRawSample(const char* name, int32_t type, int32_t loop);
// volume 0..64; panning -64 left .. 64 right, 128 surround. Returns a play handle.
SoundHandle soundPlaySample(SoundHandle sample, int32_t channel, int32_t priority, int32_t rate,
                            int32_t volume, int32_t panning);
int32_t soundStopSample(SoundHandle play);
int32_t soundStopBackgroundPlay();
int32_t soundClose();
