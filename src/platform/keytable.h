// The keys the game knows, each with its code and its word in a replay
// script: held keys by PC set-1 scan code (keyHeld), key presses by
// character code (the key-down handler). The one place a key's code or its
// script word is spelled; the game, the scripts, the recorder, the bot and
// the benchmark all read them here.
#pragma once
#include <cstdint>
#include <string_view>

// Held keys, read through keyHeld once every turn.
constexpr int32_t keyUp = 72;      // walk forward
constexpr int32_t keyDown = 80;    // walk backward
constexpr int32_t keyLeft = 75;    // turn left
constexpr int32_t keyRight = 77;   // turn right
constexpr int32_t keySpace = 57;   // fire

// Key presses, the character code in the low byte of the key-down message.
constexpr int32_t keyEnter = 13;   // a new game once this one is over
constexpr int32_t keyEsc = 27;     // quit
constexpr int32_t keyC = 'c';      // wall collision on / off
constexpr int32_t keyG = 'g';      // god mode on / off
constexpr int32_t keyT = 't';      // wall detail 2, 4, 1

enum class KeyKind {
    held,    // held during each turn of its script line
    press,   // delivered once, at the start of the line's first turn
};

struct GameKey {
    std::string_view token;   // the word in a script
    int32_t code;             // set-1 scan code (held) or character code (press)
    KeyKind kind;
};

// In script order: a script line lists its held keys, then its presses.
constexpr GameKey gameKeys[] = {
    {"up", keyUp, KeyKind::held},      {"down", keyDown, KeyKind::held},
    {"left", keyLeft, KeyKind::held},  {"right", keyRight, KeyKind::held},
    {"fire", keySpace, KeyKind::held}, {"+enter", keyEnter, KeyKind::press},
    {"+esc", keyEsc, KeyKind::press},  {"+c", keyC, KeyKind::press},
    {"+g", keyG, KeyKind::press},      {"+t", keyT, KeyKind::press},
};

// The switch between full screen and a window (Alt+Enter): not a key the
// game's handlers see, but a word of the scripts all the same.
constexpr std::string_view modeSwitchToken = "+altenter";

// The key of a script word, or null.
constexpr const GameKey* findGameKey(std::string_view token)
{
    for (const GameKey& key : gameKeys)
        if (key.token == token)
            return &key;
    return nullptr;
}

// The key of a code of that kind, or null.
constexpr const GameKey* findGameKey(int32_t code, KeyKind kind)
{
    for (const GameKey& key : gameKeys)
        if (key.code == code && key.kind == kind)
            return &key;
    return nullptr;
}
