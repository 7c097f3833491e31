// skeleton-soundgen: synthesises the game's two raw samples (unsigned 8-bit mono, 22050 Hz).
//
// Usage: skeleton-soundgen laugh|explosion OUT.pcm
//
// laugh:     laugh1.pcm, the background loop: a low, slowly beating hum and a
//            robotic "ha-ha-ha" with a fainter, deeper answer and echoes.
//            Every part repeats exactly after the loop's length (whole periods,
//            echoes wrapped around), so the loop has no seam.
// explosion: explosi1.pcm, the shot: a crack of noise, a falling thump and a
//            decaying rumble, under a second long.
//
// Only +, -, *, / on doubles and our own sine, exponential and random
// numbers: no library maths, so the bytes are the same on every machine.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "help_version.h"
#include "toolfiles.h"

namespace {

constexpr int32_t rate = 22050;
constexpr double pi = 3.14159265358979323846;

// ---- deterministic maths -------------------------------------------------

// sin(2*pi*turns), by reduction to a quarter turn and a Taylor polynomial.
double turnSine(double turns)
{
    const int64_t whole = static_cast<int64_t>(turns);
    double t = turns - static_cast<double>(whole);   // -1 < t < 1
    if (t < 0.0)
        t = t + 1.0;   // 0 <= t < 1
    if (t >= 0.5)
        return -turnSine(t - 0.5);
    if (t > 0.25)
        t = 0.5 - t;                 // sin(pi - x) = sin(x)
    const double x = 2.0 * pi * t;   // 0 .. pi/2
    const double x2 = x * x;
    double term = x, sum = x;
    for (int32_t n = 1; n <= 7; ++n) {
        term = -term * x2 / static_cast<double>((2 * n) * (2 * n + 1));
        sum = sum + term;
    }
    return sum;
}

double turnCosine(double turns)
{
    return turnSine(turns + 0.25);
}

// e^x for -1 <= x <= 0, by Taylor series (used for per-sample decay factors).
double smallExp(double x)
{
    double term = 1.0, sum = 1.0;
    for (int32_t n = 1; n <= 16; ++n) {
        term = term * x / static_cast<double>(n);
        sum = sum + term;
    }
    return sum;
}

// Factor per sample of a decay that falls to 1/e in `seconds`.
double decayFactor(double seconds)
{
    return smallExp(-1.0 / (seconds * rate));
}

// xorshift32 on a fixed seed; uniform() gives -1 .. 1.
struct Random {
    uint32_t state;
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double uniform() { return static_cast<double>(next() >> 8) / 8388608.0 - 1.0; }
};

// 0 .. 1 .. 0 over a raised-cosine edge: rises for t in 0..1.
double smoothRise(double t)
{
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    return 0.5 - 0.5 * turnCosine(t * 0.5);
}

// A two-pole band-pass resonator (constant peak gain), for shaping noise.
struct Resonator {
    double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
    Resonator(double centre, double bandwidth)
    {
        const double r = smallExp(-pi * bandwidth / rate);
        a1 = 2.0 * r * turnCosine(centre / rate);
        a2 = -r * r;
        gain = 1.0 - r;
    }
    double step(double x)
    {
        const double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// ---- the laugh -----------------------------------------------------------

// 5 seconds: the hum's frequencies are whole multiples of 0.2 Hz, so each
// of them runs through whole periods.
constexpr int32_t laughLength = 5 * rate;

// One "ha": when it starts, its pitch at the start and end, and its loudness.
struct Syllable {
    double start;       // seconds into the loop
    double pitchFrom;   // Hz
    double pitchTo;
    double loudness;
};

// clang-format off
constexpr Syllable laughSyllables[] = {
    {0.60, 176.0, 162.0, 1.00},   // HA
    {0.86, 164.0, 150.0, 0.90},   //  ha
    {1.10, 152.0, 138.0, 0.82},   //  ha
    {1.33, 140.0, 124.0, 0.74},   //  ha
    {1.55, 128.0, 104.0, 0.70},   //  haaa, falling away
    {2.95, 98.0, 92.0, 0.50},     // the deep answer
    {3.22, 92.0, 86.0, 0.44},
    {3.48, 86.0, 72.0, 0.40},
};
// clang-format on

constexpr double breathSeconds = 0.035;   // the "h"
constexpr double voiceSeconds = 0.13;     // the vowel at full strength
constexpr double releaseSeconds = 0.06;
constexpr double finalStretch = 1.8;   // the last syllable of a phrase lasts longer

// Formants of a hollow "ah": centre, bandwidth (Hz), strength.
struct Formant {
    double centre, bandwidth, strength;
};
constexpr Formant ahFormants[] = {
    {760.0, 110.0, 1.00},
    {1150.0, 130.0, 0.55},
    {2500.0, 200.0, 0.22},
};

// Strength of a harmonic at frequency f under the vowel's formants.
double formantGain(double f)
{
    double g = 0.0;
    for (const Formant& fm : ahFormants) {
        const double d = (f - fm.centre) / fm.bandwidth;
        g = g + fm.strength / (1.0 + d * d);
    }
    return g;
}

bool lastOfPhrase(int32_t index)
{
    constexpr int32_t count = sizeof(laughSyllables) / sizeof(laughSyllables[0]);
    return index + 1 == count || laughSyllables[index + 1].start - laughSyllables[index].start > 0.5;
}

// Adds one syllable into the loop: a breath of filtered noise, then a buzzy
// vowel built from harmonics (a fixed, stepped pitch sounds machine-made).
void addSyllable(std::vector<double>& out, const Syllable& s, bool longOne, Random& random)
{
    const double hold = longOne ? voiceSeconds * finalStretch : voiceSeconds;
    const int32_t first = static_cast<int32_t>(s.start * rate);
    const int32_t breath = static_cast<int32_t>(breathSeconds * rate);
    const int32_t voiced = static_cast<int32_t>(hold * rate);
    const int32_t release = static_cast<int32_t>(releaseSeconds * rate);
    const int32_t total = breath + voiced + release;
    Resonator hiss(1400.0, 900.0);
    double phase = 0.0, glide = s.pitchFrom, soft = 0.0;
    for (int32_t i = 0; i < total; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Breath: noise swelling in, then fading under the vowel.
        const double breathEnv =
            smoothRise(t / breathSeconds) * (1.0 - smoothRise((t - breathSeconds) / 0.03));
        soft = soft + 0.35 * (random.uniform() - soft);   // take the edge off the hiss
        double sample = 1.6 * breathEnv * hiss.step(soft);
        // Vowel: pitch in 4 steps from pitchFrom to pitchTo, each step taken
        // in a few milliseconds so the harmonics' strengths change without a click.
        const double along = static_cast<double>(i) / total;
        const double stepped = static_cast<double>(static_cast<int32_t>(along * 4.0)) / 3.0;
        glide = glide + 0.01 * (s.pitchFrom + (s.pitchTo - s.pitchFrom) * stepped - glide);
        const double pitch = glide;
        phase = phase + pitch / rate;
        const double tv = t - breathSeconds * 0.6;
        const double voiceEnv = smoothRise(tv / 0.02) * (1.0 - smoothRise((tv - hold) / releaseSeconds));
        if (voiceEnv > 0.0) {
            double v = 0.0;
            for (int32_t k = 1; k * pitch < 3400.0; ++k)
                v = v + formantGain(k * pitch) * turnSine(phase * k);
            sample = sample + voiceEnv * v * 0.16;
        }
        out[first + i] = out[first + i] + s.loudness * sample;
    }
}

// The hum: two detuned low tones whose beat swells once per loop, and a
// soft fifth above, all in whole periods of the loop.
double hum(int32_t i)
{
    const double t = static_cast<double>(i) / rate;
    double h = 0.0;
    for (int32_t k = 1; k <= 5; ++k) {
        const double a = 1.0 / (k * k);
        h = h + a * turnSine(55.0 * k * t) + a * turnSine(55.2 * k * t + 0.3);
    }
    h = h + 0.25 * turnSine(82.4 * t) + 0.12 * turnSine(164.8 * t + 0.1);
    const double swell = 0.8 + 0.2 * turnSine(0.4 * t);
    return 0.075 * swell * h;
}

std::vector<double> makeLaugh()
{
    std::vector<double> voice(laughLength, 0.0);
    Random random{0x6a09e667u};
    constexpr int32_t count = sizeof(laughSyllables) / sizeof(laughSyllables[0]);
    for (int32_t n = 0; n < count; ++n)
        addSyllable(voice, laughSyllables[n], lastOfPhrase(n), random);
    // Echoes of the voice off distant walls, wrapped around the loop so that
    // they carry over its end into its start.
    struct Echo {
        double delay, gain;
    };
    constexpr Echo echoes[] = {{0.19, 0.38}, {0.41, 0.22}, {0.67, 0.12}};
    std::vector<double> out(laughLength);
    for (int32_t i = 0; i < laughLength; ++i) {
        double v = voice[i];
        for (const Echo& e : echoes) {
            const int32_t d = static_cast<int32_t>(e.delay * rate);
            v = v + e.gain * voice[(i - d + laughLength) % laughLength];
        }
        out[i] = 0.55 * v + hum(i);
    }
    return out;
}

// ---- the explosion -------------------------------------------------------

constexpr int32_t explosionLength = rate * 85 / 100;   // 0.85 s

std::vector<double> makeExplosion()
{
    std::vector<double> out(explosionLength);
    Random random{0xbb67ae85u};
    const double crackDecay = decayFactor(0.045);
    const double thumpDecay = decayFactor(0.22);
    const double rumbleDecay = decayFactor(0.28);
    const double pitchDecay = decayFactor(0.12);
    double crack = 1.0, thump = 1.0, rumble = 1.0, sweep = 1.0;
    double phase = 0.0, low1 = 0.0, low2 = 0.0, grit = 0.0;
    const int32_t fadeStart = explosionLength - rate / 10;
    for (int32_t i = 0; i < explosionLength; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double attack = smoothRise(t / 0.002);
        const double noise = random.uniform();
        // Thump: a sine falling from 95 Hz towards 38 Hz.
        const double pitch = 38.0 + 57.0 * sweep;
        phase = phase + pitch / rate;
        const double thumpPart = 0.7 * thump * turnSine(phase);
        // Rumble: noise through two low-pass stages that close as it dies.
        const double cut = 0.02 + 0.10 * rumble;
        low1 = low1 + cut * (noise - low1);
        low2 = low2 + cut * (low1 - low2);
        if (i % 300 == 0)
            grit = 0.7 + 0.3 * random.uniform();   // uneven crackle
        const double rumblePart = 4.5 * rumble * grit * low2;
        const double crackPart = 1.0 * crack * noise;
        double x = attack * (crackPart + thumpPart + rumblePart);
        if (i >= fadeStart)
            x = x * (1.0 - smoothRise(static_cast<double>(i - fadeStart) / (rate / 10)));
        out[i] = x;
        crack = crack * crackDecay;
        thump = thump * thumpDecay;
        rumble = rumble * rumbleDecay;
        sweep = sweep * pitchDecay;
    }
    return out;
}

// ---- output --------------------------------------------------------------

// Soft saturation: linear up to half scale, then bending smoothly towards
// full scale, so the loudest peaks come out round instead of clipped.
double saturate(double x)
{
    const double a = x < 0.0 ? -x : x;
    if (a <= 0.5)
        return x;
    const double u = 2.0 * a - 1.0;
    const double y = 0.5 + 0.5 * u / (1.0 + u);
    return x < 0.0 ? -y : y;
}

std::vector<uint8_t> toUnsigned8(const std::vector<double>& samples)
{
    std::vector<uint8_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const double v = 128.0 + 127.0 * saturate(samples[i]) + 0.5;
        const int32_t q = v < 0.0 ? 0 : v > 255.0 ? 255 : static_cast<int32_t>(v);
        out[i] = static_cast<uint8_t>(q);
    }
    return out;
}

}   // namespace

int main(int argc, char** argv)
{
    const char* const usage =
        "usage: skeleton-soundgen laugh|explosion OUT.pcm\n       skeleton-soundgen --help | --version\n";
    const char* const help = "\nSynthesises one of the game's two sounds, the laugh that loops while\n"
                             "the game runs or the explosion of a shot, and writes it to OUT.pcm as raw\n"
                             "unsigned 8-bit mono samples at 22050 Hz.\n\n"
                             "  --help     show this text\n  --version  show the version\n";
    if (answerHelpOrVersion(argc, argv, "skeleton-soundgen", usage, help))
        return 0;
    if (argc != 3 || (std::strcmp(argv[1], "laugh") != 0 && std::strcmp(argv[1], "explosion") != 0) ||
        argv[2][0] == '-') {
        std::fprintf(stderr, "skeleton-soundgen: %s\n%s",
                     argc != 3 ? "give a sound and an output file" : "the sound is laugh or explosion",
                     usage);
        return exitUsage;
    }
    const bool laugh = std::strcmp(argv[1], "laugh") == 0;
    const std::vector<uint8_t> bytes = toUnsigned8(laugh ? makeLaugh() : makeExplosion());
    std::string error;
    if (!writeOutput(argv[2], std::string(bytes.begin(), bytes.end()), &error)) {
        std::fprintf(stderr, "skeleton-soundgen: %s: cannot write: %s\n", argv[2], error.c_str());
        return exitCantCreate;
    }
    return 0;
}
