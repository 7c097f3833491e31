// The game program: the game on the SDL platform.
#include "shell/game.h"

int main(int argc, char** argv)
{
    return runGame(argc, argv);
}
