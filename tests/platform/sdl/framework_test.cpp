// The SDL framework on SDL's dummy video driver: modes, the loop's order,
// key presses, Alt+Enter, suspend and the frame shown through the palette.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/sdl/sdlinternal.h"

namespace {

std::vector<std::string> calls;
DrawTarget* const* drawTarget = nullptr;

void recordDraw()
{
    calls.push_back("draw");
    showFrame(1);
}
void recordUpdate()
{
    calls.push_back("update");
}

void recordKey(const InputEvent& event)
{
    const uint32_t code = event.message & 0xff;
    calls.push_back("key " + std::to_string(code));
    if (code == 27)
        endLoop();
}

void recordModeSwitch(int32_t mode, int32_t flag)
{
    calls.push_back("mode " + std::to_string(mode) + "," + std::to_string(flag) +
                    (sdlFullScreen() ? " full" : " window"));
}

int32_t recordSuspend(int32_t state)
{
    calls.push_back("suspend " + std::to_string(state));
    return 1;
}

void recordActivate(int32_t active)
{
    calls.push_back("activate " + std::to_string(active));
}

// Events as the window system sends them, queued for the loop.
void pushKey(SDL_Scancode scancode, uint16_t mod = KMOD_NONE, uint8_t repeat = 0)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(sdlWindow());
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

void pushWindowEvent(SDL_WindowEventID id)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(sdlWindow());
    event.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&event);
}

void pushEvent(Uint32 type)
{
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
}

class SdlFramework : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        calls.clear();
        drawTarget = startFramework("skeleton");
        ASSERT_NE(drawTarget, nullptr) << errorText(takeLastError());
        setDrawHandler(recordDraw);
        setUpdateHandler(recordUpdate);
        setKeyDownHandler(recordKey);
        setModeSwitchHandler(recordModeSwitch);
        setSuspendHandler(recordSuspend);
        setActivateHandler(recordActivate);
    }

    // Sets the full-screen game mode (or a window).
    void setMode(int32_t windowed)
    {
        DisplayMode mode;
        ASSERT_EQ(findDisplayMode(&mode, 640, 480, 8), 1);
        ASSERT_EQ(setDisplayMode(mode, windowed, 2, 1), 1) << errorText(takeLastError());
        ASSERT_NE(*drawTarget, nullptr);
        EXPECT_EQ((*drawTarget)->width, 640);
        EXPECT_EQ((*drawTarget)->height, 480);
        EXPECT_EQ((*drawTarget)->bytesPerLine, 640);
    }
};

TEST_F(SdlFramework, OnlyTheGameModeExists)
{
    DisplayMode mode;
    EXPECT_EQ(findDisplayMode(&mode, 640, 480, 8), 1);
    EXPECT_EQ(findDisplayMode(&mode, 640, 480, 16), 0);
    EXPECT_EQ(findDisplayMode(&mode, 800, 600, 8), 0);
    takeLastError();
    EXPECT_EQ(setDisplayMode(DisplayMode{}, 0, 2, 1), 0);
    EXPECT_NE(takeLastError(), 0);
    EXPECT_EQ(takeLastError(), 0);   // taken, then cleared
}

// One run of the loop: the events pushed before it and the calls the
// game's handlers see, from the mode set (0 full screen, 1 a window) to Esc.
struct LoopRun {
    const char* what;
    int32_t windowed;
    void (*push)();
    std::vector<std::string> calls;
};

// The turn's mode switch comes before its presses, as in a replay.
const LoopRun loopRuns[] = {
    {"key presses without repeats; Alt+Enter switches to a window and reaches no handler",
     0,
     [] {
         pushKey(SDL_SCANCODE_C);
         pushKey(SDL_SCANCODE_C, KMOD_NONE, 1);   // auto-repeat: no handler
         pushKey(SDL_SCANCODE_T, KMOD_LSHIFT);
         pushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
         pushKey(SDL_SCANCODE_RETURN, KMOD_LALT, 1);
         pushKey(SDL_SCANCODE_KP_ENTER);
         pushKey(SDL_SCANCODE_ESCAPE);
     },
     {"mode 1,0 window", "key 99", "key 84", "key 13", "key 27", "update", "draw"}},
    {"Alt+Enter switches back to full screen",
     1,
     [] {
         pushKey(SDL_SCANCODE_KP_ENTER, KMOD_RALT);
         pushKey(SDL_SCANCODE_ESCAPE);
     },
     {"mode 0,0 full", "key 27", "update", "draw"}},
    {"losing the focus in full screen waits without drawing; keys meanwhile are dropped, a close request "
     "ignored",
     0,
     [] {
         pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
         pushKey(SDL_SCANCODE_G);
         pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
         pushKey(SDL_SCANCODE_ESCAPE);
         pushEvent(SDL_QUIT);
     },
     {"suspend 1", "suspend 2", "key 27", "update", "draw"}},
    {"a window's focus changes activate instead of suspending",
     1,
     [] {
         pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
         pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
         pushKey(SDL_SCANCODE_ESCAPE);
     },
     {"activate 0", "activate 1", "key 27", "update", "draw"}},
    {"Alt+Enter ends a pause with its switch",
     0,
     [] {
         pushKey(SDL_SCANCODE_P);
         pushKey(SDL_SCANCODE_T);
         pushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
         pushKey(SDL_SCANCODE_ESCAPE);
     },
     {"mode 1,0 window", "key 27", "update", "draw"}},
};

TEST_F(SdlFramework, EventsReachTheHandlersInTheLoopsOrder)
{
    for (const LoopRun& run : loopRuns) {
        calls.clear();
        setMode(run.windowed);
        EXPECT_EQ(sdlFullScreen(), run.windowed == 0) << run.what;
        if (run.windowed != 0) {
            int width = 0, height = 0;
            SDL_GetWindowSize(sdlWindow(), &width, &height);
            EXPECT_EQ(width % 640, 0) << run.what;   // a whole multiple of the frame
            EXPECT_EQ(width / 640, height / 480) << run.what;
        }
        run.push();
        EXPECT_EQ(runLoop(), 0) << run.what;
        EXPECT_EQ(calls, run.calls) << run.what;
        EXPECT_EQ(sdlWindow(), nullptr) << run.what;   // the display is restored after the loop
    }
}

void recordCursor()
{
    calls.push_back(SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE ? "cursor shown" : "cursor hidden");
    showFrame(1);
}

TEST_F(SdlFramework, CursorIsHiddenInFullScreenAndShownInAWindow)
{
    setMode(0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    setDrawHandler(recordCursor);
    pushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
    pushKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(runLoop(), 0);
    const std::vector<std::string> expected = {"mode 1,0 window", "key 27", "update", "cursor shown"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);   // given back with the display
    setMode(1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    calls.clear();
    pushKey(SDL_SCANCODE_RETURN, KMOD_LALT);
    pushKey(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(runLoop(), 0);
    const std::vector<std::string> back = {"mode 0,0 full", "key 27", "update", "cursor hidden"};
    EXPECT_EQ(calls, back);
}

// P pauses: no turn runs, however long, and the game's keys do not reach it
// (only Esc and Alt+Enter, which end the pause); Pause ends it too. While
// the loop waits, a timer's events are all that come: g, ignored, Pause,
// then Esc, which the first turn after the pause delivers and which ends
// it. Without the pause turns would have run all the while.
TEST_F(SdlFramework, PauseHoldsTheLoopAndOnlyEscOrAltEnterReachTheGame)
{
    setMode(0);
    pushKey(SDL_SCANCODE_P);
    const SDL_TimerID timer = SDL_AddTimer(
        200,
        [](Uint32, void*) -> Uint32 {
            pushKey(SDL_SCANCODE_G);
            pushKey(SDL_SCANCODE_PAUSE);
            pushKey(SDL_SCANCODE_P);        // paused again
            pushKey(SDL_SCANCODE_G);        // ignored
            pushKey(SDL_SCANCODE_ESCAPE);   // ends the pause and the game
            return 0;
        },
        nullptr);
    EXPECT_EQ(runLoop(), 0);
    SDL_RemoveTimer(timer);
    const std::vector<std::string> expected = {"key 27", "update", "draw"};
    EXPECT_EQ(calls, expected);
}

// The colour on screen at the frame's pixel (x, y), read back from what the
// display path drew: the window's surface (drawn in software, as on SDL's
// dummy driver) or the renderer's output; with --integer-scale, either
// centres the frame at an integer scale.
uint32_t shownPixel(int32_t x, int32_t y)
{
    if (SDL_Surface* surface = sdlWindowSurface()) {
        const int scale = std::max(1, std::min(surface->w / 640, surface->h / 480));
        const int left = (surface->w - 640 * scale) / 2;
        const int top = (surface->h - 480 * scale) / 2;
        uint32_t raw = 0;
        std::memcpy(&raw,
                    static_cast<const uint8_t*>(surface->pixels) + (top + y * scale) * surface->pitch +
                        (left + x * scale) * 4,
                    4);
        uint8_t red = 0, green = 0, blue = 0;
        SDL_GetRGB(raw, surface->format, &red, &green, &blue);
        return 0xff000000u | uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
    }
    SDL_Renderer* renderer = sdlRenderer();
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    const int scale = std::max(1, std::min(outputWidth / 640, outputHeight / 480));
    const int left = (outputWidth - 640 * scale) / 2;
    const int top = (outputHeight - 480 * scale) / 2;
    SDL_RenderSetLogicalSize(renderer, 0, 0);   // read in output pixels
    SDL_RenderSetViewport(renderer, nullptr);
    uint32_t pixel = 0;
    const SDL_Rect rect{left + x * scale, top + y * scale, 1, 1};
    SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    SDL_RenderSetLogicalSize(renderer, 640, 480);
    return pixel;
}

std::vector<uint32_t> shownPixels;

void drawPattern()
{
    calls.push_back("draw");
    uint8_t palette[256 * 4] = {};
    palette[7 * 4 + 0] = 30;   // blue
    palette[7 * 4 + 1] = 20;   // green
    palette[7 * 4 + 2] = 10;   // red
    palette[200 * 4 + 2] = 255;
    storePalette(palette, 256, 0);
    applyPalette(256, 0, 1);
    setClearColor(7);
    clearFrame();
    setDrawColor(200);
    beginPlot();
    plotPixel(639, 479);
    plotPixel(0, 0);
    endPlot();
    lockFrame();
    (*drawTarget)->pixels[1 * (*drawTarget)->bytesPerLine + 2] = 200;
    unlockFrame();
    showFrame(0);
    shownPixels = {shownPixel(0, 0), shownPixel(1, 0), shownPixel(2, 1), shownPixel(639, 479),
                   shownPixel(320, 240)};
    endLoop();
}

TEST_F(SdlFramework, FrameIsShownThroughThePaletteAfterATargetReset)
{
    const char* const words[] = {"--integer-scale"};
    readDisplayWords(1, words);
    setMode(0);
    setDrawHandler(drawPattern);
    pushEvent(SDL_RENDER_TARGETS_RESET);   // the texture is made anew
    // SDL's dummy driver has no GPU: the frame is drawn into the window.
    EXPECT_NE(sdlWindowSurface(), nullptr) << sdlDisplayPath();
    EXPECT_NE(std::string(sdlDisplayPath()).find("drawn into the window"), std::string::npos);
    EXPECT_EQ(runLoop(), 0);
    const std::vector<uint32_t> expected = {0xffff0000u, 0xff0a141eu, 0xffff0000u, 0xffff0000u, 0xff0a141eu};
    EXPECT_EQ(shownPixels, expected);
    readDisplayWords(0, nullptr);
}

// Without --integer-scale the frame fills the screen by the sharp fit: a
// frame of two halves shows two flat halves, with at most one column
// between them of the two mixed, on the dummy driver's 1024x768.
std::vector<uint32_t> shownRow;   // the middle row of the window, as 0xRRGGBB
int32_t shownHeight = 0;

void drawHalves()
{
    uint8_t palette[256 * 4] = {};
    palette[1 * 4 + 2] = 200;   // red
    palette[2 * 4 + 1] = 100;   // green
    storePalette(palette, 256, 0);
    applyPalette(256, 0, 1);
    lockFrame();
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            (*drawTarget)->pixels[y * (*drawTarget)->bytesPerLine + x] = x < 321 ? 1 : 2;
    unlockFrame();
    showFrame(0);
    SDL_Surface* surface = sdlWindowSurface();
    shownRow.clear();
    shownHeight = surface != nullptr ? surface->h : 0;
    for (int32_t x = 0; surface != nullptr && x < surface->w; ++x) {
        uint32_t raw = 0;
        std::memcpy(
            &raw, static_cast<const uint8_t*>(surface->pixels) + surface->h / 2 * surface->pitch + x * 4, 4);
        uint8_t r = 0, g = 0, b = 0;
        SDL_GetRGB(raw, surface->format, &r, &g, &b);
        shownRow.push_back(uint32_t{r} << 16 | uint32_t{g} << 8 | b);
    }
    endLoop();
}

TEST_F(SdlFramework, FrameFillsTheScreenByTheSharpFit)
{
    readDisplayWords(0, nullptr);
    setMode(0);
    setDrawHandler(drawHalves);
    EXPECT_EQ(runLoop(), 0);
    const auto width = static_cast<int32_t>(shownRow.size());
    ASSERT_EQ(width * 3, shownHeight * 4) << "a 4:3 dummy screen";
    int32_t red = 0, mixed = 0, green = 0;
    for (const uint32_t pixel : shownRow) {
        if (pixel == 0xc80000u) {
            EXPECT_EQ(mixed + green, 0) << "red after the edge";
            ++red;
        } else if (pixel == 0x006400u) {
            ++green;
        } else {
            EXPECT_EQ(green, 0) << "mixed after green";
            ++mixed;
        }
    }
    EXPECT_LE(mixed, 1);
    EXPECT_NEAR(red, width * 321 / 640, 1);
}

// Runs in a freshly started copy of the test program, so that no SDL state
// of earlier tests is inherited.
void forgetDisplays()
{
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}

TEST(SdlFrameworkDeathTest, NoDisplayMeansNoStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            forgetDisplays();
            if (startFramework("skeleton") == nullptr) {
                std::fprintf(stderr, "%s\n", errorText(takeLastError()));
                std::exit(3);
            }
            std::exit(0);
        },
        testing::ExitedWithCode(3), "No available video device");
}

TEST(SdlFrameworkDeathTest, FatalErrorWritesTheTextAndEndsWithCodeOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            forgetDisplays();
            abortWithMessage("Unable to find font!");
        },
        testing::ExitedWithCode(1), "Unable to find font!");
}

TEST_F(SdlFramework, ClockCountsMillisecondsFromTheStart)
{
    const int32_t before = millisecondClock();
    SDL_Delay(20);
    const int32_t after = millisecondClock();
    EXPECT_GE(before, 0);
    EXPECT_GE(after - before, 19);
}

}   // namespace
