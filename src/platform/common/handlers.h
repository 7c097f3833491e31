// The game's handlers, kept once for every platform: set by the framework's
// set...Handler calls, called from the platform's loop. Null: not set.
#pragma once
#include <cstdint>

#include "platform/framework.h"

struct FrameworkHandlers {
    void (*draw)() = nullptr;
    void (*update)() = nullptr;
    void (*keyDown)(const InputEvent&) = nullptr;
    void (*mouseDown)(const InputEvent&) = nullptr;
    void (*modeSwitch)(int32_t, int32_t) = nullptr;
    int32_t (*suspend)(int32_t) = nullptr;
    void (*activate)(int32_t) = nullptr;
};

const FrameworkHandlers& frameworkHandlers();
// Every slot unset again (a platform put back in its start state).
void clearFrameworkHandlers();

// A platform that keeps a record of the calls made to it (the headless one)
// is told of each setter's call by its name, "setDrawHandler" and so on.
using SetterWatch = void (*)(const char* setter);
void watchHandlerSetters(SetterWatch watch);
