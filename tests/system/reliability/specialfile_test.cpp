// Special files in the place of a data file: a FIFO with no writer, a
// directory, a device. Each is refused at once, never opened in a way that
// waits, with the file named and what it is, and the file's own end: the
// level 1, the robots 3, the texture and the font through the box (1), a
// sample by playing silent. Also the samples that are empty or too large.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "gamefolder.h"
#include "platform/common/samplefile.h"
#include "platform/headless/headless.h"
#include "platform/keytable.h"
#include "records/state.h"
#include "shell/game.h"
#include "support/casename.h"
#include "world/reset.h"

namespace {

using fixture::operator<<;   // cases print as their names

enum class Kind { fifo, directory, device };

void makeSpecial(const GameFolder& folder, const char* name, Kind kind)
{
    folder.remove(name);
    const std::string path = folder.path() + "/" + name;
    switch (kind) {
    case Kind::fifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        break;
    case Kind::directory:
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        break;
    case Kind::device:
        ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
        break;   // reads forever
    }
}

struct SpecialFile {
    const char* name;
    const char* file;
    Kind kind;
    int32_t exitCode;
    const char* message;   // a regular expression over the error stream
};

const SpecialFile refusals[] = {
    {"LevelIsAFifo", "test.bsp", Kind::fifo, 1, "^test\\.bsp: is a FIFO, not a regular file\n"},
    {"LevelIsADirectory", "test.bsp", Kind::directory, 1,
     "^test\\.bsp: is a directory, not a regular file\n"},
    {"LevelIsADevice", "test.bsp", Kind::device, 1,
     "^test\\.bsp: is a character device, not a regular file\n"},
    {"RobotsAreAFifo", "gegner.dat", Kind::fifo, 3, "^gegner\\.dat: is a FIFO, not a regular file\n"},
    {"RobotsAreADirectory", "gegner.dat", Kind::directory, 3,
     "^gegner\\.dat: is a directory, not a regular file\n"},
    {"RobotsAreADevice", "gegner.dat", Kind::device, 3,
     "^gegner\\.dat: is a character device, not a regular file\n"},
    {"TextureIsAFifo", "wall.bmp", Kind::fifo, 1, "^wall\\.bmp: is a FIFO, not a regular file\n"},
    {"TextureIsADirectory", "wall.bmp", Kind::directory, 1,
     "^wall\\.bmp: is a directory, not a regular file\n"},
    {"TextureIsADevice", "wall.bmp", Kind::device, 1,
     "^wall\\.bmp: is a character device, not a regular file\n"},
    {"FontIsAFifo", "Cour14.fnt", Kind::fifo, 1,
     "^Cour14\\.fnt: is a FIFO, not a regular file\nUnable to find font!\n"},
    {"FontIsADirectory", "Cour14.fnt", Kind::directory, 1,
     "^Cour14\\.fnt: is a directory, not a regular file\nUnable to find font!\n"},
    {"FontIsADevice", "Cour14.fnt", Kind::device, 1,
     "^Cour14\\.fnt: is a character device, not a regular file\nUnable to find font!\n"},
};

class SpecialDataFile : public ::testing::TestWithParam<SpecialFile> {};

TEST_P(SpecialDataFile, IsRefusedAtOnceWithItsMessageAndCode)
{
    const SpecialFile& c = GetParam();
    GameFolder folder;
    makeSpecial(folder, c.file, c.kind);
    folder.enter();
    EXPECT_EXIT(startGameAndPlay(), ::testing::ExitedWithCode(c.exitCode), c.message);
}

INSTANTIATE_TEST_SUITE_P(BadInput, SpecialDataFile, ::testing::ValuesIn(refusals), fixture::CaseName());

// ---- Samples: the game plays silent and names the file once ----

struct BadSample {
    const char* name;
    const char* file;
    void (*make)(const GameFolder& folder, const char* file);
    const char* says;
};

void emptySample(const GameFolder& folder, const char* file)
{
    folder.write(file, "");
}

// Sparse: only the size is looked at.
void hugeSample(const GameFolder& folder, const char* file)
{
    folder.write(file, "");
    ASSERT_EQ(truncate((folder.path() + "/" + file).c_str(), static_cast<off_t>(largestSampleBytes + 1)), 0);
}

const BadSample badSamples[] = {
    {"LaughIsAFifo", "laugh1.pcm", [](const GameFolder& f, const char* n) { makeSpecial(f, n, Kind::fifo); },
     "laugh1.pcm: is a FIFO, not a regular file"},
    {"LaughIsADirectory", "laugh1.pcm",
     [](const GameFolder& f, const char* n) { makeSpecial(f, n, Kind::directory); },
     "laugh1.pcm: is a directory, not a regular file"},
    {"ExplosionIsADevice", "explosi1.pcm",
     [](const GameFolder& f, const char* n) { makeSpecial(f, n, Kind::device); },
     "explosi1.pcm: is a character device, not a regular file"},
    {"ExplosionIsAFifo", "explosi1.pcm",
     [](const GameFolder& f, const char* n) { makeSpecial(f, n, Kind::fifo); },
     "explosi1.pcm: is a FIFO, not a regular file"},
    {"LaughIsEmpty", "laugh1.pcm", emptySample, "laugh1.pcm: empty sample"},
    {"LaughIsHuge", "laugh1.pcm", hugeSample,
     "laugh1.pcm: 33554433 bytes, more than the 33554432 bytes a sample may have"},
};

class SampleRefused : public ::testing::TestWithParam<BadSample> {
protected:
    void TearDown() override { releaseWorld(); }
};

TEST_P(SampleRefused, GamePlaysSilentAndSaysSoOnce)
{
    const BadSample& c = GetParam();
    GameFolder folder;
    c.make(folder, c.file);
    folder.enter();
    headless::reset();
    testing::internal::CaptureStderr();
    const char* const words[] = {"skeleton"};
    ASSERT_EQ(startUp(1, words), -1);
    for (int32_t turn = 0; turn < 30; ++turn)
        headless::runTurn(TurnInput{{}, {keyUp, keySpace}});   // walk and fire
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(c.says) + "; the game plays without sound\n");
    EXPECT_EQ(gameState.soundOn, 0);
    EXPECT_EQ(headless::shownFrames(), 30);
}

INSTANTIATE_TEST_SUITE_P(BadInput, SampleRefused, ::testing::ValuesIn(badSamples), fixture::CaseName());

}   // namespace
