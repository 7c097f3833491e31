// The sound device over SDL2_mixer: raw 8-bit samples converted per play
// rate into the device's format, mixed on numbered channels.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/samplefile.h"
#include "platform/common/soundlayer.h"
#include "platform/sdl/soundpause.h"
#include "platform/sound.h"

namespace {

constexpr int32_t maxVolume = 64;
constexpr int32_t maxPanning = 64;
// The most a sample may take once converted (well below SDL's int lengths),
// and the raw bytes handed to the converter at a time.
constexpr int64_t largestConvertedBytes = int64_t{1} << 30;
constexpr size_t conversionBlock = 65536;

// One sample converted for one play rate, kept until the library closes so
// that no channel ever plays freed memory.
struct Converted {
    std::vector<uint8_t> data;
    Mix_Chunk chunk{};
};

struct Sample {
    std::string path;           // read again for a play at a new rate
    std::vector<uint8_t> raw;   // unsigned 8-bit mono, 128 = silence; only until converted
    std::map<int32_t, std::unique_ptr<Converted>> byRate;
};

struct Sound {
    bool open = false;   // the audio device is open
    int deviceRate = 0;
    Uint16 deviceFormat = 0;
    int deviceChannels = 0;
    std::vector<std::unique_ptr<Sample>> samples;
};

Sound& sound()
{
    static Sound s;
    return s;
}

// The device buffer: one block of the mixing buffer, in sample frames,
// rounded up to the power of two SDL prefers.
int chunkFrames(int32_t rate, int32_t bufferMs, int32_t blocks)
{
    const int64_t wanted = static_cast<int64_t>(rate) * bufferMs / 1000 / blocks;
    int frames = 256;
    while (frames < wanted && frames < 8192)
        frames *= 2;
    return frames;
}

// The device bytes a sample of `frames` frames at `rate` becomes, with room
// for the resampler's last few frames; 0 when that is more than we convert.
size_t convertedBytes(size_t frames, int32_t rate)
{
    const Sound& s = sound();
    const int64_t frameBytes = SDL_AUDIO_BITSIZE(s.deviceFormat) / 8 * s.deviceChannels;
    const int64_t outFrames = static_cast<int64_t>(frames) * s.deviceRate / rate + 64;
    if (frameBytes <= 0 || outFrames > largestConvertedBytes / frameBytes)
        return 0;
    return static_cast<size_t>(outFrames * frameBytes);
}

// Moves what the stream has converted so far to the end of `out`.
bool drainStream(SDL_AudioStream* stream, std::vector<uint8_t>& out)
{
    int available = 0;
    while ((available = SDL_AudioStreamAvailable(stream)) > 0) {
        if (out.size() + static_cast<size_t>(available) > static_cast<size_t>(largestConvertedBytes))
            return false;
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(available));
        const int got = SDL_AudioStreamGet(stream, out.data() + at, available);
        if (got < 0)
            return false;
        out.resize(at + static_cast<size_t>(got));
    }
    return true;
}

// Converts the raw sample into the device's format through a stream, a
// block at a time, straight into a buffer of the converted size: no copy of
// the raw data and no scratch buffer of SDL's conversion factor times the
// sample (which for large samples also overflows SDL's int lengths).
bool convertSample(const std::vector<uint8_t>& raw, int32_t rate, std::vector<uint8_t>& out)
{
    const Sound& s = sound();
    const size_t expected = convertedBytes(raw.size(), rate);
    if (expected == 0)
        return false;
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_U8, 1, rate, s.deviceFormat,
                                                 static_cast<Uint8>(s.deviceChannels), s.deviceRate);
    if (stream == nullptr)
        return false;
    out.reserve(expected);
    bool ok = true;
    for (size_t at = 0; ok && at < raw.size(); at += conversionBlock) {
        const size_t length = std::min(conversionBlock, raw.size() - at);
        ok = SDL_AudioStreamPut(stream, raw.data() + at, static_cast<int>(length)) == 0 &&
             drainStream(stream, out);
    }
    ok = ok && SDL_AudioStreamFlush(stream) == 0 && drainStream(stream, out);
    SDL_FreeAudioStream(stream);
    const int frameBytes = SDL_AUDIO_BITSIZE(s.deviceFormat) / 8 * s.deviceChannels;
    out.resize(out.size() - out.size() % static_cast<size_t>(frameBytes));
    if (out.capacity() > out.size() + out.size() / 8)
        out.shrink_to_fit();
    return ok && !out.empty();
}

// The sample at this rate in the device's format, converted on first use.
// The raw data goes once the first rate has it; another rate reads the
// file again.
Mix_Chunk* chunkAt(Sample& sample, int32_t rate)
{
    const auto found = sample.byRate.find(rate);
    if (found != sample.byRate.end())
        return &found->second->chunk;
    if (sample.raw.empty() && !readSampleFile(sample.path.c_str(), false, &sample.raw))
        return nullptr;
    auto converted = std::make_unique<Converted>();
    const bool ok = convertSample(sample.raw, rate, converted->data);
    std::vector<uint8_t>().swap(sample.raw);
    if (!ok)
        return nullptr;
    converted->chunk.allocated = 0;
    converted->chunk.abuf = converted->data.data();
    converted->chunk.alen = static_cast<Uint32>(converted->data.size());
    converted->chunk.volume = MIX_MAX_VOLUME;
    Mix_Chunk* chunk = &converted->chunk;
    sample.byRate.emplace(rate, std::move(converted));
    return chunk;
}

template <typename T>
void invertRight(void* stream, int length, int channels)
{
    T* samples = static_cast<T*>(stream);
    const int count = length / static_cast<int>(sizeof(T));
    for (int i = 1; i < count; i += channels)
        samples[i] = samples[i] == std::numeric_limits<T>::min() ? std::numeric_limits<T>::max()
                                                                 : static_cast<T>(-samples[i]);
}

// Surround: the right side plays phase-inverted.
void surroundEffect(int, void* stream, int length, void*)
{
    const Sound& s = sound();
    switch (s.deviceFormat) {
    case AUDIO_S16SYS:
        invertRight<Sint16>(stream, length, s.deviceChannels);
        break;
    case AUDIO_S32SYS:
        invertRight<Sint32>(stream, length, s.deviceChannels);
        break;
    case AUDIO_F32SYS: {
        float* samples = static_cast<float*>(stream);
        for (int i = 1; i < length / 4; i += s.deviceChannels)
            samples[i] = -samples[i];
        break;
    }
    default:
        break;   // 8-bit devices: no inversion
    }
}

// Panning -64..64 as left/right gains of 0..255; the centre plays both at full.
void setPanning(int channel, int32_t panning)
{
    if (sound().deviceChannels < 2)
        return;   // a mono device has no sides
    if (panning == surroundPanning) {
        Mix_RegisterEffect(channel, surroundEffect, nullptr, nullptr);
        return;
    }
    const int32_t pan = std::clamp(panning, -maxPanning, maxPanning);
    const int left = pan <= 0 ? 255 : 255 * (maxPanning - pan) / maxPanning;
    const int right = pan >= 0 ? 255 : 255 * (maxPanning + pan) / maxPanning;
    Mix_SetPanning(channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
}

}   // namespace

bool openSoundDevice(int32_t bufferMs, int32_t blocks)
{
    Sound& s = sound();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2,
                      chunkFrames(MIX_DEFAULT_FREQUENCY, bufferMs, blocks)) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The device may run at another rate or with other channels than asked.
    Mix_QuerySpec(&s.deviceRate, &s.deviceFormat, &s.deviceChannels);
    Mix_AllocateChannels(0);
    s.open = true;
    return true;
}

void closeSoundDevice()
{
    Mix_HaltChannel(-1);   // before any chunk is freed
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sound() = Sound{};
}

void setDeviceChannels(int32_t count, int32_t)
{
    Mix_AllocateChannels(count);
}

bool addDeviceSample(const char* path, std::vector<uint8_t>&& raw)
{
    auto sample = std::make_unique<Sample>();
    sample->path = path;
    sample->raw = std::move(raw);
    sound().samples.push_back(std::move(sample));
    return true;
}

bool playOnDevice(int channel, size_t sample, bool loop, int32_t rate, int32_t volume, int32_t panning)
{
    Mix_Chunk* chunk = chunkAt(*sound().samples[sample], rate);
    if (chunk == nullptr)
        return false;
    // A new play starts clean: no sound, panning or surround of the previous one.
    Mix_HaltChannel(channel);
    Mix_UnregisterAllEffects(channel);
    Mix_Volume(channel, volume * MIX_MAX_VOLUME / maxVolume);
    setPanning(channel, panning);
    // SDL_mixer 2.6 loops -1 without end (it counts down only positive loops).
    return Mix_PlayChannel(channel, chunk, loop ? -1 : 0) >= 0;
}

bool deviceChannelPlaying(int channel)
{
    return Mix_Playing(channel) != 0;
}

void stopDeviceChannel(int channel)
{
    Mix_HaltChannel(channel);
}

void pauseAllSound(bool paused)
{
    if (!sound().open)
        return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}
