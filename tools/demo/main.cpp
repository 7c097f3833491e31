// skeleton-demo: the real game, recorded as a replay script or played back
// from one, in a window with sound.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "levels.h"
#include "platform/framework.h"
#include "recorder.h"
#include "script/recording.h"
#include "script/script.h"
#include "session.h"
#include "toolfiles.h"
#include "version.h"

namespace {

// Turns a command line into one recording or playback session of the game and hands it to runDemo.
// Options are parsed first, then a script to play is read whole, the level folder is settled and
// the game's files are listed. Only then are the outputs checked against those files and opened,
// since opening an output can empty an existing file. The working folder changes after that,
// because names given on the command line count from the starting folder. DemoSetup and
// ScriptRecording live in main and are filled through pointers; the steps return 0 or an exit
// code, and a nonzero one ends the run.
const char* const usageText =
    "usage: skeleton-demo --record FILE [--trace TRACE] [--data DIR] [game options...]\n"
    "       skeleton-demo --play FILE [--force] [--trace TRACE] [--data DIR] [game options...]\n"
    "Try 'skeleton-demo --help' for more.\n";

// Printed with fputs, not as a format, so a percent sign here stands for itself. The raw string
// ends at the first closing parenthesis followed by a double quote, so the text must not contain
// that pair.
const char* const helpText = R"(NAME
    skeleton-demo - record a game of skeleton, or watch a recorded one

SYNOPSIS
    skeleton-demo --record FILE [--trace TRACE] [--data DIR] [game options...]
    skeleton-demo --play FILE [--force] [--trace TRACE] [--data DIR] [game options...]
    skeleton-demo --help | --version

DESCRIPTION
    With --record, plays the real game, exactly as skeleton does, and writes
    what was played into FILE as a replay script: the keys held in every
    turn of the game loop and the key presses (Enter, Esc, c, g, t, and
    Alt+Enter) in the turn they came in. Equal turns share one line. Every
    finished turn is in FILE at once, so the recording is complete however
    the game ends: Esc, closing the window, or a fatal error. The first
    lines say what it was made on: the program and its version, the level's
    name when it is a shipped one, and the SHA-256 of its test.bsp and
    gegner.dat (see skeleton-replay(6), RECORDINGS). Recordings end in
    .skrec by custom; the desktop opens such a file with skeleton --play.

    With --play, shows the script FILE in a window at 60 turns a second, with
    sound, as if its keys were pressed. Without --data, a recording of a
    shipped level plays on that level; one made on other files than the
    level's is refused, naming both levels, unless --force. A refusal of the
    recording goes to the error stream, and when that is no terminal (a file
    manager or a menu started the program) to a message box as well.
    Playback ends by itself after the script's last turn, or earlier on Esc.
    The game's keys do not play; the viewer's keys are

        P, Pause       pause and go on
        Up, Down       faster, slower: 1/4x, 1/2x, 1x, 2x, 4x, 8x
        Left, Right    10 seconds back, 10 seconds ahead
        Home, End      to the start, to the end (which ends the show)
        0 ... 9        to that many tenths of the way
        Alt+Enter      full screen or window, without disturbing the show
        Esc            end the show

    A jump runs the turns up to its point as fast as the machine goes,
    without drawing them (from the start when it goes back), so the game
    shown afterwards is exactly the recorded one. A marker in the corner
    names the script and tells the time played, the time in all, the speed
    when it is not 1x and the progress.

    In both, P or Pause pauses the game: no turn runs and none is recorded,
    so a recording with pauses replays as one without.

    The game depends only on the keys of each turn, so a recording replays
    exactly: skeleton-replay --trace FILE.jsonl FILE gives the same trace as
    --trace TRACE gave while recording, in every key but fps and frame (the
    frame rate on the HUD follows the real clock). --play gives it too.

    F12 or Print Screen saves the frame on the screen as a 640x480 palette
    PNG, PICTURES/skeleton/skeleton-YYYYMMDD-HHMMSS-N.png, and prints its
    path; PICTURES is XDG_PICTURES_DIR from ~/.config/user-dirs.dirs, else
    ~/Pictures. The game never sees the key.

OPTIONS
    --record FILE
        Play and write the recording to FILE (created, or replaced).
    --play FILE
        Show the script FILE (a recording, or any skeleton-replay script;
        - reads standard input).
    --force
        With --play: show a recording on a level whose files differ from
        the ones it names, saying so, instead of refusing it.
    --trace TRACE
        After each turn's frame, write the game's state as one JSON object
        per line, as skeleton-replay --trace does (the turns a jump passes
        over are not shown, and have no line).
    --data DIR
        Read the game's data files from DIR instead of the current folder
        (or, for --play, the shipped level the recording names). A level
        folder of only its test.bsp and gegner.dat takes the texture, font
        and samples from the default level, as skeleton --data does. FILE
        and TRACE are still named from the folder the command started in.
    --window, --integer-scale
        As in the game: record in a window rather than full screen; show
        whole scales only rather than the sharp fit that fills the screen.
    game options
        The game's own words, such as -nodirectdraw, work as in the game.
    --help
        Show this text.
    --version
        Show the program's version.

SCRIPT FORMAT
    Lines of "N token...": N >= 1 turns with the held keys up, down, left,
    right, fire; the presses +enter +esc +c +g +t and +altenter come once, at
    the start of the first of the N turns. '#' starts a comment. See
    skeleton-replay(6).

EXIT STATUS
    0   the game ended (Esc, the window closed) or the playback ran to its end
    1-4 the game's own fatal conditions, with its own messages
    64  bad options, a malformed line in the script to play (its number
        is named), a recording made on another level than the one it
        would play on (both are named; --force plays it anyway), or a
        recording or trace that would overwrite the script, a data file or
        each other
    66  the script to play or the data folder cannot be read, or the
        script is neither a regular file nor -
    73  the recording or the trace cannot be written (a FIFO nobody reads
        is refused, not waited on); a recording that stops being written
        mid-game keeps every turn written before, and the game plays on

EXAMPLES
    Record a game, replay it headless, watch it:

        skeleton-demo --record run.skrec --trace live.jsonl
        skeleton-replay --trace replay.jsonl run.skrec
        skeleton-demo --play run.skrec
)";

// An empty string means the option was not given. That is unambiguous because takeValue refuses an
// empty value with -1, and parseArguments then stops.
struct Options {
    std::string record;
    std::string play;
    std::string trace;
    std::string data;
    std::vector<std::string> gameWords;
    bool force = false;
    bool help = false;
    bool version = false;
};

// Takes an option's value, from "--name=value" or from the next word.
// Returns 1 when taken, 0 when the word is another option, -1 when the value is missing.
int takeValue(const std::string& word, const std::string& name, int argc, char** argv, int* i,
              std::string* value)
{
    // The next word is taken whatever it looks like, so "--play -" yields "-", and "--record
    // --force" records to a file named "--force". Moving *i makes the caller's loop skip the
    // consumed word.
    if (word == name) {
        if (*i + 1 >= argc || argv[*i + 1][0] == '\0')
            return -1;
        *value = argv[++*i];
        return 1;
    }
    // The "=" is part of the prefix, so "--players=x" does not pass for "--play". For
    // "--play=a.skrec" the name has 6 characters and the value starts at index 7, giving
    // "a.skrec".
    if (word.rfind(name + "=", 0) == 0) {
        *value = word.substr(name.size() + 1);
        return value->empty() ? -1 : 1;
    }
    return 0;
}

// Options of ours start with "--"; every other word goes to the game.
bool parseArguments(int argc, char** argv, Options* o, std::string* problem)
{
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Everything after a bare "--" is the game's, even words spelled like options of this
        // program. The inner loop runs i up to argc, so nothing is left for the outer one.
        if (word == "--") {
            for (++i; i < argc; ++i)
                o->gameWords.push_back(argv[i]);
            break;
        }
        // The two display options begin with "--" but belong with the game's words, so they are
        // let through here before they could be reported as unknown. Their order among the other
        // game words is kept.
        if (word.rfind("--", 0) != 0 || word == "--window" || word == "--integer-scale") {
            o->gameWords.push_back(word);
            continue;
        }
        if (word == "--help") {
            o->help = true;
            continue;
        }
        if (word == "--version") {
            o->version = true;
            continue;
        }
        if (word == "--force") {
            o->force = true;
            continue;
        }
        // All four names are tried even after one has matched. This is harmless because word is a
        // copy made before takeValue moves i, and no word can match two of the names, so at most
        // one value is consumed per word.
        bool known = false;
        for (const auto& [name, target] : {std::pair<const char*, std::string*>{"--record", &o->record},
                                           {"--play", &o->play},
                                           {"--trace", &o->trace},
                                           {"--data", &o->data}}) {
            // A repeated option overwrites the earlier value: "--trace a --trace b" leaves "b".
            const int taken = takeValue(word, name, argc, argv, &i, target);
            if (taken < 0) {
                *problem = std::string(name) + " needs a value";
                return false;
            }
            known = known || taken > 0;
        }
        if (!known) {
            *problem = "unknown option " + word;
            return false;
        }
    }
    // Comes before the checks below so that --help or --version works without --record or --play.
    // An unknown option or a missing value has already returned false by now, even beside --help.
    if (o->help || o->version)
        return true;
    // The two are equal when both are missing or both are given, and either case is an error;
    // record alone then tells which message fits. Past this point exactly one of them is set,
    // which modeOf relies on.
    if (o->record.empty() == o->play.empty()) {
        *problem = o->record.empty() ? "give --record FILE or --play FILE"
                                     : "--record and --play exclude each other";
        return false;
    }
    if (o->force && o->play.empty()) {
        *problem = "--force goes with --play";
        return false;
    }
    return true;
}

// The text in lines of at most `width` characters, broken between words
// (a word longer than that stands on a line of its own): a box shows each
// line as it is, however wide.
std::string wrapped(const std::string& text, size_t width)
{
    // Finished lines collect in out, while line holds the one being filled. With width 9, "aaaa
    // bbbb cccc" fills line to "aaaa bbbb" (4 + 1 + 4 = 9, which still fits), then 9 + 1 + 4 = 14
    // forces a break, giving "aaaa bbbb\ncccc".
    std::string out, line;
    size_t at = 0;
    while (at < text.size()) {
        // find returns npos after the last space; min turns that into the text's end, so the last
        // word is cut like the others.
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        // The test for an empty line keeps an overlong first word from putting a blank line before
        // itself.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // Steps over the space. After the last word this is one past the size, which ends the
        // loop, and the unfinished line is added by the return.
        at = end + 1;
    }
    return out + line;
}

// A refusal before the game starts: on the error stream, and in a box too
// when that stream goes to no terminal, as when a file manager or a menu
// started the program (the text would be lost in a log). The exit code.
int refuse(DemoMode mode, int code, const std::string& text)
{
    const std::string line = "skeleton-demo: " + text;
    std::fprintf(stderr, "%s\n", line.c_str());
    // Pushes the message out before a box may come up, so the text does not wait on the box.
    std::fflush(stderr);
    constexpr size_t boxWidth = 72;
    if (isatty(STDERR_FILENO) == 0)
        showMessageBox(mode == DemoMode::play ? "The recording cannot be played"
                                              : "The game cannot be recorded",
                       wrapped(line, boxWidth).c_str());
    // Handing the code back lets callers report and leave in one statement.
    return code;
}

// What the recording was made on: the data folder the game reads.
std::string recordingHeader(const Options& o)
{
    // The folder is the one given or ".", so this has to run before enterRecordingLevel changes
    // the current folder; afterwards a relative name would point elsewhere and the digests would
    // be taken from the wrong place.
    return formatRecordingHeader(
        headerForLevel(std::string("skeleton-demo ") + skeletonVersion, o.data.empty() ? "." : o.data));
}

// Tells the mode from play alone, which is enough once parseArguments has made sure that exactly
// one of record and play is set.
DemoMode modeOf(const Options& o)
{
    return o.play.empty() ? DemoMode::record : DemoMode::play;
}

// The script to show, read and checked whole; 0, or the exit code.
int loadPlayScript(const std::string& path, Script* script, RecordingHeader* header)
{
    const std::string name = path == "-" ? "<stdin>" : path;
    std::string fault;
    std::FILE* file = openInput(path, &fault);
    // Starts true when the file did not open, so the empty ScriptParse used in that case is
    // reported as an unreadable file and not as a malformed script. When the file opens but
    // reading fails, fault is empty and the message carries no reason.
    bool readFailed = file == nullptr;
    ScriptParse parsed = file != nullptr ? readScript(file, &readFailed) : ScriptParse{};
    // Needs no guard: closeInput accepts null and leaves standard input open.
    closeInput(file);
    if (readFailed)
        return refuse(DemoMode::play, exitNoInput,
                      path + ": cannot read the script" + (fault.empty() ? "" : ": " + fault));
    // A parse error is named as file, line and reason, such as "run.skrec:12: ...", with "<stdin>"
    // standing in for "-".
    if (!parsed.ok)
        return refuse(DemoMode::play, exitUsage,
                      name + ":" + std::to_string(parsed.errorLine) + ": " + parsed.error);
    *script = std::move(parsed.script);
    *header = parseRecordingHeader(parsed.leadingComments);
    return 0;
}

// The recording and the trace may be none of the files the game reads nor
// each other; 0, or the exit code.
int checkOutputs(const Options& o, const std::vector<std::string>& files)
{
    // When recording, o.play is empty; findClash skips empty names, so the entry does no harm. The
    // same holds for a recording or trace that was not asked for.
    std::vector<NamedFile> inputs{{o.play, "the script"}};
    for (const std::string& file : files)
        inputs.push_back({file, "the game's " + file.substr(file.find_last_of('/') + 1)});
    // Outputs are compared with the inputs and with the outputs before them, so a trace with the
    // same name as the recording is caught too. Files are compared by device and inode, so another
    // spelling or a link to the same file does not slip through.
    const std::string clash = findClash(inputs, {{o.record, "the recording"}, {o.trace, "the trace"}});
    if (clash.empty())
        return 0;
    refuse(modeOf(o), exitUsage, clash);
    std::fputs(usageText, stderr);
    return exitUsage;
}

// Opens the recording and the trace (written as the game goes, so that an
// abrupt end keeps every finished turn); 0, or the exit code.
int openOutputs(const Options& o, DemoSetup* setup, ScriptRecording* recording)
{
    std::string error;
    if (!o.record.empty()) {
        if (!openRecording(recording, o.record, recordingHeader(o), &error))
            return refuse(modeOf(o), exitCantCreate, error);
        // Only a pointer is stored: the recording stays main's and must outlive runDemo. In
        // playback it is not set here.
        setup->recording = recording;
    }
    if (!o.trace.empty()) {
        setup->tracePath = o.trace;
        // This empties an existing file at once, which is why checkOutputs has to come first.
        const int fd = openLiveOutput(o.trace, &error);
        setup->trace = fd >= 0 ? fdopen(fd, "w") : nullptr;
        if (setup->trace == nullptr)
            return refuse(modeOf(o), exitCantCreate, o.trace + ": cannot create the trace: " + error);
    }
    return 0;
}

// Closes the outputs after the game; the game's code, or 73 when one could not be finished.
int32_t closeOutputs(const Options& o, DemoSetup* setup, ScriptRecording* recording, int32_t result)
{
    // fclose stands before the test of result so that the trace is closed whatever the game
    // returned; only the report depends on result. Closing writes out what is still buffered, so a
    // full disk may show up only here.
    if (setup->trace != nullptr && std::fclose(setup->trace) != 0 && result == 0) {
        std::fprintf(stderr, "skeleton-demo: %s: cannot write the trace\n", o.trace.c_str());
        result = exitCantCreate;
    }
    setup->trace = nullptr;
    // Closed before result is looked at, for the same reason. An earlier code wins: after a fatal
    // game error or a failed trace, a failure here changes nothing and is not printed.
    if (!closeRecording(recording) && result == 0) {
        std::fprintf(stderr, "skeleton-demo: %s: cannot write the recording\n", o.record.c_str());
        result = exitCantCreate;
    }
    return result;
}

}   // namespace

int main(int argc, char** argv)
{
    Options o;
    std::string problem;
    if (!parseArguments(argc, argv, &o, &problem)) {
        std::fprintf(stderr, "skeleton-demo: %s\n%s", problem.c_str(), usageText);
        return exitUsage;
    }
    if (o.help || o.version) {
        o.help ? std::fputs(helpText, stdout) : std::printf("skeleton-demo %s\n", skeletonVersion);
        return 0;
    }
    DemoSetup setup;
    ScriptRecording recording;
    setup.mode = modeOf(o);
    // For "a/run.skrec" this is "run.skrec". A name without a slash is kept whole, and both
    // standard input and a recording session give an empty name.
    setup.scriptName = o.play == "-" ? "" : o.play.substr(o.play.find_last_of('/') + 1);
    // Files are opened before entering the data folder, so their names
    // count from where the command started.
    RecordingHeader header;
    if (const int failed = o.play.empty() ? 0 : loadPlayScript(o.play, &setup.script, &header))
        return failed;
    RecordingLevel level;
    // The folder used for recording; in playback chooseRecordingLevel may choose another. It also
    // gets o.data itself, since "." alone would not show whether a folder was asked for.
    level.folder = o.data.empty() ? "." : o.data;
    std::string said;
    if (!o.play.empty()) {
        const bool chosen =
            chooseRecordingLevel(o.play == "-" ? "<stdin>" : o.play, header, o.data, o.force, &level, &said);
        if (!chosen)
            return refuse(setup.mode, exitUsage, said);
        // Text together with success is a warning, as when --force plays a recording on differing
        // files; playback goes on.
        if (!said.empty())
            std::fprintf(stderr, "skeleton-demo: %s\n", said.c_str());
    }
    std::vector<std::string> files;
    // Takes level by pointer because it may mark it as linked, which enterRecordingLevel needs to
    // know. So it must run after the choice of level and before the folder is entered.
    if (!recordingGameFiles(&level, &files, &said))
        return refuse(setup.mode, exitNoInput, said);
    // The last step before files are created or emptied; a refusal up to here leaves existing
    // outputs untouched.
    if (const int failed = checkOutputs(o, files))
        return failed;
    if (const int failed = openOutputs(o, &setup, &recording))
        return failed;
    // From here on relative names count from the game's folder, so no path from the command line
    // may be opened below.
    if (const int failed = enterRecordingLevel("skeleton-demo", level, files, &said))
        return refuse(setup.mode, failed, said);
    // The outputs are already open, so even this early end goes through closeOutputs; a requested
    // trace is left as an empty file.
    if (setup.mode == DemoMode::play && setup.script.totalTurns == 0)   // nothing to show
        return closeOutputs(o, &setup, &recording, 0);
    // Built like an argv: program name, words, closing null. The entries point into o.gameWords,
    // which must not change while the game runs.
    std::vector<const char*> gameArgs{"skeleton"};
    for (const std::string& word : o.gameWords)
        gameArgs.push_back(word.c_str());
    gameArgs.push_back(nullptr);
    // With two game words the vector holds 4 entries: 4 - 2 = 2 words are passed here, starting
    // after the program name, and 4 - 1 = 3 is the argument count for runDemo, name included and
    // null left out.
    readDisplayWords(static_cast<int32_t>(gameArgs.size() - 2), gameArgs.data() + 1);
    const int32_t result = runDemo(setup, static_cast<int32_t>(gameArgs.size() - 1), gameArgs.data());
    return closeOutputs(o, &setup, &recording, result);
}
