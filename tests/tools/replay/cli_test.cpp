// skeleton-replay as a program: options, scripts, traces, shots, timedemo and exit codes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "script/recording.h"
#include "support/bytes.h"
#include "support/framepng.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

// A one-wall level ahead of the start, one robot patrolling before the wall.
constexpr const char* levelText = "0 150 100 150 0 -1 0 1000\nN\nN\n";
// The trace checks below expect robotsTotal to be 1 and a start at x 50, y 50 with this pair of
// texts. The digests of a level of one's own are also taken from these exact bytes.
constexpr const char* robotText = "1\n2\n20 100 100 200 0 0\n80 100 100 200 0 0\n";

// A status of -1 stays when the command did not exit normally. No exit code can equal it, since
// exit codes run from 0 to 255.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, with no error. Callers that compare two
// files therefore also check a line count or a size. Binary mode keeps the bytes as they were
// written.
std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text)
{
    // The temporary stream truncates the file and closes it at the end of this statement, so the
    // content is in place before a program is started on it.
    std::ofstream(path, std::ios::binary) << text;
}

// An 800x500 8-bit BMP: a colour ramp in the palette, stripes in the pixels.
std::string makeTexture()
{
    // The pixels start after the 14-byte file header, the 40-byte info header and 1024 palette
    // bytes, at 1078. With 400000 pixels of one byte each, the file size comes to 401078.
    const uint32_t width = 800, height = 500, paletteBytes = 256 * 4, offset = 14 + 40 + paletteBytes;
    std::string bmp = "BM";
    append32(bmp, offset + width * height);
    append32(bmp, 0);
    append32(bmp, offset);
    append32(bmp, 40);
    append32(bmp, width);
    append32(bmp, height);
    append16(bmp, 1);
    append16(bmp, 8);
    // The rest of the info header: no compression, the pixel byte count, the resolution in pixels
    // per metre both ways, 256 palette entries, and no subset marked as important.
    for (const uint32_t v : {0u, width * height, 2835u, 2835u, 256u, 0u})
        append32(bmp, v);
    for (uint32_t i = 0; i < 256; ++i) {
        // BMP stores a palette entry as blue, green, red and a zero byte. Entry 5 becomes blue 5,
        // green 250, red 35 (5 * 7), which the palette check of the shot relies on.
        bmp += static_cast<char>(i);
        bmp += static_cast<char>(255 - i);
        bmp += static_cast<char>((i * 7) & 255);
        bmp += '\0';
    }
    // BMP rows are padded to a multiple of four bytes; 800 already is one, so no padding is
    // written. The values stay in 10..89 and 200..249, clear of the HUD entries 252..255. Pixel
    // (0, 0) gets 10, and pixel (20, 0), in the next cell, gets 200.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            bmp += static_cast<char>(((x / 20 + y / 25) % 2 == 0) ? 10 + x % 80 : 200 + y % 50);
    return bmp;
}

// Each test gets a fresh fixture, so it may delete or overwrite data files without touching
// another test. The usual path is replay(), which writes the script and calls run(), then
// traceLines() on what the program left in the work folder. Keeping data and work apart shows
// which folder a relative path was resolved against.
class ReplayProgram : public ::testing::Test {
protected:
    fixture::ScratchDir scratch{fixture::ScratchDir::Enter::later};   // gone with the test
    fs::path dir;                                                     // the data files
    fs::path work;   // where the command starts and its outputs go

    void SetUp() override
    {
        const fs::path root = scratch.path();
        dir = root / "data";
        work = root / "work";
        fs::create_directories(dir);
        fs::create_directories(work);
        writeText(dir / "test.bsp", levelText);
        writeText(dir / "gegner.dat", robotText);
        writeText(dir / "wall.bmp", makeTexture());
        // Without an error code argument copy_file throws on failure, so a font that cannot be
        // copied fails the test here and not later as a puzzling exit code.
        fs::copy_file(FONT_FILE, dir / "Cour14.fnt");
    }

    // Runs the program in `work` with the words given (shell-quoted here).
    Outcome run(const std::string& arguments, const std::string& input = "")
    {
        const fs::path out = work / "stdout.txt", err = work / "stderr.txt", in = work / "stdin.txt";
        // Standard input always comes from a file, empty by default, so a program that reads it
        // sees the end at once instead of waiting for a terminal.
        writeText(in, input);
        // The arguments are pasted in as they stand and split by the shell, so a caller puts its
        // own quotes round a path, as replay() does for the data folder. The cd makes relative
        // names in the arguments refer to the work folder.
        const std::string command = "cd '" + work.string() + "' && '" REPLAY_PROGRAM "' " + arguments +
                                    " <'" + in.string() + "' >'" + out.string() + "' 2>'" + err.string() +
                                    "'";
        const int status = std::system(command.c_str());
        Outcome r;
        // std::system returns a wait status, not an exit code: on Linux an exit with 64 arrives as
        // 64 * 256, and the macro takes the 64 back out.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readText(out);
        r.err = readText(err);
        return r;
    }

    // A second call in the same test overwrites the script and any output of the same name, so
    // lines read earlier have to be read again with traceLines().
    Outcome replay(const std::string& script, const std::string& options = "")
    {
        writeText(work / "script.txt", script);
        return run("--data '" + dir.string() + "' " + options + " script.txt");
    }

    std::vector<std::string> traceLines(const std::string& name = "trace.jsonl")
    {
        // A trace that was never written gives an empty list, so tests check the size before they
        // index. The newline at the end of the last line adds no empty entry.
        std::vector<std::string> lines;
        std::istringstream text(readText(work / name));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
};

// The value of a key in one trace line, as written.
std::string field(const std::string& line, const std::string& key)
{
    // The value is either a quoted string, returned with its quotes, or everything up to the next
    // comma or brace. From {"turn":5,"frame":"00ab"}, turn gives 5 and frame gives "00ab" in
    // quotes. The key goes into the pattern unescaped, so it must hold no regex characters.
    const std::regex pattern("\"" + key + "\":(\"[^\"]*\"|[^,}]*)");
    std::smatch match;
    return std::regex_search(line, match, pattern) ? match[1].str() : "<missing>";
}

// The 64-bit FNV-1a hash, computed here independently so that the trace's frame value can be
// checked against the pixels of a shot.
uint64_t fnv1a(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const uint8_t b : bytes) {
        // The xor must come before the multiplication; the other order is FNV-1 and gives other
        // values. The product wraps modulo 2^64, which is defined for unsigned types.
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

TEST_F(ReplayProgram, HelpReadsLikeAManualPage)
{
    const Outcome r = run("--help");
    EXPECT_EQ(r.status, 0);
    // The newlines on both sides make a heading match only as a whole line. The one put in front
    // of the output lets NAME match although nothing precedes it.
    for (const char* section :
         {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "SCRIPT FORMAT", "EXIT STATUS", "EXAMPLES"})
        EXPECT_NE(("\n" + r.out).find(std::string("\n") + section + "\n"), std::string::npos) << section;
    for (const char* option :
         {"--data DIR", "--ms-per-turn MS", "--trace FILE", "--shot TURN=FILE.png", "--timedemo"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    // rfind with position 0 can match only at the very beginning, so this is a starts-with check.
    EXPECT_EQ(r.out.rfind("NAME\n    skeleton-replay", 0), 0u);
}

TEST_F(ReplayProgram, BadOptionsGiveTheUsageAndCode64)
{
    // The script exists and is valid, so a refusal can only come from the options; an unreadable
    // script would end with 66 instead.
    writeText(work / "script.txt", "1\n");
    // Each: the words, and the line that says what is wrong with them.
    const std::pair<const char*, const char*> cases[] = {
        {"", "skeleton-replay: no SCRIPT given"},
        {"script.txt other.txt", "more than one SCRIPT: script.txt and other.txt"},
        {"--frobnicate script.txt", "unknown option --frobnicate"},
        {"--ms-per-turn script.txt", "--ms-per-turn needs a whole number"},   // the value is missing...
        {"--ms-per-turn abc script.txt", "--ms-per-turn needs a whole number of milliseconds"},
        {"--ms-per-turn -5 script.txt", "not \"-5\""},
        {"--ms-per-turn 99999999999 script.txt", "from 0 to 2147483647"},
        {"--ms-per-turn 1e3 script.txt", "not \"1e3\""},
        {"--shot 0=a.png script.txt", "--shot needs TURN=FILE.png with TURN from 1"},   // turns count from 1
        {"--shot 5 script.txt", "not \"5\""},
        {"--shot x=a.png script.txt", "--shot needs TURN=FILE.png"},
        {"--shot 5= script.txt", "--shot needs TURN=FILE.png"},
        {"--trace", "--trace needs a value"},
        {"--trace= script.txt", "--trace needs a file name"},
        {"script.txt --data", "--data needs a value"},
    };
    // Each expected text is only a part of the message. An option takes the next word as its value
    // whatever it looks like: in "--ms-per-turn script.txt" the script's name is the value, and it
    // fails as a number.
    for (const auto& [arguments, says] : cases) {
        const Outcome r = run(arguments);
        EXPECT_EQ(r.status, 64) << arguments;
        EXPECT_NE(r.err.find(says), std::string::npos) << arguments << "\n" << r.err;
        EXPECT_NE(r.err.find("usage: skeleton-replay"), std::string::npos) << arguments;
        EXPECT_EQ(r.out, "") << arguments;
    }
}

TEST_F(ReplayProgram, MalformedScriptIsRefusedWithItsLineBeforeAnythingRuns)
{
    // The data folder does not even exist: the script is checked first.
    writeText(work / "script.txt", "# walk\n10 up\n\n3 up jump\n");
    // A data folder that does not exist ends with 66 when the script is good, so the 64 here shows
    // which check came first.
    const Outcome r = run("--data nowhere --trace trace.jsonl --shot 1=a.png script.txt");
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find("script.txt:4:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"jump\""), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(work / "trace.jsonl"));
    EXPECT_FALSE(fs::exists(work / "a.png"));

    // A dash reads the script from standard input. A run of 0 turns is malformed, and the message
    // still gives the line.
    const Outcome zero = run("-", "0 up\n");
    EXPECT_EQ(zero.status, 64);
    EXPECT_NE(zero.err.find(":1:"), std::string::npos) << zero.err;
}

TEST_F(ReplayProgram, TraceHasOneLinePerTurnWithItsKeysInOrder)
{
    const Outcome r = replay("# ahead, then turn\n10 up\n5 left\n", "--trace trace.jsonl");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = traceLines();
    ASSERT_EQ(lines.size(), 15u);
    const std::regex shape(
        R"(\{"turn":[0-9]+,"x":[-0-9.e+]+,"y":[-0-9.e+]+,"heading":-?[0-9]+,"life":-?[0-9]+,)"
        R"("robotsLeft":-?[0-9]+,"robotsTotal":-?[0-9]+,"detail":[0-9]+,"wallCollision":[01],)"
        R"("godMode":[01],"fps":-?[0-9]+,"frame":"[0-9a-f]{16}"\})");
    // regex_match has to cover the whole line, so a field added, dropped or moved fails here. The
    // index starts at 0 and the turns at 1.
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], shape)) << lines[i];
        EXPECT_EQ(field(lines[i], "turn"), std::to_string(i + 1));
    }
    EXPECT_EQ(field(lines[0], "life"), "100");
    EXPECT_EQ(field(lines[0], "robotsTotal"), "1");
    EXPECT_EQ(field(lines[0], "detail"), "2");
    EXPECT_EQ(field(lines[0], "heading"), "0");
    // Walking ahead along +y, then turning on the spot.
    EXPECT_GT(std::strtod(field(lines[9], "y").c_str(), nullptr),
              std::strtod(field(lines[0], "y").c_str(), nullptr));
    // Index 9 is turn 10, the last one walked. The coordinates are compared as text, so even a
    // change in the last digit during the five turns to the left would show.
    EXPECT_EQ(field(lines[14], "y"), field(lines[9], "y"));
    EXPECT_NE(field(lines[14], "heading"), "0");
}

TEST_F(ReplayProgram, CoordinatesCarry17SignificantDigits)
{
    ASSERT_EQ(replay("7 up\n3 left\n4 up\n", "--trace trace.jsonl").status, 0);
    for (const std::string& line : traceLines())
        for (const char* key : {"x", "y"}) {
            const std::string text = field(line, key);
            char again[40];
            // Seventeen significant digits are enough to restore any double exactly, so reading
            // the text and printing it again must give the same characters. A missing field fails
            // too: "<missing>" reads as 0 and prints as "0". The longest result has 24 characters,
            // so the buffer has room.
            std::snprintf(again, sizeof again, "%.17g", std::strtod(text.c_str(), nullptr));
            EXPECT_EQ(text, again) << line;
        }
    // After turning, the walk is no longer along an axis: the digits show it.
    const std::string x = field(traceLines().back(), "x");
    // The size counts the point and a sign as well as the digits. A short value such as the
    // start's 50 would have only two characters.
    EXPECT_GE(x.size(), 17u) << x;
}

TEST_F(ReplayProgram, FrameHashIsTheHashOfTheShotPixels)
{
    // The shots are asked for out of turn order, 4 before 1, and each must still show its own
    // turn.
    const Outcome r = replay("3 up\n2 right\n", "--trace trace.jsonl --shot 4=four.png --shot 1=one.png");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = traceLines();
    ASSERT_EQ(lines.size(), 5u);
    for (const auto& [turn, name] : {std::pair{1, "one.png"}, std::pair{4, "four.png"}}) {
        const PngImage image = readPng((work / name).string());
        ASSERT_TRUE(image.ok) << name;
        char hash[17];
        // Sixteen hex digits with leading zeros and the terminator fill the 17 bytes. The cast is
        // there because uint64_t need not be the type that %llx expects. Only the pixel indices
        // are hashed, not the palette.
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(image.pixels)));
        EXPECT_EQ(field(lines[turn - 1], "frame"), std::string("\"") + hash + "\"") << name;
    }
    // Guards against a hash that is the same for every frame.
    EXPECT_NE(field(lines[0], "frame"), field(lines[3], "frame"));
}

TEST_F(ReplayProgram, ShotIsAPalettePngWithTheDisplayPalette)
{
    ASSERT_EQ(replay("2 up\n", "--shot 2=shot.png").status, 0);
    const PngImage image = readPng((work / "shot.png").string());
    // An assertion that stops the test, because the lines below index into the palette and the
    // pixels.
    ASSERT_TRUE(isFramePng(image));
    // The texture's own entries, and the HUD colours the game writes over it.
    EXPECT_EQ(image.palette[5].red, 35);
    EXPECT_EQ(image.palette[5].green, 250);
    EXPECT_EQ(image.palette[5].blue, 5);
    // Entries 252 to 255 in order: white, blue, red, black. Red is therefore index 252 + 2 = 254,
    // the value looked for in the crosshair pixels.
    const uint8_t hud[4][3] = {{255, 255, 255}, {0, 0, 255}, {255, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(image.palette[252 + i].red, hud[i][0]);
        EXPECT_EQ(image.palette[252 + i].green, hud[i][1]);
        EXPECT_EQ(image.palette[252 + i].blue, hud[i][2]);
    }
    // The crosshair is red (254) around an empty 2x2 centre.
    EXPECT_EQ(image.pixels[244 * 640 + 314], 254);
    // Pixels are stored row by row, 640 to a row, so this index is row 240, column 319, an arm of
    // the crosshair; the next one, row 244 in the same column, lies in its centre.
    EXPECT_EQ(image.pixels[240 * 640 + 319], 254);
    EXPECT_NE(image.pixels[244 * 640 + 319], 254);
}

TEST_F(ReplayProgram, KeyPressesComeOnceAtTheStartOfTheirLine)
{
    const Outcome r = replay("2 +t +c\n1 +g\n1 +t +t\n2\n", "--trace trace.jsonl");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = traceLines();
    ASSERT_EQ(lines.size(), 6u);
    // If a press were repeated on each turn of its line, the second turn would already have moved
    // the detail on from 4 to 1.
    const char* detail[] = {"4", "4", "4", "2", "2", "2"};   // 2 -> 4, then 4 -> 1 -> 2
    const char* collision[] = {"0", "0", "0", "0", "0", "0"};
    const char* god[] = {"0", "0", "1", "1", "1", "1"};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(field(lines[i], "detail"), detail[i]) << i;
        EXPECT_EQ(field(lines[i], "wallCollision"), collision[i]) << i;
        EXPECT_EQ(field(lines[i], "godMode"), god[i]) << i;
    }
}

TEST_F(ReplayProgram, EscEndsTheReplayAfterItsTurn)
{
    const Outcome r = replay("2 up\n1 up +esc\n50 up\n", "--trace trace.jsonl");
    EXPECT_EQ(r.status, 0) << r.err;
    // Two turns and the one with Esc: that turn is still played and traced, and none of the 50
    // after it is.
    EXPECT_EQ(traceLines().size(), 3u);
}

TEST_F(ReplayProgram, ClockAdvancesMsPerTurnForTheFrameRate)
{
    // The rate latches on the first frame more than 1000 ms after the reset.
    ASSERT_EQ(replay("70\n", "--trace trace.jsonl").status, 0);
    std::vector<std::string> lines = traceLines();
    EXPECT_EQ(field(lines[61], "fps"), "0");    // turn 62: 992 ms
    EXPECT_EQ(field(lines[62], "fps"), "63");   // turn 63: 1008 ms
    ASSERT_EQ(replay("25\n", "--ms-per-turn 100 --trace trace.jsonl").status, 0);
    // The second replay has overwritten the trace, so it is read again.
    lines = traceLines();
    EXPECT_EQ(field(lines[9], "fps"), "0");   // turn 10: exactly 1000 ms latches nothing
    // Turn 11 ends at 1100 ms with 11 frames counted. The count itself is shown, not divided by
    // the 1.1 seconds.
    EXPECT_EQ(field(lines[10], "fps"), "11");
    // Turn 22 is again 1100 ms after the last latch. The rate is 11 and not 22 because the count
    // starts anew at each latch.
    EXPECT_EQ(field(lines[21], "fps"), "11");
}

TEST_F(ReplayProgram, SameScriptGivesTheSameTrace)
{
    writeText(work / "script.txt", "20 up\n10 left fire\n1 +g\n5 right\n");
    const std::string data = "--data '" + dir.string() + "' ";
    ASSERT_EQ(run(data + "--trace a.jsonl script.txt").status, 0);
    ASSERT_EQ(run(data + "--trace b.jsonl script.txt").status, 0);
    EXPECT_EQ(readText(work / "a.jsonl"), readText(work / "b.jsonl"));
    // Two traces that were never written would also compare equal, as empty strings. The 20 + 10 +
    // 1 + 5 lines rule that out.
    EXPECT_EQ(traceLines("a.jsonl").size(), 36u);
}

TEST_F(ReplayProgram, ScriptFromStandardInputAndPathsFromTheStartDirectory)
{
    // The output folder has to exist beforehand: a trace or a shot into a folder that does not
    // exist ends with 73.
    fs::create_directories(work / "out");
    // In --shot=2=out/s.png the first equals sign ends the option's name and the second parts the
    // turn from the file.
    const Outcome r = run("--data ../data --trace out/t.jsonl --shot=2=out/s.png -", "3 up\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(traceLines("out/t.jsonl").size(), 3u);
    EXPECT_TRUE(readPng((work / "out/s.png").string()).ok);
    // The outputs must not have been resolved against the data folder the game plays in.
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(ReplayProgram, AltEnterSwitchesModeAndStartsAnewGame)
{
    ASSERT_EQ(replay("5 up +t\n1 +altenter\n", "--trace trace.jsonl").status, 0);
    const std::vector<std::string> lines = traceLines();
    ASSERT_EQ(lines.size(), 6u);
    // The walk has left the start, so the 50 on the next line can only come from the new game.
    // That turn holds no key, so its trace line shows the untouched start position.
    EXPECT_NE(field(lines[4], "y"), "50");
    EXPECT_EQ(field(lines[5], "x"), "50");
    EXPECT_EQ(field(lines[5], "y"), "50");
    EXPECT_EQ(field(lines[5], "detail"), "4");   // the detail level survives a reset
}

TEST_F(ReplayProgram, TimedemoReportsTurnsTimeAndRateAndWritesNothingElse)
{
    const Outcome r = replay("40 up\n20 left\n", "--timedemo --trace trace.jsonl --shot 3=x.png");
    EXPECT_EQ(r.status, 0) << r.err;
    // The report must be a line of its own and the last thing printed; 60 is 40 + 20 turns.
    const std::regex last(R"((^|\n)60 turns in [0-9]+ ms: [0-9]+\.[0-9] fps\n$)");
    EXPECT_TRUE(std::regex_search(r.out, last)) << r.out;
    // Both outputs were asked for and skipped, and the status is still 0, while outside a timedemo
    // a shot that was not made ends with 73.
    EXPECT_FALSE(fs::exists(work / "trace.jsonl"));
    EXPECT_FALSE(fs::exists(work / "x.png"));
}

TEST_F(ReplayProgram, GameFailuresKeepTheGamesMessagesAndCodes)
{
    // Each step puts back the file the one before removed, so exactly one is absent at a time. The
    // robots' failure ends with 3 and a message on standard output; the other two end with 1 and a
    // message on standard error.
    fs::remove(dir / "gegner.dat");
    Outcome r = replay("5\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("Could not open gegner.dat"), std::string::npos) << r.out;

    writeText(dir / "gegner.dat", robotText);
    fs::remove(dir / "Cour14.fnt");
    r = replay("5\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Unable to find font!"), std::string::npos) << r.err;

    // copy_file refuses to overwrite by default, so this works only because the font was removed
    // above.
    fs::copy_file(FONT_FILE, dir / "Cour14.fnt");
    fs::remove(dir / "test.bsp");
    r = replay("5\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Could not open BSP-File"), std::string::npos) << r.err;
}

TEST_F(ReplayProgram, OutputFilesThatCannotBeWrittenEndWith73)
{
    EXPECT_EQ(replay("3\n", "--trace no/such/dir/t.jsonl").status, 73);
    const Outcome shot = replay("3\n", "--shot 2=no/such/dir/s.png");
    EXPECT_EQ(shot.status, 73);
    EXPECT_NE(shot.err.find("no/such/dir/s.png"), std::string::npos);
    // A shot of a turn the replay never reached is a picture not made.
    const Outcome late = replay("3\n", "--shot 9=late.png");
    EXPECT_EQ(late.status, 73);
    EXPECT_NE(late.err.find("late.png"), std::string::npos);
    // Esc ends the game in turn 1, so turn 3 is not reached although the script is long enough for
    // it.
    const Outcome afterEsc = replay("1 +esc\n5\n", "--shot 3=after.png");
    EXPECT_EQ(afterEsc.status, 73);
    EXPECT_NE(afterEsc.err.find("after.png"), std::string::npos);
}

TEST_F(ReplayProgram, UnreadableScriptOrDataFolderEndWith66)
{
    EXPECT_EQ(run("missing.txt").status, 66);
    writeText(work / "script.txt", "1\n");
    EXPECT_EQ(run("--data nowhere script.txt").status, 66);
}

// A script whose turns times MS would pass the 32-bit virtual clock is
// refused before anything runs.
TEST_F(ReplayProgram, ScriptBeyondTheVirtualClockIsRefusedWith64)
{
    // 2147483647 turns of 2 ms make 4294967294 ms, about twice the limit. The message is checked
    // as well, since bad options also end with 64.
    writeText(work / "long.txt", "2147483647\n");
    const Outcome r = run("--ms-per-turn 2 long.txt");
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find("the virtual clock would pass 2147483647 ms"), std::string::npos) << r.err;
}

// --- Recordings that name their level ------------------------------------------

// The shipped level intro as a recording's header names it.
RecordingHeader introHeader()
{
    RecordingHeader header;
    header.program = "skeleton-demo 1.0.0";
    header.level = "intro";
    // The digests are taken from the shipped files at run time, so a change to the level needs no
    // new values here.
    header.digests =
        digestLevel(readText(SHIPPED_LEVELS "/intro/test.bsp"), readText(SHIPPED_LEVELS "/intro/gegner.dat"));
    return header;
}

// Without --data, a recording plays on the shipped level it names, or the
// one whose files it names, from any folder; the folder of links it plays
// in is gone afterwards.
TEST_F(ReplayProgram, ARecordingPlaysOnTheShippedLevelItNames)
{
    const fs::path tmp = work / "tmp";
    fs::create_directories(tmp);
    // The program started through std::system inherits the environment, so its temporary folder
    // lands in one that only this test uses, and the check for leftovers at the end sees nothing
    // of other programs.
    const fixture::ScopedVariable tmpdir("TMPDIR", tmp.c_str());
    RecordingHeader byName = introHeader(), byDigests = introHeader();
    // Together the three headers cover a level given by name and digests, by name alone and by
    // digests alone.
    byName.digests = LevelDigests{};
    byDigests.level.clear();
    for (const RecordingHeader& header : {introHeader(), byName, byDigests}) {
        writeText(work / "intro.skrec", formatRecordingHeader(header) + "30 up\n");
        const Outcome r = run("--trace trace.jsonl intro.skrec");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> lines = traceLines();
        ASSERT_EQ(lines.size(), 30u);
        EXPECT_EQ(field(lines.back(), "robotsTotal"), "3");   // intro's, not the folder's one robot
    }
    EXPECT_TRUE(fs::is_empty(tmp));
}

// A level whose files are not the recording's is refused before anything
// runs, the message naming both; --force plays it, saying so.
TEST_F(ReplayProgram, ALevelOtherThanTheRecordingsIsRefusedNamingBoth)
{
    writeText(work / "intro.skrec", formatRecordingHeader(introHeader()) + "30 up\n");
    // The fixture wrote these same texts in binary mode, so their digests are those of the files
    // in the data folder.
    const LevelDigests here = digestLevel(levelText, robotText);
    const std::string recorded =
        "intro.skrec was recorded on " + describeLevel("intro", introHeader().digests, &here);
    // The message shows only the first 12 characters of a digest, so the expected text is cut to
    // match.
    const std::string given = "not on " + (dir.string() + " ") + "(test.bsp " + here.bsp.substr(0, 12);
    Outcome r = run("--data '" + dir.string() + "' --trace trace.jsonl intro.skrec");
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find(recorded), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(given), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--force to play it anyway"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(work / "trace.jsonl"));

    // The refused run left no trace file, so the 30 lines counted below come from this forced run.
    r = run("--data '" + dir.string() + "' --force --trace trace.jsonl intro.skrec");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("playing it there anyway (--force)"), std::string::npos) << r.err;
    EXPECT_EQ(traceLines().size(), 30u);
}

// A level of one's own: no name, its digests, held to the folder it plays in.
TEST_F(ReplayProgram, ARecordingOfALevelOfOnesOwnPlaysWhereItsFilesAre)
{
    RecordingHeader header;
    header.digests = digestLevel(levelText, robotText);
    writeText(work / "mine.skrec", formatRecordingHeader(header) + "5 up\n");
    EXPECT_EQ(run("--data '" + dir.string() + "' mine.skrec").status, 0);
    // Started where no level is, it says where to find one.
    Outcome r = run("mine.skrec");
    // The work folder holds the recording but no level files, and the recording names no level, so
    // there is nothing to fall back on.
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find("which is not a shipped level, and the current folder " + work.string() +
                         " holds no level; give --data"),
              std::string::npos)
        << r.err;
    // A folder of the level's own two files only, as skeleton --data takes
    // one: the texture, font and samples come from the default level.
    const fs::path own = work / "own";
    fs::create_directories(own);
    fs::copy_file(dir / "test.bsp", own / "test.bsp");
    fs::copy_file(dir / "gegner.dat", own / "gegner.dat");
    r = run("--data own --trace trace.jsonl mine.skrec");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(traceLines().size(), 5u);
    header.level = "nosuchlevel";   // a name no level has: the digests decide
    writeText(work / "mine.skrec", formatRecordingHeader(header) + "5 up\n");
    EXPECT_EQ(run("--data '" + dir.string() + "' mine.skrec").status, 0);
    // The wall file is the recorded one and only the robots differ: one differing file of the two
    // is enough for a refusal. With no --data, the level in the current folder is the one
    // compared.
    writeText(work / "test.bsp", levelText);   // the folder it runs in has another level
    writeText(work / "gegner.dat", "0\n");
    r = run("mine.skrec");
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find("not on the current folder " + work.string() + " ("), std::string::npos) << r.err;
}

}   // namespace
