// The sound library over Web Audio: raw 8-bit samples as audio buffers,
// played on numbered channels through a gain and a panner each. Browsers
// start audio only after a key press or click; until then the plays wait
// in the suspended audio context and the page says so.
#include <emscripten.h>

#include <cstdio>
#include <vector>

#include "platform/common/samplefile.h"
#include "platform/common/soundchannels.h"
#include "platform/sound.h"
#include "platform/web/webinternal.h"

namespace {

constexpr int32_t maxVolume = 64;
constexpr int32_t maxPanning = 64;
constexpr int32_t sampleRate = 22050;   // the rate the buffers are made at; each play sets its own

struct Sound {
    bool started = false;
    bool open = false;   // the audio context exists
    bool background = false;
    int32_t bufferMs = 150;
    int32_t blocks = 4;
    std::vector<bool> looping;   // per sample handle - 1
    SoundChannels table;
};

Sound& sound()
{
    static Sound s;
    return s;
}

// clang-format off
EM_JS(int32_t, audioOpen, (), {
    const Context = typeof AudioContext != "undefined" ? AudioContext
                  : typeof webkitAudioContext != "undefined" ? webkitAudioContext : null;
    if (!Context) return 0;
    try {
        Module.audio = {context: new Context(), samples: [], channels: []};
    } catch (e) {
        return 0;
    }
    if (Module.page && Module.page.audioOpened) Module.page.audioOpened(Module.audio.context);
    return 1;
});
// clang-format on

// clang-format off
EM_JS(void, audioClose, (), {
    if (!Module.audio) return;
    for (const node of Module.audio.channels) if (node) try { node.stop(); } catch (e) {}
    Module.audio.context.close();
    Module.audio = null;
});
// clang-format on

// clang-format off
EM_JS(int32_t, audioAddSample, (const uint8_t* bytes, int32_t length, int32_t rate), {
    const audio = Module.audio;
    const buffer = audio.context.createBuffer(1, length, rate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < length; ++i) data[i] = (HEAPU8[bytes + i] - 128) / 128;
    audio.samples.push(buffer);
    return audio.samples.length;
});
// clang-format on

// volume 0..1; pan -1..1, or surround: both sides, the right phase-inverted.
// clang-format off
EM_JS(int32_t, audioPlay, (int32_t channel, int32_t sample, int32_t loop, double speed, double volume,
                           double pan, int32_t surround), {
    const audio = Module.audio;
    const context = audio.context;
    const old = audio.channels[channel];
    if (old) try { old.stop(); } catch (e) {}
    const source = context.createBufferSource();
    source.buffer = audio.samples[sample - 1];
    source.loop = loop != 0;
    source.playbackRate.value = speed;
    const gain = context.createGain();
    gain.gain.value = volume;
    source.connect(gain);
    if (surround) {
        const split = context.createChannelMerger(2);
        const invert = context.createGain();
        invert.gain.value = -1;
        gain.connect(split, 0, 0);
        gain.connect(invert);
        invert.connect(split, 0, 1);
        split.connect(context.destination);
    } else if (context.createStereoPanner) {
        const panner = context.createStereoPanner();
        panner.pan.value = pan;
        gain.connect(panner);
        panner.connect(context.destination);
    } else {
        gain.connect(context.destination);
    }
    source.onended = () => { if (audio.channels[channel] === source) audio.channels[channel] = null; };
    audio.channels[channel] = source;
    source.start();
    return 1;
});
// clang-format on

// clang-format off
EM_JS(int32_t, audioPlaying, (int32_t channel), {
    return Module.audio && Module.audio.channels[channel] ? 1 : 0;
});
// clang-format on

// clang-format off
EM_JS(void, audioStop, (int32_t channel), {
    const audio = Module.audio;
    const node = audio && audio.channels[channel];
    if (!node) return;
    audio.channels[channel] = null;
    try { node.stop(); } catch (e) {}
});
// clang-format on

// clang-format off
EM_JS(void, audioHold, (int32_t held), {
    if (!Module.audio || Module.audio.context.state === "closed") return;
    (held ? Module.audio.context.suspend() : Module.audio.context.resume()).catch(() => {});
});
// clang-format on

bool contextPlaying(int channel)
{
    return audioPlaying(channel) != 0;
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
        return 0;   // kept for the record: the browser sizes its own buffers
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
    if (!s.started || s.open || audioOpen() == 0)
        return 0;
    s.open = true;
    return 1;
}

int32_t soundStartBackgroundPlay(int32_t rate)
{
    Sound& s = sound();
    if (!s.open || s.background || rate <= 0)
        return 0;
    s.background = true;   // the browser mixes by itself from here on
    return 1;
}

int32_t soundOpenChannels(int32_t count)
{
    Sound& s = sound();
    const size_t before = s.table.channels.size();
    if (!s.open || !openSoundChannels(s.table, count))
        return 0;
    for (size_t i = 0; i < before; ++i)
        audioStop(static_cast<int32_t>(i));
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
    std::vector<uint8_t> bytes;
    if (!readSampleFile(name, true, &bytes))
        return 0;
    const int32_t handle = audioAddSample(bytes.data(), static_cast<int32_t>(bytes.size()), sampleRate);
    s.looping.push_back(loop == 1);
    return static_cast<SoundHandle>(handle);
}

SoundHandle soundPlaySample(SoundHandle sample, int32_t channel, int32_t, int32_t rate, int32_t volume,
                            int32_t panning)
{
    Sound& s = sound();
    if (!s.open || sample == 0 || sample > s.looping.size() || rate <= 0 || volume < 0 || volume > maxVolume)
        return 0;
    const int target = pickSoundChannel(s.table, channel, contextPlaying);
    if (target < 0)
        return 0;
    const bool surround = panning == surroundPanning;
    const int32_t pan = panning < -maxPanning ? -maxPanning : panning > maxPanning ? maxPanning : panning;
    audioPlay(target, static_cast<int32_t>(sample), s.looping[sample - 1] ? 1 : 0,
              static_cast<double>(rate) / sampleRate, static_cast<double>(volume) / maxVolume,
              static_cast<double>(pan) / maxPanning, surround ? 1 : 0);
    return startPlayOn(s.table, target);
}

int32_t soundStopSample(SoundHandle play)
{
    Sound& s = sound();
    const int channel = s.open ? releasePlay(s.table, play) : -1;
    if (channel < 0)
        return 0;
    const bool playing = audioPlaying(channel) != 0;
    audioStop(channel);
    return playing ? 1 : 0;
}

int32_t soundStopBackgroundPlay()
{
    Sound& s = sound();
    if (!s.open || !s.background)
        return 0;
    for (size_t i = 0; i < s.table.channels.size(); ++i)
        audioStop(static_cast<int32_t>(i));
    releaseAllPlays(s.table);
    s.background = false;
    return 1;
}

int32_t soundClose()
{
    Sound& s = sound();
    if (!s.open)
        return 0;
    audioClose();
    const int32_t bufferMs = s.bufferMs;
    const int32_t blocks = s.blocks;
    const SoundHandle lastPlay = s.table.lastPlay;
    s = Sound{};
    s.bufferMs = bufferMs;
    s.blocks = blocks;
    s.table.lastPlay = lastPlay;   // play handles stay unique over the whole run
    return 1;
}

void webplatform::pauseAudio(bool paused)
{
    audioHold(paused ? 1 : 0);
}

void webplatform::shutDownAudio()
{
    soundStopBackgroundPlay();
    soundClose();
}
