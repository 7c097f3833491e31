// skeleton-demo's recorder and session on the headless platform: a game
// played from a scripted keyboard is recorded, and the recording replays
// (with skeleton-replay, and with the demo's own playback) to the same trace.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/keytable.h"
#include "recorder.h"
#include "records/state.h"
#include "script/script.h"
#include "session.h"
#include "shell/framedriver.h"
#include "support/scratch.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t up = keyUp, left = keyLeft, fire = keySpace;

std::string readText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The keyboard of a player: the fight scene of the classic level (god
// mode, eight robots shot, the winning banner, Enter), then toggles, a
// switch to a window with a press in the same turn, and Esc. Two lines of
// equal turns in a row, and keys the game ignores ('x', 'C', F12's code 0).
std::string keyboardScript()
{
    return readText(std::string(SCENES_DIR) + "/fight.txt") + "10 up\n"
                                                              "5 up\n"
                                                              "1 +t +c\n"
                                                              "3 +altenter +c\n"
                                                              "12 left fire\n"
                                                              "1 +esc\n"
                                                              "40 up\n";   // never reached: Esc ends the game
}

constexpr int32_t ignoredPresses[] = {'x', 'C', 0};

struct Keyboard {
    Script script;
    ScriptCursor cursor{};
    int32_t lastTurn = 0;   // the last turn fed
};

Keyboard keyboard;

bool pressKeys(int32_t turn, TurnInput& input)
{
    if (!scriptTurnInput(keyboard.script, turn, &keyboard.cursor, &input))
        return false;
    keyboard.lastTurn = turn;
    if (turn % 97 == 0)
        input.presses.insert(input.presses.begin(), ignoredPresses[turn % 3]);
    return true;
}

// No input at all: the demo's playback brings its own keys.
bool pressNothing(int32_t, TurnInput&)
{
    return true;
}

// What a program start sets and a world reset keeps: each run here stands
// for a program of its own.
void startAsANewProcess()
{
    gameState.detailLevel = 2;
    frameCount = 0;
    fpsShown = 0;
}

// A scratch folder for the outputs; the game runs in the classic level's folder.
class DemoSession : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(chdir(CLASSIC_LEVEL_DIR), 0); }

    // Runs a demo session on the headless platform, as the program does.
    int32_t run(DemoSetup& setup, TurnFeeder feeder, const std::string& trace)
    {
        startAsANewProcess();
        headless::reset();
        setTurnFeeder(std::move(feeder));
        setup.tracePath = trace;
        setup.trace = std::fopen(trace.c_str(), "w");
        EXPECT_NE(setup.trace, nullptr);
        const char* const argv[] = {"skeleton", nullptr};
        const int32_t result = runDemo(setup, 1, argv);
        if (setup.trace != nullptr)
            std::fclose(setup.trace);
        return result;
    }

    int32_t record(const std::string& path, const std::string& trace)
    {
        const ScriptParse keys = parseScript(keyboardScript());
        EXPECT_TRUE(keys.ok) << keys.error;
        keyboard = Keyboard{keys.script};
        ScriptRecording recording;
        std::string error;
        EXPECT_TRUE(openRecording(&recording, path, "# a test recording\n", &error)) << error;
        DemoSetup setup;
        setup.mode = DemoMode::record;
        setup.recording = &recording;
        const int32_t result = run(setup, pressKeys, trace);
        EXPECT_TRUE(closeRecording(&recording));
        return result;
    }

    fixture::ScratchDir scratch{fixture::ScratchDir::Enter::later};
    const std::string out = scratch.path();
};

int replay(const std::string& script, const std::string& trace)
{
    const std::string command =
        std::string(REPLAY_PROGRAM) + " --data " + CLASSIC_LEVEL_DIR + " --trace " + trace + " " + script;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

size_t lineCount(const std::string& text)
{
    size_t lines = 0;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}

TEST_F(DemoSession, ARecordingReplaysAndPlaysBackToTheLiveTrace)
{
    const std::string recording = out + "/game.txt";
    const std::string live = out + "/live.jsonl";
    ASSERT_EQ(record(recording, live), 0);
    const std::string liveTrace = readText(live);
    ASSERT_EQ(static_cast<int64_t>(lineCount(liveTrace)), keyboard.lastTurn);   // Esc ended it

    // Compact: equal turns share a line, ignored keys are gone, each turn's
    // switch comes before its presses.
    const std::string text = readText(recording);
    EXPECT_EQ(text.rfind("# a test recording\n", 0), 0u);
    EXPECT_NE(text.find("\n30\n1 +enter\n35 up\n1 +t +c\n3 +altenter +c\n12 left fire\n1 +esc\n"),
              std::string::npos)
        << text;
    const ScriptParse parsed = parseScript(text);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.script.totalTurns, keyboard.lastTurn);

    // The state really went through the fight: every robot shot, then a new game.
    EXPECT_NE(liveTrace.find("\"robotsLeft\":0,"), std::string::npos);

    const std::string replayed = out + "/replay.jsonl";
    ASSERT_EQ(replay(recording, replayed), 0);
    EXPECT_EQ(readText(replayed), liveTrace);   // the headless clock: even fps and frame agree

    DemoSetup setup;
    setup.mode = DemoMode::play;
    setup.script = parsed.script;
    const std::string played = out + "/play.jsonl";
    ASSERT_EQ(run(setup, pressNothing, played), 0);
    EXPECT_EQ(readText(played), liveTrace);
}

TEST_F(DemoSession, PlaybackEndsByItselfAfterTheLastTurn)
{
    DemoSetup setup;
    setup.mode = DemoMode::play;
    const ScriptParse parsed = parseScript("30 up\n1 +t\n20 left\n");
    ASSERT_TRUE(parsed.ok);
    setup.script = parsed.script;
    const std::string played = out + "/play.jsonl";
    ASSERT_EQ(run(setup, pressNothing, played), 0);
    const std::string trace = readText(played);
    EXPECT_EQ(lineCount(trace), 51u);
    EXPECT_NE(trace.find("{\"turn\":51,"), std::string::npos);
    EXPECT_NE(trace.find("\"detail\":4,"), std::string::npos);
    EXPECT_EQ(headless::shownFrames(), 51);

    const std::string replayed = out + "/replay.jsonl";
    std::ofstream(out + "/script.txt") << "30 up\n1 +t\n20 left\n";
    ASSERT_EQ(replay(out + "/script.txt", replayed), 0);
    EXPECT_EQ(readText(replayed), trace);
}

// Without fps and frame, which follow the clock of the loop's turns.
std::string stateOf(const std::string& line)
{
    return line.substr(0, line.find(",\"fps\""));
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The pace the platform was given, as the viewer's keys left it at turn 10.
std::pair<int32_t, int32_t> paceAtTurn10;

// The viewer's keys at some of the loop's turns: a jump ahead, faster, a
// game key that must not play, back, slower twice, the end.
bool viewerKeys(int32_t turn, TurnInput& input)
{
    if (turn == 10)
        paceAtTurn10 = headless::turnPace();
    const auto key = [](int32_t scanCode) { return scanCode << 8; };
    const std::map<int32_t, std::vector<int32_t>> presses = {
        {3, {key(77)}}, {5, {key(72)}},          {6, {'g' | 34 << 8}},
        {8, {key(75)}}, {9, {key(80), key(80)}}, {11, {key(79)}},
    };
    if (const auto at = presses.find(turn); at != presses.end())
        input.presses = at->second;
    return true;
}

TEST_F(DemoSession, TheViewersKeysJumpAndChangeTheSpeedWithoutPlaying)
{
    const std::string text = "700 up\n700 left\n1 +t\n400 up fire\n";
    std::ofstream(out + "/script.txt") << text;
    const std::string replayed = out + "/replay.jsonl";
    ASSERT_EQ(replay(out + "/script.txt", replayed), 0);
    const std::vector<std::string> everyTurn = linesOf(readText(replayed));

    DemoSetup setup;
    setup.mode = DemoMode::play;
    setup.script = parseScript(text).script;
    const std::string played = out + "/play.jsonl";
    ASSERT_EQ(run(setup, viewerKeys, played), 0);
    std::vector<int32_t> turns;
    for (const std::string& line : linesOf(readText(played))) {
        const int32_t turn = std::stoi(line.substr(8));
        turns.push_back(turn);
        EXPECT_EQ(stateOf(line), stateOf(everyTurn.at(turn - 1))) << turn;
    }
    // 2 + 600 ahead; back 600 from 606; End: the last turn, and the show is over.
    EXPECT_EQ(turns, (std::vector<int32_t>{1, 2, 602, 603, 604, 605, 606, 6, 7, 8, 1801}));
    EXPECT_EQ(paceAtTurn10, (std::pair<int32_t, int32_t>{1, 2}));           // 1x, faster, slower twice: 1/2x
    EXPECT_EQ(headless::turnPace(), (std::pair<int32_t, int32_t>{1, 1}));   // the game's own after the show
}

bool dieAtTurn200(int32_t turn, TurnInput& input)
{
    if (turn == 200)
        _exit(9);
    return pressKeys(turn, input);
}

// Records from the keyboard until the process dies in turn 200.
void recordUntilDeath(const std::string& path)
{
    ScriptRecording file;
    std::string error;
    if (!openRecording(&file, path, "", &error))
        _exit(1);
    keyboard = Keyboard{parseScript("50 up\n1 +c\n150 left\n").script};
    headless::reset();
    setTurnFeeder(dieAtTurn200);
    DemoSetup setup;
    setup.recording = &file;
    const char* const argv[] = {"skeleton", nullptr};
    runDemo(setup, 1, argv);
    _exit(2);
}

// Whatever ends the program, the turns it finished are in the file: here it
// dies without any clean-up in the middle of turn 200 and of a 150-turn run.
TEST_F(DemoSession, AnAbruptEndLeavesEveryFinishedTurn)
{
    const std::string recording = out + "/cut.txt";
    EXPECT_EXIT(recordUntilDeath(recording), testing::ExitedWithCode(9), "");
    EXPECT_EQ(readText(recording), "50 up\n1 +c\n148 left\n");
}

// A recording that cannot be written costs a message; the game plays on to
// its end, which then reports the failure.
TEST_F(DemoSession, ARecordingThatStopsBeingWrittenEndsWithCode73)
{
    keyboard = Keyboard{parseScript("20 up\n1 +esc\n").script};
    ScriptRecording recording;
    std::string error;
    ASSERT_TRUE(openRecording(&recording, "/dev/full", "", &error)) << error;
    DemoSetup setup;
    setup.recording = &recording;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(setup, pressKeys, out + "/live.jsonl"), demoExitCantCreate);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages, "skeleton-demo: /dev/full: cannot write the recording: No space left on device\n");
    EXPECT_EQ(lineCount(readText(out + "/live.jsonl")), 21u);
    closeRecording(&recording);
}

TEST(ScriptRecorder, RunsGrowInPlaceAndPressesStartALine)
{
    const fixture::ScratchDir folder{fixture::ScratchDir::Enter::later};
    const std::string path = folder.path() + "/rec.txt";
    ScriptRecording recording;
    std::string error;
    ASSERT_TRUE(openRecording(&recording, path, "# header\n", &error)) << error;
    TurnInput walk;
    walk.held = {up};
    TurnInput press = walk;
    press.presses = {keyT};
    TurnInput none;
    TurnInput switchAndFire;
    switchAndFire.held = {left, fire};
    switchAndFire.modeSwitch = true;
    switchAndFire.presses = {keyC};
    std::vector<TurnInput> turns;
    turns.insert(turns.end(), 9, walk);   // 9 -> 10: the line grows a digit
    turns.push_back(press);
    turns.insert(turns.end(), 99, walk);   // joins the press's line: 100
    turns.insert(turns.end(), 2, none);
    turns.push_back(switchAndFire);
    turns.push_back(switchAndFire);   // presses again: a new line
    std::vector<std::string> expected = {"# header\n9 up\n", "# header\n9 up\n1 up +t\n"};
    for (size_t i = 0; i < turns.size(); ++i) {
        ASSERT_TRUE(recordTurn(&recording, turns[i], &error)) << error;
        if (i == 8) {
            EXPECT_EQ(readText(path), expected[0]);
        } else if (i == 9) {
            EXPECT_EQ(readText(path), expected[1]);
        }
    }
    EXPECT_TRUE(closeRecording(&recording));
    EXPECT_EQ(readText(path),
              "# header\n9 up\n100 up +t\n2\n1 left fire +altenter +c\n1 left fire +altenter +c\n");
}

TEST(ScriptRecorder, FailuresAreReportedOnce)
{
    ScriptRecording recording;
    std::string error;
    EXPECT_FALSE(openRecording(&recording, "/no/such/folder/rec.txt", "", &error));
    EXPECT_NE(error.find("/no/such/folder/rec.txt"), std::string::npos) << error;

    // /dev/full takes the open and refuses every write.
    ASSERT_TRUE(openRecording(&recording, "/dev/full", "", &error)) << error;
    TurnInput turn;
    EXPECT_FALSE(recordTurn(&recording, turn, &error));
    EXPECT_NE(error.find("/dev/full: cannot write the recording"), std::string::npos) << error;
    EXPECT_TRUE(recording.failed);
    error.clear();
    EXPECT_FALSE(recordTurn(&recording, turn, &error));
    EXPECT_TRUE(error.empty());
    closeRecording(&recording);
}

}   // namespace
