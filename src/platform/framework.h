// The game framework as the game sees it: drivers, start, handlers, display
// modes, the main loop, errors, held keys and the millisecond clock.
// Implemented twice (sdl/ for the game, headless/ for tests and replays);
// which one is linked decides the platform.
#pragma once
#include <cstdint>

struct DrawTarget;

// Which display drivers the kit may use (1 = yes). Field order is fixed.
struct DriverOptions {
    int32_t directDrivers = 1;   // the kit's own full-screen drivers (groups vga..vbeAf)
    int32_t directDraw = 1;      // DirectDraw drivers; here: an accelerated renderer
    int32_t vga = 1;             // standard VGA, 4 and 8 bits per pixel
    int32_t vgaModeX = 1;        // VGA Mode X
    int32_t vbe = 1;             // VESA VBE
    int32_t linear = 1;          // linear frame buffers, 8..32 bits per pixel
    int32_t vbeAf = 1;           // VBE/AF accelerated
    int32_t fullScreenDib = 1;   // full-screen DIB
    int32_t openGl = 0;          // OpenGL
    int32_t unused = 0;          // not read by the kit
    int32_t colourDepths = 15;   // bit set: 1 = 8, 2 = 15/16, 4 = 24, 8 = 32 bits
};

// An input event; the character code is the low byte of `message`.
struct InputEvent {
    uint32_t message = 0;
};

struct DisplayMode {
    int32_t id = -1;
};

// Called once, before startFramework.
void setDisplayDrivers(const DriverOptions& options);

// The platform's own words on the program's command line, read before
// start-up (each call sets both anew): "--window" makes the first
// full-screen mode a window, "--integer-scale" shows the frame at whole
// scales only. Other words are left alone; the game's option parsing
// ignores these two.
void readDisplayWords(int32_t wordCount, const char* const* words);

// Starts the framework with the window title. Returns a reference to the
// current frame (a mode switch replaces the frame, not the reference), or
// null on failure (then takeLastError tells why).
DrawTarget* const* startFramework(const char* title);

// Handler slots. Register before setDisplayMode: the window is built then.
void setDrawHandler(void (*handler)());
void setUpdateHandler(void (*handler)());
void setKeyDownHandler(void (*handler)(const InputEvent& event));   // no auto-repeats
void setMouseDownHandler(void (*handler)(const InputEvent& event));
void setModeSwitchHandler(void (*handler)(int32_t mode, int32_t flag));   // after full screen <-> window
void setSuspendHandler(int32_t (*handler)(int32_t state));   // 1 screen lost, 2 back; result 1 = wait
void setActivateHandler(void (*handler)(int32_t active));    // window mode only

// 1 and the mode when the kit has width x height at bitsPerPixel, else 0.
int32_t findDisplayMode(DisplayMode* mode, int32_t width, int32_t height, int32_t bitsPerPixel);
// windowed 0 = full screen; all drawing goes to a system-memory frame. 1 = set, 0 = failed.
int32_t setDisplayMode(DisplayMode mode, int32_t windowed, int32_t pages, int32_t systemMemory);

// Each turn: all pending events to their handlers, the update handler, then
// the draw handler unless suspended. Returns 0 after endLoop, with the
// display restored.
int32_t runLoop();
// The loop ends after the current turn.
void endLoop();

// The last error code (then cleared) and its text.
int32_t takeLastError();
const char* errorText(int32_t code);

// Leaves full screen, shows the box "Fatal Error!" with the text, writes the
// text to the error stream and ends the process with exit code 1.
[[noreturn]] void abortWithMessage(const char* text);

// Shows a warning box with the title and the text and waits until it is
// closed: for a program's own refusal before any game starts, when its
// error stream may reach no one (started from a file manager or a menu).
// Returns at once where no box can show: no display, SDL's dummy video
// driver, the headless platform; the page says such things itself.
void showMessageBox(const char* title, const char* text);

// Non-zero while the key with this PC set-1 scan code is held.
int32_t keyHeld(int32_t scanCode);

// The pace of the loop's turns against the pictures on the screen: one
// turn a picture (60 a second) unless a player of recordings sets another.
// With turnsPerPicture n > 1, showFrame shows only every n-th frame and
// returns at once for the others (a recording watched n times as fast);
// with picturesPerTurn m > 1, it shows each frame for m pictures (watched
// at 1/m of the speed). The headless platform has no pictures to pace.
void setTurnPace(int32_t turnsPerPicture, int32_t picturesPerTurn);

// Milliseconds since the program started.
int32_t millisecondClock();
