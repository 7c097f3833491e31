// The game program: the game on the SDL platform.
#include "platform/exit.h"
#include "platform/framework.h"
#include "shell/game.h"

int main(int argc, char** argv)
{
    readDisplayWords(argc - 1, argv + 1);   // --window, --integer-scale
    // Every end, the normal one too, goes through the platform's shutdown:
    // the window close leaves the loop with the laugh still playing.
    endProgram(runGame(argc, argv));
}
