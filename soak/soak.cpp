// Soak run: a million loop turns of random play on the shipped level through
// the headless platform, with restarts and mode switches; reports resident
// memory at the start and the end and the most of each pool a frame took.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "poolcount.h"
#include "render/pools.h"
#include "shell/game.h"
#include "sim/motion.h"
#include "world/reset.h"
#include "world/state.h"

namespace {

struct Options {
    std::string dataFolder = SKELETON_DATA_FOLDER;
    int64_t turns = 1000000;
    uint32_t seed = 1;
};

// Resident pages from /proc/self/statm, in KiB.
int64_t residentKiB()
{
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return -1;
    long long size = 0, resident = 0;
    const int read = std::fscanf(file, "%lld %lld", &size, &resident);
    std::fclose(file);
    return read == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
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

    headless::TurnInput nextTurn()
    {
        static constexpr int32_t keys[] = {keyUp, keyDown, keyLeft, keyRight, keySpace};
        if (holdLeft-- <= 0) {
            held.clear();
            for (const int32_t key : keys)
                if (below(3) == 0)
                    held.push_back(key);
            holdLeft = static_cast<int32_t>(below(120));
        }
        headless::TurnInput input;
        input.held = held;
        // Enter restarts once the game is over; the letters toggle collision,
        // god mode and detail; a mode switch rebuilds the world.
        if (below(200) == 0)
            input.presses.push_back(13);
        if (below(3000) == 0)
            input.presses.push_back("cgt"[below(3)]);
        input.modeSwitch = below(20000) == 0;
        return input;
    }
};

struct Figures {
    PoolUse most;
    int64_t gameOvers = 0;
    int64_t modeSwitches = 0;
    int64_t boundsBroken = 0;
};

void noteFrame(Figures* figures)
{
    const PoolUse use = poolUse();
    figures->most.wallPieces = std::max(figures->most.wallPieces, use.wallPieces);
    figures->most.coverageSpans = std::max(figures->most.coverageSpans, use.coverageSpans);
    figures->most.drawLinks = std::max(figures->most.drawLinks, use.drawLinks);
    if (use.wallPieces > 640 || use.coverageSpans > coverageSpanPoolSize ||
        use.drawLinks > static_cast<int64_t>(drawLinksPerRobot) * gameState.robotsTotal)
        ++figures->boundsBroken;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: skeleton-soak [--data DIR] [--turns N] [--seed S]\n");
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
    int64_t startKiB = 0;
    bool wasOver = false;
    // The first thousand turns settle the allocator and the first mode switch.
    const int64_t settleTurns = std::min<int64_t>(1000, options.turns / 10);
    for (int64_t turn = 1; turn <= options.turns; ++turn) {
        const headless::TurnInput input = randomPlayer.nextTurn();
        figures.modeSwitches += input.modeSwitch ? 1 : 0;
        headless::runTurn(input);
        noteFrame(&figures);
        const bool over = player.life <= 0 || gameState.robotsLeft <= 0;
        figures.gameOvers += over && !wasOver ? 1 : 0;
        wasOver = over;
        if (turn == settleTurns)
            startKiB = residentKiB();
    }
    const int64_t endKiB = residentKiB();
    std::printf("%" PRId64 " turns, %" PRId64 " games ended, %" PRId64 " mode switches\n", options.turns,
                figures.gameOvers, figures.modeSwitches);
    std::printf("resident memory: %" PRId64 " KiB after %" PRId64 " turns, %" PRId64 " KiB at the end\n",
                startKiB, settleTurns, endKiB);
    std::printf("most taken in one frame: %" PRId64 " wall pieces (pool %d), %" PRId64
                " spans (pool %d), %" PRId64 " draw links (pool %d per robot)\n",
                figures.most.wallPieces, wallPiecePoolSize, figures.most.coverageSpans, coverageSpanPoolSize,
                figures.most.drawLinks, drawLinksPerRobot);
    std::printf("frames beyond a pool bound: %" PRId64 "\n", figures.boundsBroken);
    releaseWorld();
    const bool flat = endKiB <= startKiB;
    return figures.boundsBroken == 0 && flat ? 0 : 1;
}
