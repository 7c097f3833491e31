// Kernels apart: the game's clear and the 8-bit to 32-bit conversion of the
// display, then the replay tool's timedemo of the walk.
#include <cstdio>
#include <unistd.h>

#include "gamerun.h"
#include "platform/frame.h"
#include "platform/sdl/display.h"
#include "sections.h"

namespace {

// Times two whole-frame operations by themselves and then quotes the replay tool's own speed
// figure. kernelSection enters the data folder and starts a new game, measureKernels collects the
// samples, and printKernels shows their spreads. The clear works on the game's live frame, while
// the conversion uses buffers made here.
constexpr int32_t frameWidth = 640;
constexpr int32_t frameHeight = 480;

struct Kernels {
    Spread clearNs, convertNs;
};

Kernels measureKernels(int32_t pairs)
{
    std::vector<uint8_t> frame(static_cast<size_t>(frameWidth) * frameHeight);
    uint32_t table[256];
    // Entry 2 is 0xff020406. At 255 the product carries into the top byte, but the OR still leaves
    // 0xff there.
    for (int32_t i = 0; i < 256; ++i)
        table[i] = 0xff000000u | (static_cast<uint32_t>(i) * 0x010203u);
    // 2624 bytes a row, 64 more than the pixels fill, so the conversion has to step by the pitch.
    const int32_t pitch = frameWidth * 4 + 64;
    std::vector<uint8_t> screen(static_cast<size_t>(pitch) * frameHeight);
    std::vector<double> clears, converts;
    // Seven pairs give 140 samples of each kind, taken in turn so that a drift in machine speed
    // touches both.
    for (int32_t i = 0; i < pairs * 20; ++i) {
        clears.push_back(timeNs([&] {
            clearFrame();
            keep(headless::frame().pixels[4567]);
        }));
        converts.push_back(timeNs([&] {
            convertFrame(frame.data(), frameWidth, frameWidth, frameHeight, table, screen.data(), pitch);
            keep(screen[4567]);
        }));
    }
    return {spreadOf(clears), spreadOf(converts)};
}

void printKernels(const Kernels& k)
{
    std::printf("\nKernels (medians)\n");
    std::printf("  %-58s %s\n", "clear alone (clearFrame: memset of the frame)", showUs(k.clearNs).c_str());
    std::printf("  %-58s %s\n", "8-bit -> 32-bit conversion of showFrame (256-entry table)",
                showUs(k.convertNs).c_str());
}

// The last line of the replay tool's timedemo: "N turns in T ms: F fps".
std::string timedemo(const Options& options)
{
    std::string text = outputOf("'" + options.replay + "' --data '" + options.data + "' --timedemo '" +
                                options.walk + "' 2>/dev/null");
    // Trailing line ends go first; otherwise rfind would stop at the final one and the last line
    // would come out empty.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    const size_t last = text.rfind('\n');
    return text.empty() ? "not run" : last == std::string::npos ? text : text.substr(last + 1);
}

}   // namespace

void kernelSection(const Options& options)
{
    // Other measurements, such as frameNsIn, change the directory and the world, so both are set
    // again here.
    if (chdir(options.data.c_str()) == 0)
        newGame(2);
    printKernels(measureKernels(options.pairs));
    std::printf("\nTimedemo of the walk: %s\n", timedemo(options).c_str());
}
