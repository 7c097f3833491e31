// skeleton-bot: plays a level fairly, seed after seed, and says how it went.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bot.h"
#include "gamefolder.h"
#include "levels.h"
#include "platform/headless/headless.h"
#include "platform/keytable.h"
#include "records/state.h"
#include "report.h"
#include "script/script.h"
#include "sim/combat.h"
#include "sim/motion.h"
#include "toolfiles.h"
#include "version.h"

namespace {

namespace fs = std::filesystem;

// Goes to standard error after a bad option, while the long text below goes to standard output
// because it was asked for.
const char* const usageText =
    "usage: skeleton-bot [--data DIR] [--seeds N | --seed S] [--god] [--script FILE] [--max-turns N]\n"
    "Try 'skeleton-bot --help' for more.\n";

// Repeats numbers kept elsewhere, so change them together: 12 and 8 turns are reactionTurns and
// reactionJitter in bot.h (12 turns at 60 a second are 200 ms), and the defaults of 10 seeds and
// 30000 turns are those of Options.
const char* const helpText = R"(NAME
    skeleton-bot - play a level fairly, as a player would, and report

SYNOPSIS
    skeleton-bot [--data DIR] [--seeds N | --seed S] [--god] [--script FILE]
                 [--max-turns N]
    skeleton-bot --help | --version

DESCRIPTION
    Plays the real game on the headless platform, turn by turn, with only
    what a player has: it knows the plan, as a player learns the map; it
    knows a robot only while that robot is on screen (inside the view and
    not hidden by a wall) and remembers where it saw it last; it acts on a
    robot no sooner than 12 turns (200 ms) after the robot appears, plus a
    random jitter of up to 8 turns drawn anew for every sighting; it aims
    with the turn keys only and fires only when the crosshair is on the
    robot; it backs off into cover when more than one robot is in view,
    and fights one robot at a time. Collision stays on; no god mode unless
    --god asks for it. The same seed always plays the same game.

    Each seed prints one line: won or lost, the turns it took (60 a second),
    the life left, the robots destroyed, and the longest run of turns in
    which two or more robots saw the player at once. The last line is

        bot: W/N won without god mode; median life left L; median turns T

    where life left counts a lost game as 0 and the turns are those of the
    won games.

OPTIONS
    --data DIR
        The level: a folder with test.bsp and gegner.dat (default: the
        current directory). The texture, font and samples come from DIR,
        or else from DIR/../.. (so data/levels/NAME works as it stands).
    --seeds N
        Play seeds 1 to N (default 10).
    --seed S
        Play seed S only.
    --god
        Turn god mode on at the first turn, for comparison; the last line
        then says "with god mode".
    --script FILE
        Write the first game played as a skeleton-replay script.
    --max-turns N
        Give up a game after N turns, counted as lost (default 30000).
    --log
        Write every turn to standard error: position, heading, life, the
        robots on screen (distance, turns in view) and the keys chosen.
    --help, --version

EXIT STATUS
    0 the games were played; 64 bad options, or the script would
    overwrite one of the level's files; 66 a data file is missing or
    cannot be read (the message names it and why); 73 the script cannot
    be written, or no scratch folder can be made for the links the game
    runs in (in TMPDIR, else in /tmp). That folder is removed however the
    program ends.
)";

// The numbers are 64 bits wide because parseCount writes through an int64_t pointer; its upper
// limit lets maxTurns be narrowed later.
struct Options {
    std::string data = ".";
    std::string script;
    int64_t firstSeed = 1, seeds = 10;
    int64_t maxTurns = 30000;
    bool god = false;
    bool log = false;
};

// The largest count or seed taken: far beyond any run, and no sum of a
// first seed and a count can overflow.
constexpr long long maxCount = 1000000000;

bool parseCount(const char* text, int64_t low, int64_t* value)
{
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // Refuses a word without digits and one with something after them, such as "12x". A number too
    // large for strtoll comes back as the type's extreme value, which the range test refuses, so
    // errno need not be read. On failure the caller's value is left as it was.
    if (end == text || *end != '\0' || v < low || v > maxCount)
        return false;
    *value = v;
    return true;
}

// 1: parsed; 0: --help or --version answered; -1: a usage error.
int parseArguments(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Guards each read of argv[i + 1]. An option that lacks its value matches none of the
        // branches that need one and ends in the last, hence "unknown or incomplete".
        const bool more = i + 1 < argc;
        if (word == "--help") {
            std::fputs(helpText, stdout);
            return 0;
        } else if (word == "--version") {
            std::printf("skeleton-bot %s\n", skeletonVersion);
            return 0;
        } else if ((word == "--data" || word == "--script") && more && argv[i + 1][0] == '\0') {
            // Stands before the branches that take the value, or an empty name would be accepted.
            // The comma prints first and then makes -1 the result.
            return std::fprintf(stderr, "skeleton-bot: %s needs a name, not an empty word\n", word.c_str()),
                   -1;
        } else if (word == "--data" && more) {
            o->data = argv[++i];
        } else if (word == "--script" && more) {
            o->script = argv[++i];
        } else if (word == "--seeds" && more) {
            if (!parseCount(argv[++i], 1, &o->seeds))
                return std::fprintf(stderr, "skeleton-bot: --seeds needs a count from 1 to %lld\n", maxCount),
                       -1;
        } else if (word == "--seed" && more) {
            if (!parseCount(argv[++i], 0, &o->firstSeed))
                return std::fprintf(stderr, "skeleton-bot: --seed needs a whole number from 0 to %lld\n",
                                    maxCount),
                       -1;
            // Order matters when both options are given: "--seed 5 --seeds 3" plays 5, 6 and 7,
            // while "--seeds 3 --seed 5" plays only 5.
            o->seeds = 1;
        } else if (word == "--max-turns" && more) {
            if (!parseCount(argv[++i], 1, &o->maxTurns))
                return std::fprintf(stderr, "skeleton-bot: --max-turns needs a count from 1 to %lld\n",
                                    maxCount),
                       -1;
        } else if (word == "--god") {
            o->god = true;
        } else if (word == "--log") {
            o->log = true;
        } else {
            std::fprintf(stderr, "skeleton-bot: unknown or incomplete option \"%s\"\n", word.c_str());
            return -1;
        }
    }
    return 1;
}

// The level's own files from DIR, the shared ones from DIR or the folder
// two above it (data/levels/NAME borrows from data/).
bool findLevelFiles(const std::string& data, std::vector<std::string>* sources, std::string* problem)
{
    const fs::path level = fs::path(absolutePath(data)).lexically_normal();
    // A trailing slash leaves the path without a file name, and parent_path would then only strip
    // the slash. Taking that step first makes /g/data/levels/cave and /g/data/levels/cave/ both
    // lead to /g/data.
    const fs::path shared = (level.has_filename() ? level : level.parent_path()).parent_path().parent_path();
    return findGameFiles(level.string(), shared.string(), sources, problem);
}

// Runs as the bot's onTurn hook, before the turn is played, so the globals it reads still hold the
// state of the last frame while the keys are those about to be pressed.
void logTurn(const BotTurn& t)
{
    std::string keys;
    appendTokens(t.held, KeyKind::held, &keys);
    std::fprintf(stderr, "%d: (%.0f, %.0f) heading %d life %d robots %d", t.turn, player.x, player.y,
                 player.heading, player.life, gameState.robotsLeft);
    for (const Robot* r = gameState.robotList; r != nullptr; r = r->nextRobot) {
        const double d = std::hypot(r->x - player.x, r->y - player.y);
        // The last argument is the way from the robot to the player, not the player's position.
        const bool sees =
            hasLineOfSight(gameState.bspRoot, Point2{r->x, r->y}, Point2{player.x - r->x, player.y - r->y});
        // The star marks the robot the bot acts on this turn; comparing pointers is enough, since
        // the target points to a robot of the game.
        if (sees)
            std::fprintf(stderr, " [%s%.0f at %.0f,%.0f]", r == t.target ? "*" : "", d, r->x, r->y);
    }
    std::fprintf(stderr, " ->%s\n", keys.c_str());
}

// Plays one seed and prints its line; writes the script of the first.
int playAndReport(const Options& o, int64_t seed, const std::string& scriptPath, const RecordingHeader& level,
                  std::vector<SeedOutcome>* outcomes)
{
    BotOptions options;
    options.seed = static_cast<uint64_t>(seed);
    options.god = o.god;
    // Fits, because parseCount takes nothing above 1000000000, under the int32_t limit of about
    // 2.1 billion.
    options.maxTurns = static_cast<int32_t>(o.maxTurns);
    if (o.log)
        options.onTurn = logTurn;
    const SeedRun run = playSeed(options);
    std::string error;
    // A copy for each game, so that one seed's note does not pile up in the header of the next.
    RecordingHeader header = level;
    header.notes.push_back("played by the fair-play bot, seed " + std::to_string(seed));
    // Only the first seed's game is written. This comes before the result line, so a failed write
    // ends the run with that game neither printed nor counted. The message gives the path as the
    // user typed it, not the absolute one.
    if (seed == o.firstSeed && !scriptPath.empty() &&
        !writeOutput(scriptPath, formatRecordingHeader(header) + run.result.script, &error)) {
        std::fprintf(stderr, "skeleton-bot: %s: cannot write the script: %s\n", o.script.c_str(),
                     error.c_str());
        return exitCantCreate;
    }
    std::printf("%s\n", seedLine(run).c_str());
    // Shows each result as soon as its game ends, even when the output goes to a pipe or a file
    // and would be buffered.
    std::fflush(stdout);
    outcomes->push_back(outcomeOf(run.result));
    return 0;
}

}   // namespace

int main(int argc, char** argv)
{
    Options o;
    if (const int parsed = parseArguments(argc, argv, &o); parsed <= 0) {
        if (parsed < 0)
            std::fputs(usageText, stderr);
        return parsed < 0 ? exitUsage : 0;
    }
    // Made absolute before enterGameFolder, because the game runs in a scratch folder and a
    // relative name must still mean the folder the user started in.
    const std::string scriptPath = o.script.empty() ? "" : absolutePath(o.script);
    std::vector<std::string> sources;
    std::string problem;
    if (!findLevelFiles(o.data, &sources, &problem)) {
        std::fprintf(stderr, "skeleton-bot: %s\n", problem.c_str());
        return exitNoInput;
    }
    if (!enterGameFolder(sources, "skeleton-bot", &problem)) {
        std::fprintf(stderr, "skeleton-bot: %s\n", problem.c_str());
        return exitCantCreate;
    }
    // Covers an end that comes from within the headless platform, where main does not get to
    // return; the scratch folder is to be gone then as well.
    headless::setEndHook([](int32_t) { removeRegistered(); });
    // The "." means the game folder, so this has to follow enterGameFolder. It is built once and
    // copied for each seed.
    const RecordingHeader level = headerForLevel(std::string("skeleton-bot ") + skeletonVersion, ".");
    std::vector<NamedFile> inputs;
    for (const std::string& source : sources)
        inputs.push_back({source, "the level's " + fs::path(source).filename().string()});
    // Checked before the first game, since writing the script onto one of the level's files would
    // destroy that input. The sources are compared, not the links in the scratch folder.
    if (const std::string clash = findClash(inputs, {{scriptPath, "the script"}}); !clash.empty()) {
        std::fprintf(stderr, "skeleton-bot: %s\n%s", clash.c_str(), usageText);
        return exitUsage;
    }
    std::vector<SeedOutcome> outcomes;
    // The end is exclusive: the defaults play 1 to 10, and "--seed 7" plays 7 alone. Both numbers
    // are at most 1000000000, so the sum cannot overflow. A failure returns at once, without the
    // summary line.
    for (int64_t seed = o.firstSeed; seed < o.firstSeed + o.seeds; ++seed)
        if (const int failed = playAndReport(o, seed, scriptPath, level, &outcomes))
            return failed;
    std::printf("%s\n", summaryLine(outcomes, o.god).c_str());
    return 0;
}
