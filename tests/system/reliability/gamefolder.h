// A private copy of the shipped data files in a fresh folder, for tests that
// break one file and start the game there.
#pragma once
#include <string>

#include "support/scratch.h"

class GameFolder {
public:
    // Copies every shipped data file into a new folder.
    GameFolder();
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::string& path() const { return folder.path(); }
    // The shipped file's bytes.
    static std::string shipped(const char* name);
    void write(const char* name, const std::string& bytes) const;
    void remove(const char* name) const;
    // Enters the folder: the game reads its files from the working directory.
    void enter();

private:
    fixture::ScratchDir folder{fixture::ScratchDir::Enter::later};
};

// Starts the game on the headless platform in the working directory and
// plays five turns without keys; ends the process with start-up's own exit
// code when it stops early, else with 0. For death tests.
[[noreturn]] void startGameAndPlay();
