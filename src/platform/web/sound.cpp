// The sound device over Web Audio: raw 8-bit samples as audio buffers,
// played on numbered channels through a gain and a panner each. Browsers
// start audio only after a key press or click; until then the plays wait
// in the suspended audio context and the page says so.
#include <emscripten.h>

#include <cstdio>
#include <vector>

#include "platform/common/soundlayer.h"
#include "platform/sound.h"
#include "platform/web/webinternal.h"

namespace {

constexpr int32_t maxVolume = 64;
constexpr int32_t maxPanning = 64;
constexpr int32_t sampleRate = 22050;   // the rate the buffers are made at; each play sets its own

// clang-format off
EM_JS(int32_t, audioOpen, (), {
    const Context = typeof AudioContext != "undefined" ? AudioContext
                  : typeof webkitAudioContext != "undefined" ? webkitAudioContext : null;
    if (!Context) return 0;
    try {
        Module.audio = {context: new Context(), samples: [], channels: [], routes: [], waiting: [], waitingChannels: []};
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
// A play is started when the page next hands its work to the browser (the
// end of the animation frame's turns): a script's slice runs many turns in
// one go, and a channel's sound that a later turn of the same slice stops
// or replaces would be stopped before the browser played any of it. Until
// then the play waits, and the channel counts as playing.
// clang-format off
EM_JS(int32_t, audioPlay, (int32_t channel, int32_t sample, int32_t loop, double speed, double volume,
                           double pan, int32_t surround), {
    const audio = Module.audio;
    const old = audio.channels[channel];
    if (old) try { old.stop(); } catch (e) {}
    audio.channels[channel] = null;
    if (!audio.waiting[channel]) audio.waitingChannels.push(channel);
    audio.waiting[channel] = {sample, loop, speed, volume, pan, surround};
    return 1;
});
// clang-format on

// Each channel keeps its gain and its way to the speakers (a panner, or the
// surround's merger) from play to play; only the source is new each time,
// as the browser's sources play once.
// clang-format off
EM_JS(void, audioStartWaiting, (), {
    const audio = Module.audio;
    if (!audio || audio.waitingChannels.length === 0) return;
    const context = audio.context;
    for (const channel of audio.waitingChannels) {
        const play = audio.waiting[channel];
        audio.waiting[channel] = null;
        if (!play) continue;
        const route = audio.routes[channel] || (audio.routes[channel] = {});
        const kind = play.surround ? "surround" : context.createStereoPanner ? "panned" : "plain";
        let way = route[kind];
        if (!way) {
            const gain = context.createGain();
            way = route[kind] = {gain, panner: null};
            if (play.surround) {
                const split = context.createChannelMerger(2);
                const invert = context.createGain();
                invert.gain.value = -1;
                gain.connect(split, 0, 0);
                gain.connect(invert);
                invert.connect(split, 0, 1);
                split.connect(context.destination);
            } else if (kind === "panned") {
                way.panner = context.createStereoPanner();
                gain.connect(way.panner);
                way.panner.connect(context.destination);
            } else {
                gain.connect(context.destination);
            }
        }
        way.gain.gain.value = play.volume;
        if (way.panner) way.panner.pan.value = play.pan;
        const source = context.createBufferSource();
        source.buffer = audio.samples[play.sample - 1];
        source.loop = play.loop != 0;
        source.playbackRate.value = play.speed;
        source.connect(way.gain);
        source.onended = () => { if (audio.channels[channel] === source) audio.channels[channel] = null; };
        audio.channels[channel] = source;
        source.start();
    }
    audio.waitingChannels.length = 0;
});
// clang-format on

// clang-format off
EM_JS(int32_t, audioPlaying, (int32_t channel), {
    return Module.audio && (Module.audio.channels[channel] || Module.audio.waiting[channel]) ? 1 : 0;
});
// clang-format on

// clang-format off
EM_JS(void, audioStop, (int32_t channel), {
    const audio = Module.audio;
    if (!audio) return;
    audio.waiting[channel] = null;
    const node = audio.channels[channel];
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

}   // namespace

bool openSoundDevice(int32_t, int32_t)
{
    return audioOpen() != 0;   // the browser sizes its own buffers
}

void closeSoundDevice()
{
    audioClose();
}

// The browser's channels are made as they play; the old ones stop.
void setDeviceChannels(int32_t, int32_t before)
{
    for (int32_t i = 0; i < before; ++i)
        audioStop(i);
}

bool addDeviceSample(const char*, std::vector<uint8_t>&& raw)
{
    audioAddSample(raw.data(), static_cast<int32_t>(raw.size()), sampleRate);
    return true;
}

bool playOnDevice(int channel, size_t sample, bool loop, int32_t rate, int32_t volume, int32_t panning)
{
    const bool surround = panning == surroundPanning;
    const int32_t pan = panning < -maxPanning ? -maxPanning : panning > maxPanning ? maxPanning : panning;
    audioPlay(channel, static_cast<int32_t>(sample + 1), loop ? 1 : 0, static_cast<double>(rate) / sampleRate,
              static_cast<double>(volume) / maxVolume, static_cast<double>(pan) / maxPanning,
              surround ? 1 : 0);
    return true;
}

bool deviceChannelPlaying(int channel)
{
    return audioPlaying(channel) != 0;
}

void stopDeviceChannel(int channel)
{
    audioStop(channel);
}

void webplatform::pauseAudio(bool paused)
{
    audioHold(paused ? 1 : 0);
}

void webplatform::startWaitingSounds()
{
    audioStartWaiting();
}

void webplatform::shutDownAudio()
{
    soundStopBackgroundPlay();
    soundClose();
}
