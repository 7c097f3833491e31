// A recording being written: the turns of a live game as a replay script,
// runs of equal turns on one line, and every finished turn on disk at once.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>

#include "script/script.h"

struct ScriptRecording {
    int fd = -1;
    std::string path;
    off_t lineStart = 0;     // where the line of the current run begins
    size_t lineLength = 0;   // its length as last written
    ScriptLine run;          // the current run: turns counts its turns
    bool failed = false;     // a write failed; nothing more is written
};

// Creates (or empties) the file and writes the header comment. False with
// a message when the file cannot be created.
bool openRecording(ScriptRecording* recording, const std::string& path, const std::string& header,
                   std::string* error);

// Adds one turn (its held keys, presses and mode switch).
// A turn with no presses and no switch whose held keys are the run's
// lengthens the run: its line is written anew in place, one digit longer at
// most, so the file on disk always holds every turn added. False with a
// message on the first failed write (the recording then stops).
bool recordTurn(ScriptRecording* recording, const TurnInput& turn, std::string* error);

// False when the file could not be closed cleanly.
bool closeRecording(ScriptRecording* recording);
