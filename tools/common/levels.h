// The level a recording was made on: the shipped levels, a level's digests,
// and the choice of the folder a recording plays in (skeleton-replay and
// skeleton-demo alike).
#pragma once
#include <string>
#include <vector>

#include "script/recording.h"

// The shipped levels' folder: PREFIX/share/games/skeleton/levels beside a
// program installed in PREFIX/games, and the clone's data/levels for one in
// the build tree (which links it to the same place). Empty when there is none.
std::string shippedLevelsFolder();

// The folder of the shipped level NAME, or empty.
std::string shippedLevelFolder(const std::string& name);

// The digests of the level in FOLDER; false when its test.bsp or gegner.dat
// cannot be read (the game then says so in its own words).
bool digestLevelFolder(const std::string& folder, LevelDigests* digests);

// The name of the shipped level whose files these are, or empty.
std::string shippedLevelWith(const LevelDigests& digests);

// The header of a recording of the level in FOLDER made by PROGRAM
// ("skeleton-demo 1.0.0"): the level's name when it is a shipped one, and
// its digests.
RecordingHeader headerForLevel(const std::string& program, const std::string& folder);

// Where a recording plays.
struct RecordingLevel {
    std::string folder;     // the data folder
    std::string shared;     // where its shared files come from, when it lacks them
    bool shipped = false;   // a shipped level found by the recording's header
};

// Chooses the folder for a recording named NAME (for the messages) with
// this header: DATA when given, else the shipped level the header names (by
// name, else by its digests), else the current folder. A level whose files
// differ from the header's digests is refused with a message that names
// both (false), or with FORCE played anyway after a warning. Messages go to
// the error stream, after "PROGRAM: ".
bool chooseRecordingLevel(const std::string& program, const std::string& name, const RecordingHeader& header,
                          const std::string& data, bool force, RecordingLevel* level);

// The six files the game will read for the level: FOLDER's, or for a
// shipped level, its own two and the shared ones of the folder above. False
// after a message naming a file that cannot be read.
bool recordingGameFiles(const std::string& program, const RecordingLevel& level,
                        std::vector<std::string>* files);

// Enters the folder the game reads its files from (for a shipped level, a
// folder of links to FILES); 0, or after a message the exit code: 66 for a
// data folder that cannot be entered, 73 when no folder of links can be made.
int enterRecordingLevel(const std::string& program, const RecordingLevel& level,
                        const std::vector<std::string>& files);
