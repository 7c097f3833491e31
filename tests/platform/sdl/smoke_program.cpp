// A small game on the SDL framework for the smoke test under Xvfb: draws a
// moving pattern each frame and prints a line per handler call it is asked
// about, so the test can follow what the framework did.
#include <cstdio>

#include "platform/frame.h"
#include "platform/framework.h"
#include "platform/sdl/sdlinternal.h"

namespace {

DrawTarget* const* drawTarget = nullptr;
int32_t frames = 0;
int32_t pacingStart = 0;

void say(const char* text, int32_t value)
{
    std::printf("%s %d\n", text, value);
    std::fflush(stdout);
}

void draw()
{
    DrawTarget& frame = **drawTarget;
    setClearColor(frames % 2 == 0 ? 1 : 2);
    clearFrame();
    lockFrame();
    for (int32_t y = 0; y < frame.height; ++y)
        frame.pixels[y * frame.bytesPerLine + (frames + y) % frame.width] = 3;
    unlockFrame();
    showFrame(1);
    // Report the pacing over two seconds of frames, once it has settled.
    ++frames;
    if (frames == 60)
        pacingStart = millisecondClock();
    if (frames == 180) {
        std::printf("pacing %s %.2f ms per frame\n", sdlPacingName(),
                    (millisecondClock() - pacingStart) / 120.0);
        std::fflush(stdout);
    }
}

void keyDown(const InputEvent& event)
{
    const int32_t code = static_cast<int32_t>(event.message & 0xff);
    say("key", code);
    if (code == 27)
        endLoop();
}

void modeSwitch(int32_t mode, int32_t)
{
    say("mode", mode);
}
int32_t suspend(int32_t state)
{
    say("suspend", state);
    return 1;
}
void activate(int32_t active)
{
    say("activate", active);
}
void mouseDown(const InputEvent&) {}
void update() {}

}   // namespace

int main(int argc, char** argv)
{
    setDisplayDrivers(DriverOptions{});
    drawTarget = startFramework("skeleton");
    if (drawTarget == nullptr)
        abortWithMessage(errorText(takeLastError()));
    setDrawHandler(draw);
    setUpdateHandler(update);
    setKeyDownHandler(keyDown);
    setMouseDownHandler(mouseDown);
    setModeSwitchHandler(modeSwitch);
    setSuspendHandler(suspend);
    setActivateHandler(activate);
    DisplayMode mode;
    if (findDisplayMode(&mode, 640, 480, 8) == 0)
        return 0;
    const int32_t windowed = argc > 1 && argv[1][0] == 'w' ? 1 : 0;
    if (setDisplayMode(mode, windowed, 2, 1) == 0)
        abortWithMessage(errorText(takeLastError()));
    const uint8_t palette[256 * 4] = {0, 0, 0, 0, 128, 0, 0, 0, 0, 0, 128, 0, 255, 255, 255, 0};
    storePalette(palette, 256, 0);
    applyPalette(256, 0, 1);
    say("started", windowed);
    const int32_t result = runLoop();
    say("ended", result);
    return result;
}
