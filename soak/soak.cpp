// Soak run: a million loop turns of random play on the classic level through
// the headless platform, with restarts and mode switches; reports resident
// memory at the start and the end and the most of each pool a frame took.
#include <malloc.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "help_version.h"
#include "platform/headless/headless.h"
#include "platform/keytable.h"
#include "poolcount.h"
#include "records/state.h"
#include "render/pools.h"
#include "shell/game.h"
#include "sim/motion.h"
#include "world/reset.h"
#include "world/robots.h"

namespace {

struct Options {
    std::string dataFolder = SKELETON_DATA_FOLDER;
    int64_t turns = 1000000;
    uint32_t seed = 1;
};

// Resident memory from /proc/self/statm, in KiB: all of it, and the part
// not backed by files (code pages of the program and its libraries come in
// as new paths first run; the heap, stacks and frame are the anonymous part).
struct Memory {
    int64_t residentKiB = -1;
    int64_t anonymousKiB = -1;
    int64_t heapInUseKiB = -1;   // what malloc has handed out and not had back
};

Memory memoryNow()
{
    Memory memory;
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return memory;
    long long size = 0, resident = 0, shared = 0;
    const int read = std::fscanf(file, "%lld %lld %lld", &size, &resident, &shared);
    std::fclose(file);
    const int64_t pageKiB = sysconf(_SC_PAGESIZE) / 1024;
    if (read == 3) {
        memory.residentKiB = resident * pageKiB;
        memory.anonymousKiB = (resident - shared) * pageKiB;
    }
    memory.heapInUseKiB = static_cast<int64_t>(mallinfo2().uordblks / 1024);
    return memory;
}

void printMemory(const char* when, const Memory& memory)
{
    std::printf("memory %s: resident %" PRId64 " KiB (%" PRId64 " KiB not from files), heap in use %" PRId64
                " KiB\n",
                when, memory.residentKiB, memory.anonymousKiB, memory.heapInUseKiB);
}

bool parseOptions(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--data" && i + 1 < argc)
            options->dataFolder = argv[++i];
        else if (word == "--turns" && i + 1 < argc)
            options->turns = std::strtoll(argv[++i], nullptr, 10);
        else if (word == "--seed" && i + 1 < argc)
            options->seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else
            return false;
    }
    return options->turns > 0;
}

// Held keys change now and then and stay held for a while, as a player's do.
struct RandomPlayer {
    std::mt19937 random;
    std::vector<int32_t> held;
    int32_t holdLeft = 0;

    explicit RandomPlayer(uint32_t seed) : random(seed) {}

    uint32_t below(uint32_t n) { return random() % n; }

    TurnInput nextTurn()
    {
        // Each key and the odds, out of 12, that it is held: mostly walking
        // ahead, so that the player leaves the start room.
        static constexpr int32_t keys[][2] = {{keyUp, 6},
                                              {keyDown, 2},
                                              {keyLeft, 3},
                                              {keyRight, 3},
                                              {keySpace, 4}};
        static constexpr int32_t toggles[] = {keyC, keyG, keyT};
        if (holdLeft-- <= 0) {
            held.clear();
            for (const auto& key : keys)
                if (below(12) < static_cast<uint32_t>(key[1]))
                    held.push_back(key[0]);
            holdLeft = static_cast<int32_t>(below(120));
        }
        TurnInput input;
        input.held = held;
        // Enter restarts once the game is over; the letters toggle collision,
        // god mode and detail; a mode switch rebuilds the world.
        if (below(200) == 0)
            input.presses.push_back(keyEnter);
        if (below(3000) == 0)
            input.presses.push_back(toggles[below(3)]);
        input.modeSwitch = below(20000) == 0;
        return input;
    }
};

struct Figures {
    PoolUse most;
    int64_t gameOvers = 0;
    int64_t modeSwitches = 0;
    int64_t boundsBroken = 0;
    int64_t framesWithRobots = 0;   // frames that drew at least one robot
};

void noteFrame(Figures* figures)
{
    const PoolUse use = poolUse();
    figures->most.wallPieces = std::max(figures->most.wallPieces, use.wallPieces);
    figures->most.coverageSpans = std::max(figures->most.coverageSpans, use.coverageSpans);
    figures->most.drawLinks = std::max(figures->most.drawLinks, use.drawLinks);
    for (const Robot* robot = gameState.robotList; robot != nullptr; robot = robot->nextRobot) {
        if (robot->visible != 0) {
            ++figures->framesWithRobots;
            break;
        }
    }
    if (use.wallPieces > 640 || use.coverageSpans > coverageSpanPoolSize ||
        use.drawLinks > static_cast<int64_t>(drawLinksPerRobot) * gameState.robotsTotal)
        ++figures->boundsBroken;
}

}   // namespace

int main(int argc, char** argv)
{
    const char* const usage = "usage: skeleton-soak [--data DIR] [--turns N] [--seed S]\n"
                              "       skeleton-soak --help | --version\n";
    const char* const help = "\nPlays N turns (default a million) of random keys, restarts and mode\n"
                             "switches on the headless platform and reports memory and pool use.\n";
    if (answerHelpOrVersion(argc, argv, "skeleton-soak", usage, help))
        return 0;
    Options options;
    if (!parseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "skeleton-soak: bad option or value\n%s", usage);
        return 64;
    }
    if (chdir(options.dataFolder.c_str()) != 0) {
        std::fprintf(stderr, "skeleton-soak: cannot enter %s\n", options.dataFolder.c_str());
        return 66;
    }
    headless::reset();
    const char* const words[] = {"skeleton-soak"};
    if (startUp(1, words) >= 0) {
        std::fprintf(stderr, "skeleton-soak: start-up ended the program\n");
        return 70;
    }
    RandomPlayer randomPlayer(options.seed);
    Figures figures;
    // Printing first gives the standard output its buffer before anything is measured.
    printMemory("after start-up", memoryNow());
    Memory settled;
    bool wasOver = false;
    // The first tenth of the run settles the allocator over a few restarts
    // and mode switches; from then on the resident memory must not grow.
    const int64_t settleTurns = options.turns / 10;
    for (int64_t turn = 1; turn <= options.turns; ++turn) {
        const TurnInput input = randomPlayer.nextTurn();
        figures.modeSwitches += input.modeSwitch ? 1 : 0;
        clearDrawLinks();
        headless::runTurn(input);
        // The headless platform records every call for tests to read; that
        // record is the platform's, not the game's memory, and is let go.
        headless::clearCallLog();
        noteFrame(&figures);
        const bool over = player.life <= 0 || gameState.robotsLeft <= 0;
        figures.gameOvers += over && !wasOver ? 1 : 0;
        wasOver = over;
        if (turn == settleTurns)
            settled = memoryNow();
        if (settleTurns > 0 && turn % settleTurns == 0) {
            const std::string when = "after " + std::to_string(turn) + " turns";
            printMemory(when.c_str(), memoryNow());
        }
    }
    const Memory atEnd = memoryNow();
    std::printf("%" PRId64 " turns, %" PRId64 " games ended, %" PRId64 " mode switches\n", options.turns,
                figures.gameOvers, figures.modeSwitches);
    const std::string settledWhen = "after " + std::to_string(settleTurns) + " turns (settled)";
    printMemory(settledWhen.c_str(), settled);
    printMemory("at the end", atEnd);
    std::printf("most taken in one frame: %" PRId64 " wall pieces (pool %d), %" PRId64
                " spans (pool %d), %" PRId64 " draw links (pool %d per robot)\n",
                figures.most.wallPieces, wallPiecePoolSize, figures.most.coverageSpans, coverageSpanPoolSize,
                figures.most.drawLinks, drawLinksPerRobot);
    std::printf("frames that drew a robot: %" PRId64 "; frames beyond a pool bound: %" PRId64 "\n",
                figures.framesWithRobots, figures.boundsBroken);
    releaseWorld();
    // Resident memory decides; malloc's own count of bytes in use is shown
    // beside it and may move by a few KiB as its bookkeeping changes.
    const bool flat = atEnd.residentKiB <= settled.residentKiB && atEnd.anonymousKiB <= settled.anonymousKiB;
    return figures.boundsBroken == 0 && flat ? 0 : 1;
}
