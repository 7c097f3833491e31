// A private copy of the shipped data files in a fresh folder.
#include "gamefolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/headless/headless.h"
#include "shell/game.h"

namespace {

// Fills a scratch folder with the shipped data files, lets a test overwrite or delete some, and
// runs the game there. The constructor copies through the same write that tests use, and the
// folder must be entered before startGameAndPlay, which opens files relative to it.
constexpr const char* dataFiles[] = {"test.bsp",   "gegner.dat", "wall.bmp",
                                     "Cour14.fnt", "laugh1.pcm", "explosi1.pcm"};

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}   // namespace

GameFolder::GameFolder()
{
    for (const char* name : dataFiles)
        write(name, shipped(name));
}

GameFolder::~GameFolder() = default;

std::string GameFolder::shipped(const char* name)
{
    return readWhole(std::string(SKELETON_DATA_FOLDER) + "/" + name);
}

void GameFolder::write(const char* name, const std::string& bytes) const
{
    std::ofstream out(path() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open is caught here as well, since writing to an unopened stream leaves it failed.
    if (!out)
        throw std::runtime_error(std::string("cannot write ") + name);
}

void GameFolder::remove(const char* name) const
{
    // Removing a file that is not there is no error.
    std::filesystem::remove(path() + "/" + name);
}

void GameFolder::enter()
{
    folder.enter();
}

void startGameAndPlay()
{
    headless::reset();
    const char* const words[] = {"skeleton"};
    const int32_t early = startUp(1, words);
    if (early >= 0)
        std::exit(early);
    for (int32_t turn = 0; turn < 5; ++turn)
        headless::runTurn(TurnInput{});
    // Local objects are not destroyed by std::exit, so a forked child leaves the folder for its
    // parent to remove.
    std::exit(0);
}
