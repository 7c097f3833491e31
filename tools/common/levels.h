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
    bool linked = false;    // played in a folder of links (recordingGameFiles says)
};

// Chooses the folder for a recording named NAME (for the messages) with
// this header: DATA when given, else the shipped level the header names (by
// name, else by its digests), else the current folder. A level whose files
// differ from the header's digests is refused with a message that names
// both (false), or with FORCE played anyway with a warning. A recording of
// a level that is not a shipped one is refused too when no DATA is given
// and the current folder holds no level. *said is the refusal or the
// warning, empty when there is nothing to say.
bool chooseRecordingLevel(const std::string& name, const RecordingHeader& header, const std::string& data,
                          bool force, RecordingLevel* level, std::string* said);

// The six files the game will read for the level: FOLDER's; for a shipped
// level, its own two and the shared ones of the folder above; for a level
// folder of its own two and none of the shared ones (as skeleton --data
// takes one), those and the shared ones of the installed default level,
// which then plays in a folder of links (level->linked). False with *said
// naming a file that cannot be read.
bool recordingGameFiles(RecordingLevel* level, std::vector<std::string>* files, std::string* said);

// Enters the folder the game reads its files from (for a linked level, a
// folder of links to FILES, named after PROGRAM); 0, or with *said saying
// what failed the exit code: 66 for a data folder that cannot be entered,
// 73 when no folder of links can be made.
int enterRecordingLevel(const std::string& program, const RecordingLevel& level,
                        const std::vector<std::string>& files, std::string* said);
