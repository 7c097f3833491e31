// A demo session: the real game with its handlers wrapped, either recording
// what the player does as a replay script or playing a script back as if
// its keys were pressed; on whichever platform is linked.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "recorder.h"
#include "script/script.h"

enum class DemoMode { record, play };

struct DemoSetup {
    DemoMode mode = DemoMode::record;
    ScriptRecording* recording = nullptr;   // record: open, with its header written
    Script script;                          // play: the script to show
    std::string scriptName;                 // play: its name on the playback marker
    std::FILE* trace = nullptr;             // the trace of the game shown, or null
    std::string tracePath;
};

// Exit code of a session whose recording or trace could not be written.
constexpr int32_t demoExitCantCreate = 73;

// Runs the game as its program would, with argv the game's words (the
// program's name first), recording or playing back, and returns the exit
// code: the game's own, or 73 when an output stopped being written (the
// message went to the error stream when it happened). Playback ends by
// itself after the script's last turn. The trace and the recording stay
// open for the caller to close.
int32_t runDemo(DemoSetup& setup, int32_t argc, const char* const* argv);
