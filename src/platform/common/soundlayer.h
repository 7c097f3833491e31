// The audio device under the sound calls. common/soundlayer.cpp makes the
// calls of platform/sound.h once (whether the library is started, open and
// mixing by itself, its options, which samples loop, the numbered channels
// and the play handles), compiled into each backend that has a device
// (sdl/, web/), which implements these few calls for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Opens the device, its buffer sized by the options; false when there is none.
bool openSoundDevice(int32_t bufferMs, int32_t blocks);
// Stops every channel, forgets the samples and closes the device.
void closeSoundDevice();
// The device mixes `count` channels from now on, where it had `before`.
void setDeviceChannels(int32_t count, int32_t before);
// Takes a sample (unsigned 8-bit mono, 128 silence) as the next one,
// numbered from 0; `path` names its file. False when it cannot.
bool addDeviceSample(const char* path, std::vector<uint8_t>&& raw);
// Plays `sample` from its start on `channel`, in place of whatever played
// there: looping or once, at `rate` Hz, volume 0..64, panning -64..64 or
// surroundPanning. False when it cannot.
bool playOnDevice(int channel, size_t sample, bool loop, int32_t rate, int32_t volume, int32_t panning);
bool deviceChannelPlaying(int channel);
void stopDeviceChannel(int channel);
