// The bad-input matrix: each broken data file is refused with its message and
// exit code, or played, never crashed on (docs/bad-input.md lists the rows).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "gamefolder.h"
#include "platform/headless/headless.h"
#include "platform/keytable.h"
#include "records/state.h"
#include "shell/game.h"
#include "support/casename.h"
#include "world/reset.h"

namespace {

using fixture::operator<<;   // cases print as their names

// Starts the game on copies of its data files with some of them spoiled or removed, and checks how
// it ends or plays. A table row holds a function that turns the shipped bytes into broken ones;
// the refused cases run in a child process, where startGameAndPlay ends with an exit code and a
// message to compare. The accepted cases start the game inside the test process, so that they can
// read gameState and the frame count afterwards, and must release the world again. In both, the
// files are changed first, then the folder is entered, then the game starts.
constexpr size_t hundredMegabytes = 100u * 1024u * 1024u;

// Bytes from a fixed generator, with no byte that would make a first line "N".
std::string binaryJunk(size_t size)
{
    // The bytes depend on nothing but the size, so a failing case fails the same way again, and a
    // shorter run is the beginning of a longer one.
    std::string bytes(size, '\0');
    uint32_t state = 0x2545f491u;
    for (char& c : bytes) {
        // Unsigned arithmetic wraps at 32 bits by definition. The top byte is the one used because
        // the low bits of a generator of this kind repeat after short cycles.
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    // The level reader takes a first line starting with N as an empty tree and accepts it, which
    // would turn the junk level into a playable one. Later lines may still begin with N.
    if (bytes[0] == 'N')
        bytes[0] = 'M';
    return bytes;
}

// Text without a line break comes back whole, since find then gives npos. The break itself is left
// out, so the hundred-megabyte case can slip its blanks between the last number and the break.
std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// The first half of the lines, each whole.
std::string firstHalfOfLines(const std::string& text)
{
    // Only line breaks count, so an unfinished last line is not a line here. The half is rounded
    // down: five breaks keep two lines, and one or none gives empty text.
    size_t lines = 0;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;
    size_t end = 0;
    // Fewer breaks are looked for than were counted, so find cannot fail here; the + 1 steps past
    // the break, which stays with its line.
    for (size_t kept = 0; kept < lines / 2; ++kept)
        end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

// Works on its own copy of the bytes and writes the low byte first, so 0x0500 is stored as 00 05.
// Both bytes must already exist, as the text is not lengthened.
std::string withUint16At(std::string bytes, size_t offset, uint16_t value)
{
    bytes[offset] = static_cast<char>(value & 0xff);
    bytes[offset + 1] = static_cast<char>(value >> 8);
    return bytes;
}

// Low byte first again: 50000 is 0xC350 and is stored as 50 C3 00 00. All four bytes must lie
// inside the text.
std::string withUint32At(std::string bytes, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
    return bytes;
}

// Windows BMP: the file header (14 bytes) then the info header.
constexpr size_t bmpPixelOffset = 10;
// These offsets count from the start of the file: the width is at byte 4 of the info header, so at
// 14 + 4 = 18.
constexpr size_t bmpWidth = 18;
// The height is signed, and a negative one means rows stored top down. 0x80000000 is the lowest
// value, whose magnitude no int32_t can hold; the expected message shows it as 2147483648.
constexpr size_t bmpHeight = 22;
constexpr size_t bmpCompression = 30;
// An 8-bit pixel can pick among 256 colours at most, so the 100000 written here can never be a
// fitting palette.
constexpr size_t bmpColoursUsed = 46;
// Windows 2.x font: the version first; the 118-byte header; then the char table.
constexpr size_t fntHeaderSize = 118;

// ---- Refused files: the message on the error stream and the exit code ----

struct Refusal {
    const char* name;
    const char* file;
    // A plain function pointer, so the lambdas in the table cannot capture anything; what they
    // need comes from the shipped bytes or from constants.
    std::string (*make)(const std::string& shipped);   // null: the file is removed
    // The rows expect 3 for the robots' file and 1 for the level, the texture and the font.
    int32_t exitCode;
    // Searched for rather than matched whole, so more output may follow; the leading ^ demands
    // that nothing is printed before it. Brackets and dots of the message need escaping.
    const char* message;   // a regular expression over the error stream
};

const Refusal refusals[] = {
    // The level
    {"LevelOfZeroLength", "test.bsp", [](const std::string&) { return std::string(); }, 1,
     "^Error reading file\n"},
    {"LevelCutInsideItsFirstLine", "test.bsp",
     [](const std::string& s) {
         const std::string line = firstLine(s);
         return line.substr(0, line.size() / 2);
     },
     1, "^test\\.bsp:1: fewer than eight numbers \\(x1 y1 x2 y2 nx ny u1 u2\\)\n"},
    {"LevelCutAfterHalfItsLines", "test.bsp", [](const std::string& s) { return firstHalfOfLines(s); }, 1,
     "^Error reading file\n"},
    {"LevelOfBinaryJunk", "test.bsp", [](const std::string&) { return binaryJunk(4096); }, 1,
     "^test\\.bsp:[0-9]+: [a-z]"},
    // The rest of a line past 1023 characters is read as the next line.
    {"LevelWithAHundredMegabyteLine", "test.bsp",
     [](const std::string& s) {
         return firstLine(s) + std::string(hundredMegabytes, ' ') + s.substr(firstLine(s).size());
     },
     1, "^test\\.bsp:1: fewer than eight numbers \\(x1 y1 x2 y2 nx ny u1 u2\\)\n"},
    // The robots
    {"RobotsOfZeroLength", "gegner.dat", [](const std::string&) { return std::string(); }, 3,
     "^gegner\\.dat:1: file ends where the robot count should be\n"},
    {"RobotsCutInsideAWaypoint", "gegner.dat",
     [](const std::string&) { return std::string("1\n2\n10 10 20 20 0 0\n10 10"); }, 3,
     "^gegner\\.dat:4: file ends where the waypoint's six numbers should be\n"},
    {"RobotsCutAfterHalfTheirLines", "gegner.dat", [](const std::string& s) { return firstHalfOfLines(s); },
     3, "^gegner\\.dat:[0-9]+: file ends where the waypoint"},
    {"RobotsOfBinaryJunk", "gegner.dat", [](const std::string&) { return binaryJunk(4096); }, 3,
     "^gegner\\.dat:1: not a number where the robot count should be\n"},
    {"RobotsWithAHundredMegabyteNumber", "gegner.dat",
     [](const std::string&) { return std::string(hundredMegabytes, '7') + "\n"; }, 3,
     "^gegner\\.dat:1: not a number where the robot count should be\n"},
    // The texture (a missing file: no bytes to make)
    {"TextureMissing", "wall.bmp", nullptr, 1, "^wall\\.bmp: cannot open file\n"},
    {"TextureOfZeroLength", "wall.bmp", [](const std::string&) { return std::string(); }, 1,
     "^wall\\.bmp: not a Windows BMP file\n"},
    {"TextureCutInItsHeader", "wall.bmp", [](const std::string& s) { return s.substr(0, 30); }, 1,
     "^wall\\.bmp: not a Windows BMP file\n"},
    {"TextureCutInItsPixels", "wall.bmp", [](const std::string& s) { return s.substr(0, s.size() / 2); }, 1,
     "^wall\\.bmp: bitmap data shorter than its size\n"},
    {"TextureOfBinaryJunk", "wall.bmp", [](const std::string&) { return binaryJunk(400000); }, 1,
     "^wall\\.bmp: not a Windows BMP file\n"},
    {"TextureHeaderClaimsTwiceTheRows", "wall.bmp",
     [](const std::string& s) { return withUint32At(s, bmpHeight, 1000); }, 1,
     "^wall\\.bmp: bitmap data shorter than its size\n"},
    {"TextureHeaderClaimsFiftyThousandRows", "wall.bmp",
     [](const std::string& s) { return withUint32At(s, bmpHeight, 50000); }, 1,
     "^wall\\.bmp: bitmap size 800x50000 out of range\n"},
    {"TextureHeaderClaimsHugeRows", "wall.bmp",
     [](const std::string& s) { return withUint32At(s, bmpWidth, 0x7fffffffu); }, 1,
     "^wall\\.bmp: bitmap size 2147483647x500 out of range\n"},
    {"TextureHeaderClaimsTheLowestHeight", "wall.bmp",
     [](const std::string& s) { return withUint32At(s, bmpHeight, 0x80000000u); }, 1,
     "^wall\\.bmp: bitmap size 800x2147483648 out of range\n"},
    {"TexturePixelsPastTheEnd", "wall.bmp",
     [](const std::string& s) { return withUint32At(s, bmpPixelOffset, 0x7ffffff0u); }, 1,
     "^wall\\.bmp: bitmap data shorter than its size\n"},
    {"TextureHeaderClaimsMoreColoursThanFit", "wall.bmp",
     [](const std::string& s) { return withUint32At(s, bmpColoursUsed, 100000); }, 1,
     "^wall\\.bmp: palette does not fit the bitmap\n"},
    {"TextureMarkedRunLengthCodedBy4Bits", "wall.bmp",
     [](const std::string& s) { return withUint32At(s, bmpCompression, 2); }, 1,
     "^wall\\.bmp: 8-bit bitmap with compression 2 \\(RLE4\\); only none \\(0\\) or RLE8 \\(1\\) is read\n"},
    {"TextureMarkedWithBitFields", "wall.bmp",
     [](const std::string& s) { return withUint32At(s, bmpCompression, 3); }, 1,
     "^wall\\.bmp: 8-bit bitmap with compression 3 \\(bit fields\\); only none \\(0\\) or RLE8 \\(1\\) is "
     "read\n"},
    // The font
    {"FontOfZeroLength", "Cour14.fnt", [](const std::string&) { return std::string(); }, 1,
     "^Unable to find font!\n"},
    {"FontOfVersionOne", "Cour14.fnt", [](const std::string& s) { return withUint16At(s, 0, 0x0100); }, 1,
     "^Unable to find font!\n"},
    {"FontOfAnUnknownVersion", "Cour14.fnt", [](const std::string& s) { return withUint16At(s, 0, 0x0500); },
     1, "^Unable to find font!\n"},
    {"FontCutInItsHeader", "Cour14.fnt", [](const std::string& s) { return s.substr(0, fntHeaderSize / 2); },
     1, "^Unable to find font!\n"},
    {"FontCutInItsGlyphTable", "Cour14.fnt",
     [](const std::string& s) { return s.substr(0, fntHeaderSize + 40); }, 1, "^Unable to find font!\n"},
    {"FontCutInItsBitmaps", "Cour14.fnt", [](const std::string& s) { return s.substr(0, s.size() / 2); }, 1,
     "^Unable to find font!\n"},
    {"FontOfBinaryJunk", "Cour14.fnt", [](const std::string&) { return binaryJunk(4096); }, 1,
     "^Unable to find font!\n"},
};

class RefusedInput : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedInput, EndsWithItsMessageAndCode)
{
    const Refusal& c = GetParam();
    GameFolder folder;
    // A missing file needs its own branch, because a function could at best make an empty one, and
    // the two are refused with different messages.
    if (c.make != nullptr)
        folder.write(c.file, c.make(GameFolder::shipped(c.file)));
    else
        folder.remove(c.file);
    folder.enter();
    // The child process takes the exit, so the test run goes on. A file wrongly accepted fails
    // too, since startGameAndPlay then ends with 0, and so does a crash, which is no normal exit.
    EXPECT_EXIT(startGameAndPlay(), ::testing::ExitedWithCode(c.exitCode), c.message);
}

INSTANTIATE_TEST_SUITE_P(BadInput, RefusedInput, ::testing::ValuesIn(refusals), fixture::CaseName());

// ---- Accepted files: the game starts and plays ----

class PlayedInput : public ::testing::Test {
protected:
    GameFolder folder;

    // Runs even when start-up failed an assertion, and before the folder member is destroyed, so
    // the world is gone before its files are.
    void TearDown() override { releaseWorld(); }

    void startAndPlay(int32_t turns)
    {
        folder.enter();
        // The tests expect exactly as many shown frames as turns, so nothing may carry over from
        // an earlier start in this process.
        headless::reset();
        const char* const words[] = {"skeleton"};
        // Zero or more would be an exit code from start-up; -1 means play can begin. A failure
        // here leaves only this function, and the checks in the calling test still run.
        ASSERT_EQ(startUp(1, words), -1);
        for (int32_t turn = 0; turn < turns; ++turn)
            headless::runTurn(TurnInput{{}, {keyUp}});
    }
};

// One missing sample is enough to turn sound off altogether, although the other is still in the
// folder.
TEST_F(PlayedInput, WithoutTheLaughSampleSilently)
{
    folder.remove("laugh1.pcm");
    startAndPlay(30);
    EXPECT_EQ(gameState.soundOn, 0);
    EXPECT_EQ(headless::shownFrames(), 30);
}

TEST_F(PlayedInput, WithoutTheExplosionSampleSilently)
{
    folder.remove("explosi1.pcm");
    startAndPlay(30);
    EXPECT_EQ(gameState.soundOn, 0);
    EXPECT_EQ(headless::shownFrames(), 30);
}

TEST_F(PlayedInput, WithoutAnySampleSilently)
{
    folder.remove("laugh1.pcm");
    folder.remove("explosi1.pcm");
    startAndPlay(30);
    EXPECT_EQ(gameState.soundOn, 0);
    EXPECT_EQ(headless::shownFrames(), 30);
}

// Blanks between numbers are read through, however many.
TEST_F(PlayedInput, RobotsWithAHundredMegabyteLineOfBlanks)
{
    // The blanks stand between the robot count and its line break. Unlike the level, this file is
    // not cut into pieces by line length, so the next line still reads as a ring of one waypoint
    // with its six numbers.
    folder.write("gegner.dat", "1" + std::string(hundredMegabytes, ' ') + "\n1 55 55 110 110 0 0\n");
    startAndPlay(30);
    EXPECT_EQ(gameState.robotsTotal, 1);
    EXPECT_EQ(headless::shownFrames(), 30);
}

// A level of no wall at all: the player stands in empty space.
TEST_F(PlayedInput, LevelOfOnlyAnEmptyTree)
{
    // The single N is the whole tree, so a null root is the correct result here and not a failed
    // read.
    folder.write("test.bsp", "N\n");
    startAndPlay(30);
    EXPECT_EQ(gameState.bspRoot, nullptr);
    EXPECT_EQ(headless::shownFrames(), 30);
}

}   // namespace
