// The sound layer on SDL's dummy audio driver: the game's start-up order,
// play handles, automatic channels, panning and surround in the mixed
// output, endless loops, and every failure path returning 0.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/common/samplefile.h"
#include "platform/exit.h"
#include "platform/sdl/soundpause.h"
#include "platform/sound.h"
#include "support/scratch.h"

namespace {

// Writes a raw unsigned 8-bit sample file of `length` bytes of `value` into
// the current folder, a test's own scratch folder.
std::string writeSample(const char* name, size_t length, uint8_t value)
{
    const std::string path = std::string(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::vector<uint8_t> bytes(length, value);
    if (!bytes.empty())   // an empty vector's data() may be null, which fwrite must not get
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

// The game's own sound start-up up to the loaded samples.
void openLikeTheGame()
{
    ASSERT_EQ(soundStartup(), 1);
    ASSERT_EQ(soundSetOption(3, 150), 1);
    ASSERT_EQ(soundSetOption(4, 4), 1);
    ASSERT_EQ(soundInit(), 1);
    ASSERT_EQ(soundStartBackgroundPlay(100), 1);
    ASSERT_EQ(soundOpenChannels(5), 1);
    ASSERT_EQ(soundSetAutoEffectChannels(0, 4), 1);
}

class SdlSound : public testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override
    {
        Mix_SetPostMix(nullptr, nullptr);
        soundClose();
    }

    fixture::ScratchDir scratch;   // the test's sample files, gone with it
};

TEST_F(SdlSound, PlaysGetUniqueHandlesAndReusedChannelsForgetOldOnes)
{
    openLikeTheGame();
    const SoundHandle shot = soundLoadRawSample(writeSample("shot.pcm", 22050 * 2, 200).c_str(), 1, 0);
    const SoundHandle laugh = soundLoadRawSample(writeSample("laugh.pcm", 22050, 100).c_str(), 1, 1);
    ASSERT_NE(shot, 0u);
    ASSERT_NE(laugh, 0u);
    EXPECT_NE(shot, laugh);

    const SoundHandle laughPlay = soundPlaySample(laugh, 4, 0, 22050, 64, 128);
    ASSERT_NE(laughPlay, 0u);
    EXPECT_EQ(Mix_Playing(4), 1);

    // Four automatic channels, then the fifth play takes the oldest one.
    std::vector<SoundHandle> plays;
    for (int i = 0; i < 5; ++i) {
        plays.push_back(soundPlaySample(shot, anyEffectChannel, 0, 22050, 64, (i - 2) * 32));
        ASSERT_NE(plays.back(), 0u);
        SDL_Delay(2);
    }
    std::vector<SoundHandle> unique = plays;
    unique.push_back(laughPlay);
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_EQ(Mix_Playing(-1), 5);

    EXPECT_EQ(soundStopSample(plays[0]), 0);   // its channel went to the fifth play
    EXPECT_EQ(soundStopSample(plays[4]), 1);
    EXPECT_EQ(soundStopSample(plays[4]), 0);   // stopped already
    EXPECT_EQ(soundStopSample(plays[1]), 1);
    EXPECT_EQ(Mix_Playing(-1), 3);
    EXPECT_EQ(soundStopSample(laughPlay), 1);
    EXPECT_EQ(Mix_Playing(4), 0);
    EXPECT_EQ(soundStopSample(0), 0);
    EXPECT_EQ(soundStopBackgroundPlay(), 1);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(soundStopBackgroundPlay(), 0);
    EXPECT_EQ(soundClose(), 1);
}

// A pause holds every channel where it stands and lets it go on after.
TEST_F(SdlSound, PauseHoldsEveryChannel)
{
    pauseAllSound(true);   // no device yet: nothing to hold
    openLikeTheGame();
    const SoundHandle laugh = soundLoadRawSample(writeSample("held-laugh.pcm", 22050, 100).c_str(), 1, 1);
    const SoundHandle shot = soundLoadRawSample(writeSample("held-shot.pcm", 22050, 200).c_str(), 1, 0);
    ASSERT_NE(soundPlaySample(laugh, 4, 0, 22050, 64, 128), 0u);
    ASSERT_NE(soundPlaySample(shot, anyEffectChannel, 0, 22050, 64, 0), 0u);
    pauseAllSound(true);
    EXPECT_EQ(Mix_Paused(-1), 2);   // both plays
    EXPECT_EQ(Mix_Playing(4), 1);   // held, not stopped
    pauseAllSound(false);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(Mix_Playing(4), 1);
}

TEST_F(SdlSound, CallsThatCannotWorkReturnZero)
{
    const std::string good = writeSample("good.pcm", 1000, 128);
    EXPECT_EQ(soundInit(), 0);                               // not started
    EXPECT_EQ(soundLoadRawSample(good.c_str(), 1, 0), 0u);   // no device
    ASSERT_EQ(soundStartup(), 1);
    EXPECT_EQ(soundSetOption(5, 10), 0);   // no such option
    EXPECT_EQ(soundSetOption(3, 0), 0);
    EXPECT_EQ(soundOpenChannels(5), 0);   // no device yet
    ASSERT_EQ(soundInit(), 1);
    EXPECT_EQ(soundInit(), 0);                        // open already
    EXPECT_EQ(soundSetOption(3, 100), 0);             // the buffer is sized already
    EXPECT_EQ(soundSetAutoEffectChannels(0, 4), 0);   // no channels yet
    EXPECT_EQ(soundOpenChannels(0), 0);
    ASSERT_EQ(soundOpenChannels(5), 1);
    EXPECT_EQ(soundSetAutoEffectChannels(2, 4), 0);   // past the last channel
    EXPECT_EQ(soundSetAutoEffectChannels(-1, 2), 0);
    EXPECT_EQ(soundStartBackgroundPlay(0), 0);

    writeSample("empty.pcm", 0, 0);
    EXPECT_EQ(soundLoadRawSample("missing.pcm", 1, 0), 0u);
    EXPECT_EQ(soundLoadRawSample("empty.pcm", 1, 0), 0u);
    EXPECT_EQ(soundLoadRawSample(good.c_str(), 2, 0), 0u);   // only type 1 is known
    const SoundHandle sample = soundLoadRawSample(good.c_str(), 1, 0);
    ASSERT_NE(sample, 0u);

    EXPECT_EQ(soundPlaySample(sample, anyEffectChannel, 0, 22050, 64, 0), 0u);   // no automatic channels
    EXPECT_EQ(soundPlaySample(sample, 5, 0, 22050, 64, 0), 0u);                  // no channel 5
    EXPECT_EQ(soundPlaySample(sample, -1, 0, 22050, 64, 0), 0u);
    EXPECT_EQ(soundPlaySample(sample + 1, 0, 0, 22050, 64, 0), 0u);   // no such sample
    EXPECT_EQ(soundPlaySample(0, 0, 0, 22050, 64, 0), 0u);
    EXPECT_EQ(soundPlaySample(sample, 0, 0, 0, 64, 0), 0u);       // no rate
    EXPECT_EQ(soundPlaySample(sample, 0, 0, 22050, 65, 0), 0u);   // too loud
    EXPECT_EQ(Mix_Playing(-1), 0);                                // none of them played
    EXPECT_NE(soundPlaySample(sample, 0, 0, 11025, 0, -64), 0u);
}

TEST_F(SdlSound, NoAudioDeviceMeansNoSound)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ASSERT_EQ(soundStartup(), 1);
    EXPECT_EQ(soundInit(), 0);
    EXPECT_EQ(soundStartBackgroundPlay(100), 0);
    EXPECT_EQ(soundOpenChannels(5), 0);
    EXPECT_EQ(soundLoadRawSample(writeSample("any.pcm", 100, 128).c_str(), 1, 0), 0u);
    EXPECT_EQ(soundPlaySample(1, 4, 0, 22050, 64, 128), 0u);
    EXPECT_EQ(soundStopSample(1), 0);
    EXPECT_EQ(soundStopBackgroundPlay(), 0);
    EXPECT_EQ(soundClose(), 0);
}

TEST_F(SdlSound, ClosedLibraryIsHarmless)
{
    openLikeTheGame();
    const SoundHandle sample = soundLoadRawSample(writeSample("loop.pcm", 4000, 180).c_str(), 1, 1);
    const SoundHandle play = soundPlaySample(sample, 4, 0, 22050, 64, 0);
    ASSERT_NE(play, 0u);
    ASSERT_EQ(soundClose(), 1);
    EXPECT_EQ(soundClose(), 0);
    EXPECT_EQ(soundStopSample(play), 0);
    EXPECT_EQ(soundPlaySample(sample, 4, 0, 22050, 64, 0), 0u);
    EXPECT_EQ(soundStopBackgroundPlay(), 0);
    EXPECT_EQ(soundOpenChannels(5), 0);
    EXPECT_EQ(soundSetAutoEffectChannels(0, 4), 0);
    EXPECT_EQ(soundStartBackgroundPlay(100), 0);
    EXPECT_EQ(soundInit(), 0);   // needs a new soundStartup

    // And it can be opened again, with handles still new.
    openLikeTheGame();
    const SoundHandle again = soundLoadRawSample("loop.pcm", 1, 1);
    const SoundHandle secondPlay = soundPlaySample(again, 4, 0, 22050, 64, 0);
    EXPECT_NE(secondPlay, 0u);
    EXPECT_NE(secondPlay, play);
}

// The mixed output, captured after all channels and effects.
std::atomic<bool> capturing{false};
std::vector<Sint16> captured;

void capture(void*, Uint8* stream, int length)
{
    if (!capturing || !captured.empty())
        return;
    const Sint16* samples = reinterpret_cast<const Sint16*>(stream);
    captured.assign(samples, samples + length / 2);
}

// The most common left and right values of the captured frames.
std::pair<int, int> steadyLevels()
{
    std::vector<int> left, right;
    for (size_t i = 0; i + 1 < captured.size(); i += 2) {
        left.push_back(captured[i]);
        right.push_back(captured[i + 1]);
    }
    std::nth_element(left.begin(), left.begin() + left.size() / 2, left.end());
    std::nth_element(right.begin(), right.begin() + right.size() / 2, right.end());
    return {left[left.size() / 2], right[right.size() / 2]};
}

std::pair<int, int> levelsOfPlay(SoundHandle sample, int32_t volume, int32_t panning)
{
    const SoundHandle play = soundPlaySample(sample, 4, 0, 22050, volume, panning);
    EXPECT_NE(play, 0u);
    SDL_Delay(100);
    captured.clear();
    capturing = true;
    while (captured.empty())
        SDL_Delay(5);
    capturing = false;
    soundStopSample(play);
    return steadyLevels();
}

TEST_F(SdlSound, PanningAndSurroundShapeTheMixedOutput)
{
    openLikeTheGame();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (format != AUDIO_S16SYS || channels != 2)
        GTEST_SKIP() << "the dummy device is not 16-bit stereo";
    const SoundHandle sample = soundLoadRawSample(writeSample("tone.pcm", 22050, 192).c_str(), 1, 1);
    Mix_SetPostMix(capture, nullptr);

    const auto centre = levelsOfPlay(sample, 64, 0);
    EXPECT_GT(centre.first, 8000);             // (192 - 128) << 8 at full volume
    const int tolerance = centre.first / 50;   // the resampler ripples a little
    EXPECT_NEAR(centre.first, centre.second, tolerance);
    const auto half = levelsOfPlay(sample, 32, 0);
    EXPECT_NEAR(half.first, centre.first / 2, tolerance);
    const auto left = levelsOfPlay(sample, 64, -64);
    EXPECT_NEAR(left.first, centre.first, tolerance);
    EXPECT_EQ(left.second, 0);
    const auto right = levelsOfPlay(sample, 64, 64);
    EXPECT_EQ(right.first, 0);
    EXPECT_NEAR(right.second, centre.second, tolerance);
    const auto surround = levelsOfPlay(sample, 64, surroundPanning);
    EXPECT_NEAR(surround.first, centre.first, tolerance);
    EXPECT_NEAR(surround.second, -centre.second, tolerance);   // the right side phase-inverted
    const auto after = levelsOfPlay(sample, 64, 0);            // the next play on the channel is plain again
    EXPECT_NEAR(after.first, centre.first, tolerance);
    EXPECT_NEAR(after.second, centre.second, tolerance);
}

TEST_F(SdlSound, LoopsOutlastSixtyFiveThousandRounds)
{
    openLikeTheGame();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    // One sample frame at the device rate: 65 536 rounds take 1.5 s at 44.1 kHz.
    const SoundHandle sample = soundLoadRawSample(writeSample("tick.pcm", 1, 200).c_str(), 1, 1);
    const SoundHandle play = soundPlaySample(sample, 4, 0, rate, 64, 0);
    ASSERT_NE(play, 0u);
    SDL_Delay(static_cast<Uint32>(65536 * 1000LL / rate + 500));
    EXPECT_EQ(Mix_Playing(4), 1);
    EXPECT_EQ(soundStopSample(play), 1);
}

// Resident memory of this process in bytes, from /proc.
int64_t residentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            int64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    return 0;
}

// A sample's memory is its converted form and little more: no raw copy
// kept, no conversion scratch of SDL's length factor. (Before, a 30 MiB
// sample took 1.1 GB, and 90 MiB overflowed SDL's int lengths.)
TEST_F(SdlSound, LargeSampleTakesItsConvertedSizeInMemory)
{
    openLikeTheGame();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    const size_t rawBytes = size_t{30} << 20;
    const std::string path = writeSample("large.pcm", rawBytes, 200);
    const int64_t before = residentBytes();
    const SoundHandle sample = soundLoadRawSample(path.c_str(), 1, 1);
    ASSERT_NE(sample, 0u);
    const SoundHandle play = soundPlaySample(sample, 4, 0, 22050, 64, 0);
    ASSERT_NE(play, 0u);
    SDL_Delay(100);
    EXPECT_EQ(Mix_Playing(4), 1);
    const int64_t grown = residentBytes() - before;
    const double converted =
        static_cast<double>(rawBytes) * rate / 22050 * SDL_AUDIO_BITSIZE(format) / 8 * channels;
    std::printf("30 MiB sample: %.0f MiB converted, resident memory grew by %.0f MiB\n", converted / 1048576,
                static_cast<double>(grown) / 1048576);
    EXPECT_LT(static_cast<double>(grown), converted * 1.25 + 32.0 * 1048576);
    EXPECT_EQ(soundStopSample(play), 1);
}

// Samples that cannot be taken are refused at once, each named once on the
// error stream; the game then plays without sound.
TEST_F(SdlSound, SpecialEmptyAndOversizedSamplesAreRefusedByName)
{
    openLikeTheGame();
    writeSample("empty.pcm", 0, 0);
    {
        std::FILE* file = std::fopen("huge.pcm", "wb");   // sparse: its size is all that is read
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(ftruncate(fileno(file), static_cast<off_t>(largestSampleBytes + 1)), 0);
        std::fclose(file);
    }
    ASSERT_EQ(::mkdir("folder.pcm", 0755), 0);
    ASSERT_EQ(::mkfifo("fifo.pcm", 0644), 0);
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"empty.pcm", "empty.pcm: empty sample"},
        {"huge.pcm", "huge.pcm: 33554433 bytes, more than the 33554432 bytes a sample may have"},
        {"folder.pcm", "folder.pcm: is a directory, not a regular file"},
        {"fifo.pcm", "fifo.pcm: is a FIFO, not a regular file"},
        {"/dev/zero", "/dev/zero: is a character device, not a regular file"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(soundLoadRawSample(c.name, 1, 1), 0u) << c.name;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, std::string(c.says) + "; the game plays without sound\n");
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(soundLoadRawSample("missing.pcm", 1, 1), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");   // a missing sample only makes the game silent
}

// A play rate whose conversion would pass what we convert (or SDL's int) is
// refused, not attempted.
TEST_F(SdlSound, ConversionsBeyondTheBoundAreRefused)
{
    openLikeTheGame();
    const SoundHandle sample =
        soundLoadRawSample(writeSample("slow.pcm", size_t{8} << 20, 200).c_str(), 1, 0);
    ASSERT_NE(sample, 0u);
    EXPECT_EQ(soundPlaySample(sample, 4, 0, 1, 64, 0), 0u);   // 1 Hz: tens of gigabytes at the device rate
    EXPECT_NE(soundPlaySample(sample, 4, 0, 22050, 64, 0), 0u);
}

// The program ends while the laugh loop and a shot play: the end stops the
// mixer before the process goes, every time (std::exit used to run the
// static destructors under the mixing thread).
TEST(SdlSoundEnd, EndingWhileSoundPlaysGivesTheExitCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const int32_t code : {exitFatal, exitWallPiecePool, exitCoverageSpanPool, exitDrawLinkPool}) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            EXPECT_EXIT(
                {
                    openLikeTheGame();
                    SoundHandle laugh = 0;
                    SoundHandle shot = 0;
                    {
                        // The samples are read whole: their folder can go
                        // before the end, which runs no destructor.
                        const fixture::ScratchDir scratch;
                        laugh =
                            soundLoadRawSample(writeSample("end-laugh.pcm", 22050 * 4, 180).c_str(), 1, 1);
                        shot = soundLoadRawSample(writeSample("end-shot.pcm", 22050, 60).c_str(), 1, 0);
                    }
                    soundPlaySample(laugh, 4, 0, 22050, 64, surroundPanning);
                    soundPlaySample(shot, anyEffectChannel, 0, 22050, 64, 0);
                    SDL_Delay(static_cast<Uint32>(5 * attempt));
                    endProgram(code);
                },
                testing::ExitedWithCode(code), "")
                << "exit code " << code;
        }
    }
}

}   // namespace
