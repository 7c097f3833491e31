// The game on the SDL platform, started as the player starts it, then ended
// by one of the ends that no accepted data file reaches: a per-frame pool
// running out in the middle of a frame, or memory running out. The laugh
// loop plays all the while, so each end must stop the mixer before it goes.
//
// Usage: reliability_fatal_program wall-pieces|coverage-spans|draw-links|memory
// (run in a folder with the game's data files).
#include <cstdio>
#include <cstring>
#include <new>

#include "records/robot.h"
#include "records/state.h"
#include "render/draworder.h"
#include "shell/framedriver.h"
#include "shell/game.h"

namespace {

void* volatile keptAlive = nullptr;

void runOut(const char* way)
{
    if (std::strcmp(way, "wall-pieces") == 0) {
        gameState.wallPieceChain = nullptr;   // the next frame's rewind finds the pool empty
        drawFrame();
    } else if (std::strcmp(way, "coverage-spans") == 0) {
        gameState.coverageSpanChain = nullptr;
        drawFrame();
    } else if (std::strcmp(way, "draw-links") == 0) {
        gameState.drawLinkCursor = nullptr;
        Drawable* robot = gameState.robotList;
        addDrawLink(robot, robot);
    } else if (std::strcmp(way, "memory") == 0) {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's allocator reports a refused allocation itself;
        // what operator new does then is call the game's handler.
        std::get_new_handler()();
#else
        volatile size_t huge = static_cast<size_t>(-1) / 4;
        keptAlive = ::operator new(huge);
#endif
    }
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: reliability_fatal_program wall-pieces|coverage-spans|draw-links|memory\n", stderr);
        return 64;
    }
    const char* const words[] = {argv[0]};
    if (startUp(1, words) >= 0)
        return 70;
    // A few real frames first, so that the mixer is well under way.
    for (int32_t frame = 0; frame < 10; ++frame)
        drawFrame();
    runOut(argv[1]);
    std::fputs("still running after the end\n", stderr);
    return 70;
}
