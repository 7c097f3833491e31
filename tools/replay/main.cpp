// skeleton-replay: the real game, headless, driven by a script of held keys and presses.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "levels.h"
#include "platform/common/palettepng.h"
#include "platform/headless/headless.h"
#include "script/gametrace.h"
#include "script/output.h"
#include "script/recording.h"
#include "script/script.h"
#include "shell/game.h"
#include "toolfiles.h"
#include "version.h"

namespace {

// Exit codes of the tool itself (toolfiles.h): 64 bad options or a
// malformed script, 66 the script or the data folder cannot be read, 73 a
// trace or shot file cannot be written; the game's own codes (0 to 4) pass
// through.

const char* const usageText =
    "usage: skeleton-replay [--data DIR] [--force] [--ms-per-turn MS] [--trace FILE]\n"
    "                       [--shot TURN=FILE.png]... [--timedemo] SCRIPT\n"
    "Try 'skeleton-replay --help' for more.\n";

// --help prints this text as it stands. It repeats values set elsewhere in the code, such as the
// default of 16 ms, the limits and the exit codes, so a change there needs one here. The raw
// string ends at the first closing parenthesis followed by a double quote, which the text must
// therefore not contain.
const char* const helpText = R"(NAME
    skeleton-replay - run the game headless from a script of keys

SYNOPSIS
    skeleton-replay [--data DIR] [--force] [--ms-per-turn MS] [--trace FILE]
                    [--shot TURN=FILE.png]... [--timedemo] SCRIPT
    skeleton-replay --help | --version

DESCRIPTION
    Runs the real game code (start-up, world reset, key commands, motion,
    robots, renderer, HUD) on the headless platform: the frame lives in
    memory, the keys come from SCRIPT, the millisecond clock is virtual and
    the sound is silent. The same script gives the same states and the same
    frames on every run and every build.

    One loop turn: the key presses of the turn go to the key-down handler in
    script order, then the update handler runs with the turn's held keys,
    then the draw handler makes the frame. Turns count from 1; start-up,
    including the first world reset, runs before turn 1.

    The clock reads 0 during start-up and TURN x MS during turn TURN, so the
    frame-rate text on the HUD is the same on every run.

    A recording names the level it was played on in its first comment
    lines (see RECORDINGS): without --data, a recording of a shipped level
    plays on that level, wherever the command runs.

OPTIONS
    --data DIR
        Read the game's data files (test.bsp, gegner.dat, wall.bmp,
        Cour14.fnt, *.pcm) from DIR. Default: the shipped level a recording
        names, else the current directory. A level folder of only its
        test.bsp and gegner.dat takes the texture, font and samples from
        the default level, as skeleton --data does. SCRIPT, the trace and
        the shots are still named relative to the directory the command was
        started in.
    --force
        Play a recording on a level whose files differ from the ones it
        names, saying so on the error stream, instead of refusing it.
    --ms-per-turn MS
        Milliseconds the virtual clock advances per turn (default 16).
    --trace FILE
        After each turn's frame, write one JSON object per line:
        {"turn":1,"x":50,"y":50.000000000000007,"heading":0,"life":100,
         "robotsLeft":8,"robotsTotal":8,"detail":2,"wallCollision":1,
         "godMode":0,"fps":0,"frame":"89ab01cd23ef4567"}
        x and y carry 17 significant digits (they read back as the exact
        doubles); fps is the frame rate shown on the HUD; frame is the
        FNV-1a 64-bit hash of the 640x480 palette indices, row by row, as 16
        lower-case hex digits.
    --shot TURN=FILE.png
        Write the frame shown in turn TURN as an 8-bit palette PNG with the
        display palette. May be given more than once.
    --timedemo
        Run the turns as fast as they go on the real clock, write no trace
        and no shots, and end with a line "N turns in T ms: F fps".
    --help
        Show this text.
    --version
        Show the version.

SCRIPT FORMAT
    SCRIPT is a file, or - for standard input. It is read and checked
    completely before the game starts. '#' starts a comment to the end of
    the line; blank lines are ignored. Every other line is

        N token...

    with N >= 1 the number of turns the line lasts. Tokens:

        up down left right fire
            held during each of the N turns (scan codes 72 80 75 77 57)
        +enter +esc +c +g +t
            key presses (codes 13 27 99 103 116), delivered once, in the
            order written, at the start of the first of the N turns
        +altenter
            switches between full screen and a window at the start of the
            first of the N turns, before its presses (the game then starts
            anew, as Alt+Enter does)

    A line of only N is N turns without keys. The replay ends after the
    last turn of the script, or after the turn in which Esc quits.

RECORDINGS
    A recording (skeleton --record, skeleton-demo --record, the page's
    Record button, skeleton-bot --script; the file name ending .skrec)
    begins with comment lines that say what it was made on:

        # skeleton recording: a replay script, one line per run of equal turns
        # program skeleton-demo 1.0.0
        # level intro
        # sha256 test.bsp 3b0f...
        # sha256 gegner.dat 9e1c...

    "level" names a shipped level (left out for a level of one's own), the
    "sha256" lines give the SHA-256 of the level's two files. Without
    --data the named level is played (or the shipped level with those
    files); a level whose files differ is refused with a message naming
    both, unless --force. A script without these lines plays as it stands.

EXIT STATUS
    0   the script ran to its end, or Esc quit the game
    1-4 the game's own fatal conditions, with its own messages:
        1   test.bsp, wall.bmp or Cour14.fnt is missing or broken
        2   the wall-piece pool ran out
        3   gegner.dat is missing or broken, or the coverage-span pool
            ran out
        4   the draw-link pool ran out
        The sample files are not needed: a replay is silent.
    64  bad options, a malformed script line (its number is named), a
        recording made on another level than the one it would play on
        (both are named; --force plays it anyway), or a trace or shot that
        would overwrite the script, a data file or another output; nothing
        has run
    66  SCRIPT or the data directory cannot be read, or SCRIPT is
        neither a regular file nor -
    73  a trace or shot file cannot be written, or a shot's turn never
        ran (the script or Esc ended the replay before it); outputs are
        written under temporary names and renamed when whole, so a
        failure leaves the old files as they were

EXAMPLES
    Walk ahead for two seconds, turn, and take a picture of turn 150:

        printf '120 up\n30 left\n' >walk.txt
        skeleton-replay --data data --shot 150=walk.png walk.txt

    Record a trace to compare with a later build:

        skeleton-replay --data data --trace walk.jsonl walk.txt

    Compare this machine with others:

        skeleton-replay --data data --timedemo tests/tools/replay/scenes/walk.txt
)";

// A frame to be saved. The path is as the user typed it until checkOutputs puts the start
// directory before it.
struct Shot {
    int64_t turn = 0;
    std::string path;
};

// The command line as parsed. An empty data, trace or script means that none was given, which is
// why the readers refuse empty values.
struct Options {
    std::string data;
    std::string trace;
    std::string script;
    int32_t msPerTurn = 16;
    bool force = false;
    bool timedemo = false;
    bool help = false;
    bool version = false;
    // In command-line order until main sorts them by turn.
    std::vector<Shot> shots;
};

// A decimal number in [low, high], digits only.
bool parseNumber(const std::string& text, int64_t low, int64_t high, int64_t* value)
{
    // Twelve digits at most keep the number far inside the range of stoll, which would throw on
    // overflow. Signs and blanks are refused; leading zeros are not, so "0150" is 150.
    if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *value = std::stoll(text);
    // The value is stored even when it lies out of range, so a caller may use it only after true.
    return *value >= low && *value <= high;
}

bool parseShot(const std::string& text, Shot* shot)
{
    // The first equals sign splits the word, so a file name may hold more of them: "150=a=b.png"
    // is turn 150 and the file "a=b.png".
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals + 1 == text.size())
        return false;
    shot->path = text.substr(equals + 1);
    return parseNumber(text.substr(0, equals), 1, maxScriptTurns, &shot->turn);
}

// Takes an option's value, from "--name=value" or from the next word.
bool takeValue(const std::string& word, const std::string& name, int argc, char** argv, int* i,
               std::string* value, bool* matched)
{
    *matched = false;
    // False means only that the value is missing. A word that is some other option gives true with
    // matched false, and the caller goes on to the next name.
    if (word == name) {
        *matched = true;
        // The next word is taken whatever it looks like, even with a leading dash. Moving i onto
        // it makes the loop of parseArguments step over it.
        if (*i + 1 >= argc)
            return false;
        *value = argv[++*i];
        return true;
    }
    // The search from position 0 backwards can match only at the start of the word. The equals
    // sign belongs to the prefix, so "--database=x" is not taken for --data. "--data=" matches
    // with an empty value, which is left for the reader to refuse.
    if (word.rfind(name + "=", 0) == 0) {
        *matched = true;
        *value = word.substr(name.size() + 1);
        return true;
    }
    return true;
}

// Checks an option's value and keeps it; what is wrong with it, or empty.
using ValueReader = std::string (*)(const std::string& value, Options* o);

// Ties an option's name to the function that checks and stores its value.
struct ValueOption {
    const char* name;
    ValueReader read;
};

std::string readData(const std::string& value, Options* o)
{
    o->data = value;
    return value.empty() ? "--data needs a directory" : "";
}

std::string readTrace(const std::string& value, Options* o)
{
    o->trace = value;
    return value.empty() ? "--trace needs a file name" : "";
}

// The upper bound makes the value fit the 32-bit field it is cast to. Zero is allowed and leaves
// the virtual clock standing.
std::string readMsPerTurn(const std::string& value, Options* o)
{
    int64_t ms = 0;
    if (!parseNumber(value, 0, INT32_MAX, &ms))
        return "--ms-per-turn needs a whole number of milliseconds from 0 to 2147483647, not \"" + value +
               "\"";
    o->msPerTurn = static_cast<int32_t>(ms);
    return "";
}

// Each --shot adds to the list, whereas a repeated --data, --trace or --ms-per-turn replaces the
// value before it.
std::string readShot(const std::string& value, Options* o)
{
    Shot shot;
    if (!parseShot(value, &shot))
        return "--shot needs TURN=FILE.png with TURN from 1 to 2147483647, not \"" + value + "\"";
    o->shots.push_back(shot);
    return "";
}

// parseOption tries these names in turn, so a new option with a value needs a reader and a row
// here; options without a value are compared by hand in parseOption.
constexpr ValueOption valueOptions[] = {
    {"--data", readData},
    {"--trace", readTrace},
    {"--ms-per-turn", readMsPerTurn},
    {"--shot", readShot},
};

// What is wrong with an option (and its value), or empty.
std::string parseOption(const std::string& word, int argc, char** argv, int* i, Options* o)
{
    // At most one row can match, and a match returns at once, so i moves at most once for each
    // word.
    for (const ValueOption& option : valueOptions) {
        std::string value;
        bool matched = false;
        if (!takeValue(word, option.name, argc, argv, i, &value, &matched))
            return std::string(option.name) + " needs a value";
        if (matched)
            return option.read(value, o);
    }
    if (word == "--timedemo")
        o->timedemo = true;
    else if (word == "--force")
        o->force = true;
    else if (word == "--help" || word == "-h")
        o->help = true;
    else if (word == "--version")
        o->version = true;
    else
        return "unknown option " + word;
    return "";
}

// What is wrong with the command line, or empty.
std::string parseArguments(int argc, char** argv, Options* o)
{
    // After "--" each word counts as a script name, which lets a name begin with a dash.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (!optionsEnded && word == "--") {
            // A lone "-" is no option, hence the test for more than one character: it falls
            // through to the script name and stands for standard input.
            optionsEnded = true;
        } else if (!optionsEnded && word.size() > 1 && word[0] == '-') {
            if (std::string problem = parseOption(word, argc, argv, &i, o); !problem.empty())
                return problem;
        } else if (o->script.empty()) {
            o->script = word;
        } else {
            return "more than one SCRIPT: " + o->script + " and " + word;
        }
    }
    // --help and --version need no script, but an error in another word has already returned above
    // and wins over them.
    return o->help || o->version || !o->script.empty() ? "" : "no SCRIPT given";
}

// The paths the user gave stay relative to where the command started.
std::string fromStartDirectory(const std::string& path, const std::string& startDirectory)
{
    // An empty path stays empty, so that "not given" does not turn into the start directory
    // itself.
    if (path.empty() || path[0] == '/')
        return path;
    return startDirectory + "/" + path;
}

std::string currentDirectory()
{
    // getcwd gives null when the path and its ending null do not fit, so the buffer doubles from
    // 4096 to 8192 and on until they do.
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr)
        buffer.resize(buffer.size() * 2);
    return buffer.data();
}

// Everything the feeder and the observer share during one run.
struct Replay {
    Script script;
    ScriptCursor cursor;       // where the script stands
    Output trace;              // trace.file null when no trace is written
    std::vector<Shot> shots;   // sorted by turn
    // The first shot not yet dealt with. observeTurn moves it forward as turns pass, and whatever
    // is left from here on at the end was never written.
    size_t nextShot = 0;
    // Stays 0 when no turn was completed, which the timing line of runReplay checks.
    int32_t lastTurn = 0;
    // The start is taken as turn 1 is fed and the finish anew at each observed turn, so start-up
    // is not timed.
    std::chrono::steady_clock::time_point started, finished;
};

// The feeder and the observer are handed no more than the turn and its input, so the state they
// share lives here. main fills in the script, the shots and the trace before runReplay starts the
// game.
Replay replay;

// A write that failed: the file keeps what it held before, exit code 73.
[[noreturn]] void failOutput(const std::string& message)
{
    // A failed shot comes through here too and gives up the trace along with it. The discard has
    // to come before exit, which ends the program without returning to runReplay.
    std::fprintf(stderr, "skeleton-replay: %s\n", message.c_str());
    discardOutput(&replay.trace);
    std::exit(exitCantCreate);
}

// The trace in its place: at the end of the run, and at an end the game
// makes itself (a broken level, a pool run out), which it records too.
bool finishTrace()
{
    // With no trace open there is nothing to commit, and that counts as success.
    std::string error;
    if (replay.trace.file == nullptr || commitOutput(&replay.trace, &error))
        return true;
    std::fprintf(stderr, "skeleton-replay: %s: cannot write the trace: %s\n", replay.trace.path.c_str(),
                 error.c_str());
    return false;
}

bool writeShot(const Shot& shot, std::string* error)
{
    // openOutput and commitOutput put their own reason in error; the PNG writer gives none, so a
    // general one is set. A picture that fails halfway is discarded rather than committed.
    Output out;
    if (!openOutput(shot.path, &out, error))
        return false;
    if (!writePalettePng(out.file, headless::frame(), headless::displayPalette())) {
        discardOutput(&out);
        *error = "cannot write the PNG";
        return false;
    }
    return commitOutput(&out, error);
}

bool feedTurn(int32_t turn, TurnInput& input)
{
    // Taken before the input of turn 1 is looked up, so the time covers the whole of that turn.
    if (turn == 1)
        replay.started = std::chrono::steady_clock::now();
    return scriptTurnInput(replay.script, turn, &replay.cursor, &input);
}

// Runs after a turn's frame is made, since both the trace line and the shots read
// headless::frame() as it stands.
void observeTurn(int32_t turn)
{
    replay.lastTurn = turn;
    // Overwritten at each turn, so the last one observed sets the end of the timing.
    replay.finished = std::chrono::steady_clock::now();
    if (replay.trace.file != nullptr) {
        const std::string line = formatTraceLine(currentTraceRecord(turn, headless::frame()));
        if (std::fputs(line.c_str(), replay.trace.file) < 0)
            failOutput(replay.trace.path + ": cannot write the trace");
    }
    // Relies on the shots being sorted by turn. With shots at 100, 150 and 150, turn 100 writes
    // one and stops at the next, and turn 150 writes both others. A shot whose turn has already
    // passed is stepped over without being written.
    for (; replay.nextShot < replay.shots.size() && replay.shots[replay.nextShot].turn <= turn;
         ++replay.nextShot) {
        const Shot& shot = replay.shots[replay.nextShot];
        std::string error;
        if (shot.turn == turn && !writeShot(shot, &error))
            failOutput(shot.path + ": " + error);
    }
}

// Runs the game once with the feeder and the observer in place and turns the outcome into an exit
// code. The script, the shots and the trace must already be in replay, and the working directory
// must be the level's.
int runReplay(const Options& o)
{
    headless::reset();
    headless::setMsPerTurn(o.msPerTurn);
    headless::useRealClock(o.timedemo);
    setTurnFeeder(feedTurn);
    setTurnObserver(observeTurn);
    // For an end that the game makes itself, where runGame does not come back to the code below.
    // The result of finishTrace is not used here, so a trace that fails then shows only as a
    // message.
    headless::setEndHook([](int32_t) {
        finishTrace();
        removeRegistered();   // the folder of links a shipped level plays in
    });
    // The game gets a program name and none of the tool's own options; the closing null keeps to
    // the convention of argv.
    const char* const gameArgs[] = {"skeleton-replay", nullptr};
    const int32_t result = runGame(1, gameArgs);
    // The game has returned, so from here on the trace is finished by the call below and no longer
    // by the hook.
    headless::setEndHook(nullptr);
    // A trace that cannot be put in its place outranks the game's own exit code.
    if (!finishTrace())
        return exitCantCreate;
    // A picture that was asked for and not made is a failure, not a success.
    const bool shotsMissing = replay.nextShot < replay.shots.size();
    // As the shots are sorted, all from nextShot on belong to turns that never came. If the script
    // ends at turn 120 with shots at 100 and 150, only the second is named.
    for (; replay.nextShot < replay.shots.size(); ++replay.nextShot)
        std::fprintf(stderr, "skeleton-replay: no turn %lld was run, %s not written\n",
                     static_cast<long long>(replay.shots[replay.nextShot].turn),
                     replay.shots[replay.nextShot].path.c_str());
    if (o.timedemo) {
        // 1500 turns in 2000 ms make 1500 x 1000 / 2000 = 750.0 fps. If no turn was completed, the
        // finish was never set and the difference means nothing, so lastTurn decides whether the
        // time is printed or 0. The test for ms above 0 also prevents a division by zero.
        const double ms = std::chrono::duration<double, std::milli>(replay.finished - replay.started).count();
        const double fps = ms > 0 ? replay.lastTurn * 1000.0 / ms : 0.0;
        std::printf("%d turns in %.0f ms: %.1f fps\n", replay.lastTurn, replay.lastTurn > 0 ? ms : 0.0, fps);
    }
    // The game's own failure code is kept; missing shots change the result only when the game
    // ended with 0.
    return result == 0 && shotsMissing ? exitCantCreate : result;
}

// Reads and checks the whole script before anything runs; 0, or the exit code.
int loadScript(const Options& o, Script* script, RecordingHeader* header)
{
    // Used where a line number follows, so that an error in piped input reads "<stdin>:3:" and not
    // "-:3:".
    const std::string name = o.script == "-" ? "<stdin>" : o.script;
    std::string fault;
    // A fault that begins with "is " reads as a sentence after the file name and is shown as it
    // stands; any other is replaced by the general message.
    std::FILE* file = openInput(o.script, &fault);
    if (file == nullptr) {
        std::fprintf(stderr, "skeleton-replay: %s: %s\n", o.script.c_str(),
                     fault.rfind("is ", 0) == 0 ? fault.c_str() : "cannot read the script");
        return exitNoInput;
    }
    bool readFailed = false;
    ScriptParse parsed = readScript(file, &readFailed);
    closeInput(file);
    // Looked at before the parse result, so that a file read only in part is reported as
    // unreadable and not as a malformed script.
    if (readFailed) {
        std::fprintf(stderr, "skeleton-replay: %s: cannot read the script\n", o.script.c_str());
        return exitNoInput;
    }
    if (!parsed.ok) {
        std::fprintf(stderr, "skeleton-replay: %s:%d: %s\n", name.c_str(), parsed.errorLine,
                     parsed.error.c_str());
        return exitUsage;
    }
    // Multiplied in 64 bits, since the product may pass the 32-bit range of the clock. At 16 ms a
    // script of 134217727 turns ends at 2147483632 and is accepted; one turn more gives 2147483648
    // and is refused.
    if (static_cast<int64_t>(o.msPerTurn) * parsed.script.totalTurns > INT32_MAX) {
        std::fputs(
            "skeleton-replay: the virtual clock would pass 2147483647 ms; use fewer turns or a smaller MS\n",
            stderr);
        return exitUsage;
    }
    *script = std::move(parsed.script);
    *header = parseRecordingHeader(parsed.leadingComments);
    return 0;
}

// The trace and the shots may be none of the files the replay reads nor
// each other (looked at before the data folder is entered, so the names
// count from where the command started); 0, or the exit code.
int checkOutputs(Options* o, const std::string& start, const std::vector<std::string>& files)
{
    // Cleared before the names are compared, so an ignored output can neither clash with an input
    // nor be reported at the end as missing.
    if (o->timedemo && (!o->trace.empty() || !o->shots.empty())) {
        std::fputs("skeleton-replay: --timedemo writes no trace and no shots; ignoring them\n", stderr);
        o->trace.clear();
        o->shots.clear();
    }
    std::vector<NamedFile> inputs{{o->script, "the script"}}, outputs;
    // The message shows the bare file name. Without a slash find_last_of gives npos, and adding 1
    // wraps it to 0, which keeps the whole name.
    for (const std::string& file : files)
        inputs.push_back({file, "the game's " + file.substr(file.find_last_of('/') + 1)});
    outputs.push_back({o->trace, "the trace"});
    for (const Shot& shot : o->shots)
        outputs.push_back({shot.path, "the shot of turn " + std::to_string(shot.turn)});
    // Compared while the names are still as typed and the working directory is still the one they
    // count from. Only then are the shot paths joined to the start directory; main does the same
    // for the trace when it opens it.
    const std::string clash = findClash(inputs, outputs);
    for (Shot& shot : o->shots)
        shot.path = fromStartDirectory(shot.path, start);
    if (clash.empty())
        return 0;
    std::fprintf(stderr, "skeleton-replay: %s\n%s", clash.c_str(), usageText);
    return exitUsage;
}

}   // namespace

// The order matters: whatever is named relative to the start directory is read or resolved before
// enterRecordingLevel, and the trace is opened last, so a refusal before that point creates no
// output.
int main(int argc, char** argv)
{
    Options o;
    if (const std::string problem = parseArguments(argc, argv, &o); !problem.empty()) {
        std::fprintf(stderr, "skeleton-replay: %s\n%s", problem.c_str(), usageText);
        return exitUsage;
    }
    if (o.help || o.version) {
        o.help ? std::fputs(helpText, stdout) : std::printf("skeleton-replay %s\n", skeletonVersion);
        return 0;
    }
    // Must be taken before the level's folder is entered, for the shots and the trace are written
    // after that.
    const std::string start = currentDirectory();
    RecordingHeader header;
    if (const int failed = loadScript(o, &replay.script, &header))
        return failed;
    RecordingLevel level;
    std::string said;
    const bool chosen =
        chooseRecordingLevel(o.script == "-" ? "<stdin>" : o.script, header, o.data, o.force, &level, &said);
    // Printed before chosen is tested, as there may be something to say about a level that is
    // played all the same, for instance under --force.
    if (!said.empty())
        std::fprintf(stderr, "skeleton-replay: %s\n", said.c_str());
    if (!chosen)
        return exitUsage;
    std::vector<std::string> files;
    if (!recordingGameFiles(&level, &files, &said)) {
        std::fprintf(stderr, "skeleton-replay: %s\n", said.c_str());
        return exitNoInput;
    }
    if (const int failed = checkOutputs(&o, start, files))
        return failed;
    // observeTurn walks the shots in rising order of turn. The stable sort keeps shots of the same
    // turn in the order they were given.
    std::stable_sort(o.shots.begin(), o.shots.end(),
                     [](const Shot& a, const Shot& b) { return a.turn < b.turn; });
    // Copied only after checkOutputs, which has dropped the shots of a --timedemo run and
    // completed the paths of the others.
    replay.shots = o.shots;
    if (const int failed = enterRecordingLevel("skeleton-replay", level, files, &said)) {
        std::fprintf(stderr, "skeleton-replay: %s\n", said.c_str());
        return failed;
    }
    std::string error;
    // The working directory may now be another one, so the name is joined to the start directory;
    // the message still shows it as the user typed it.
    if (!o.trace.empty() && !openOutput(fromStartDirectory(o.trace, start), &replay.trace, &error)) {
        std::fprintf(stderr, "skeleton-replay: %s: cannot create the trace: %s\n", o.trace.c_str(),
                     error.c_str());
        return exitCantCreate;
    }
    return runReplay(o);
}
