// The game's handlers as both platforms keep them: set by the framework's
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
