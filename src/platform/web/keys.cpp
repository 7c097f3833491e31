// The browser's keyboard and mouse as the game knows them: physical keys
// (KeyboardEvent.code) to PC set-1 scan codes, so every layout walks with
// the same keys; key presses with their character; focus and the
// full-screen change.
#include <emscripten/html5.h>

#include <cctype>
#include <cstring>

#include "platform/framework.h"
#include "platform/web/webinternal.h"

using namespace webplatform;

namespace {

struct ScanCodePair {
    const char* code;
    int32_t set1;
};

// The keys a PC keyboard reports in scan code set 1. The keypad digits
// share their codes with the arrows and the navigation block, as on a PC
// keyboard with Num Lock off, so either cluster walks.
constexpr ScanCodePair scanCodes[] = {
    {"Escape", 1},
    {"Digit1", 2},
    {"Digit2", 3},
    {"Digit3", 4},
    {"Digit4", 5},
    {"Digit5", 6},
    {"Digit6", 7},
    {"Digit7", 8},
    {"Digit8", 9},
    {"Digit9", 10},
    {"Digit0", 11},
    {"Minus", 12},
    {"Equal", 13},
    {"Backspace", 14},
    {"Tab", 15},
    {"KeyQ", 16},
    {"KeyW", 17},
    {"KeyE", 18},
    {"KeyR", 19},
    {"KeyT", 20},
    {"KeyY", 21},
    {"KeyU", 22},
    {"KeyI", 23},
    {"KeyO", 24},
    {"KeyP", 25},
    {"BracketLeft", 26},
    {"BracketRight", 27},
    {"Enter", 28},
    {"NumpadEnter", 28},
    {"ControlLeft", 29},
    {"ControlRight", 29},
    {"KeyA", 30},
    {"KeyS", 31},
    {"KeyD", 32},
    {"KeyF", 33},
    {"KeyG", 34},
    {"KeyH", 35},
    {"KeyJ", 36},
    {"KeyK", 37},
    {"KeyL", 38},
    {"Semicolon", 39},
    {"Quote", 40},
    {"Backquote", 41},
    {"ShiftLeft", 42},
    {"Backslash", 43},
    {"KeyZ", 44},
    {"KeyX", 45},
    {"KeyC", 46},
    {"KeyV", 47},
    {"KeyB", 48},
    {"KeyN", 49},
    {"KeyM", 50},
    {"Comma", 51},
    {"Period", 52},
    {"Slash", 53},
    {"ShiftRight", 54},
    {"NumpadMultiply", 55},
    {"AltLeft", 56},
    {"AltRight", 56},
    {"Space", 57},
    {"CapsLock", 58},
    {"F1", 59},
    {"F2", 60},
    {"F3", 61},
    {"F4", 62},
    {"F5", 63},
    {"F6", 64},
    {"F7", 65},
    {"F8", 66},
    {"F9", 67},
    {"F10", 68},
    {"NumLock", 69},
    {"ScrollLock", 70},
    {"Home", 71},
    {"Numpad7", 71},
    {"ArrowUp", 72},
    {"Numpad8", 72},
    {"PageUp", 73},
    {"Numpad9", 73},
    {"NumpadSubtract", 74},
    {"ArrowLeft", 75},
    {"Numpad4", 75},
    {"Numpad5", 76},
    {"ArrowRight", 77},
    {"Numpad6", 77},
    {"NumpadAdd", 78},
    {"End", 79},
    {"Numpad1", 79},
    {"ArrowDown", 80},
    {"Numpad2", 80},
    {"PageDown", 81},
    {"Numpad3", 81},
    {"Insert", 82},
    {"Numpad0", 82},
    {"Delete", 83},
    {"NumpadDecimal", 83},
    {"F11", 87},
    {"F12", 88},
};

struct CharacterPair {
    const char* code;
    int32_t character;
};

// Keys whose character is not their own symbol.
constexpr CharacterPair specialCharacters[] = {
    {"Enter", 13}, {"NumpadEnter", 13}, {"Escape", 27}, {"Backspace", 8}, {"Tab", 9},
};

// Keys the browser keeps for itself even while the game has the page:
// reload, full screen of the browser, the developer tools, and Tab, which
// moves the keyboard's focus to the page's buttons.
constexpr const char* browserKeys[] = {"F5", "F11", "F12", "Tab"};

// The keys of the pause, which the platform keeps for itself.
constexpr const char* pauseKeys[] = {"KeyP", "Pause"};

int32_t set1ScanCode(const char* code)
{
    for (const ScanCodePair& pair : scanCodes)
        if (std::strcmp(pair.code, code) == 0)
            return pair.set1;
    return 0;
}

bool oneAsciiCharacter(const char* key)
{
    return key[0] != '\0' && key[1] == '\0' && static_cast<unsigned char>(key[0]) < 128;
}

// Letters by their physical key: KeyC is c wherever the layout puts its c;
// upper case with Shift or Caps Lock, which the browser's key shows. Other
// characters as the layout types them.
int32_t characterCode(const EmscriptenKeyboardEvent& event)
{
    for (const CharacterPair& pair : specialCharacters)
        if (std::strcmp(pair.code, event.code) == 0)
            return pair.character;
    if (std::strncmp(event.code, "Key", 3) == 0 && event.code[3] >= 'A' && event.code[3] <= 'Z' &&
        event.code[4] == '\0') {
        const bool upper =
            oneAsciiCharacter(event.key) && std::isalpha(static_cast<unsigned char>(event.key[0]))
                ? std::isupper(static_cast<unsigned char>(event.key[0])) != 0
                : event.shiftKey != 0;
        return upper ? event.code[3] : event.code[3] - 'A' + 'a';
    }
    if (oneAsciiCharacter(event.key) && event.key[0] >= ' ')
        return event.key[0];
    return 0;
}

// The page keeps from the browser every key it hands to the game, except
// combinations with Ctrl or the system key and the browser's own keys.
bool keepFromBrowser(const EmscriptenKeyboardEvent& event)
{
    if (event.ctrlKey != 0 || event.metaKey != 0)
        return false;
    for (const char* key : browserKeys)
        if (std::strcmp(key, event.code) == 0)
            return false;
    return true;
}

bool isEnter(const EmscriptenKeyboardEvent& event)
{
    return std::strcmp(event.code, "Enter") == 0 || std::strcmp(event.code, "NumpadEnter") == 0;
}

bool isPause(const EmscriptenKeyboardEvent& event)
{
    if (event.ctrlKey != 0 || event.altKey != 0 || event.metaKey != 0)
        return false;
    for (const char* key : pauseKeys)
        if (std::strcmp(key, event.code) == 0)
            return true;
    return false;
}

// While paused only Esc and Alt+Enter reach the game, and they end the
// pause: the turn after it quits or switches, as at any other time.
bool endsPause(const EmscriptenKeyboardEvent& event)
{
    return std::strcmp(event.code, "Escape") == 0 || (isEnter(event) && event.altKey != 0);
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void*)
{
    if (isPause(*event)) {
        if (event->repeat == 0)
            setPaused(!paused());
        return EM_TRUE;
    }
    if (paused()) {
        if (!endsPause(*event) || event->repeat != 0)
            return keepFromBrowser(*event) ? EM_TRUE : EM_FALSE;
        setPaused(false);
    }
    if (isEnter(*event) && event->altKey != 0) {
        if (event->repeat == 0)
            requestModeSwitch();   // the Enter of Alt+Enter reaches no handler
        return EM_TRUE;
    }
    const int32_t scanCode = set1ScanCode(event->code);
    setHeld(scanCode, true);
    if (event->repeat == 0) {
        const int32_t character = characterCode(*event);
        queueKeyDown(static_cast<uint32_t>(character | scanCode << 8));
    }
    return keepFromBrowser(*event) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* event, void*)
{
    if (isPause(*event))
        return EM_TRUE;
    setHeld(set1ScanCode(event->code), false);
    return keepFromBrowser(*event) ? EM_TRUE : EM_FALSE;
}

// Keys held while the page loses the focus would never see their key-up.
EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*)
{
    releaseAllKeys();
    focusChanged(false);
    return EM_FALSE;
}

EM_BOOL onFocus(int, const EmscriptenFocusEvent*, void*)
{
    focusChanged(true);
    return EM_FALSE;
}

// A hidden tab pauses: nobody sees the robots, so they wait. It stays
// paused when it shows again, until the player resumes.
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*)
{
    if (event->hidden != 0) {
        releaseAllKeys();
        setPaused(true);
    }
    return EM_FALSE;
}

// Buttons numbered as SDL does: 1 left, 2 middle, 3 right.
EM_BOOL onMouseDown(int, const EmscriptenMouseEvent* event, void*)
{
    queueMouseDown(static_cast<uint32_t>(event->button + 1));
    return EM_FALSE;
}

EM_BOOL onFullScreenChange(int, const EmscriptenFullscreenChangeEvent* event, void*)
{
    queueModeSwitch(event->isFullscreen != 0);
    return EM_FALSE;
}

}   // namespace

namespace webplatform {

void listenToKeys()
{
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, EM_TRUE, onKeyDown);
    emscripten_set_keyup_callback(window, nullptr, EM_TRUE, onKeyUp);
    emscripten_set_blur_callback(window, nullptr, EM_FALSE, onBlur);
    emscripten_set_focus_callback(window, nullptr, EM_FALSE, onFocus);
    emscripten_set_mousedown_callback("#screen", nullptr, EM_FALSE, onMouseDown);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE,
                                             onFullScreenChange);
}

void stopListening()
{
    emscripten_html5_remove_all_event_listeners();
}

}   // namespace webplatform
