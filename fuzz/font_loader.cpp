// Fuzz target: the font loader takes any file and either loads a font that draws text or returns none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "memstream.h"
#include "platform/assets.h"
#include "platform/common/softkit.h"
#include "platform/frame.h"
#include "targets.h"

namespace {

// Every printable character and a few beyond, at the frame's corners and
// edges, where clipping matters.
void drawSamples()
{
    static char text[256];
    if (text[0] == '\0') {
        for (int32_t i = 0; i < 255; ++i)
            text[i] = static_cast<char>(i + 1);
    }
    const int32_t places[][2] = {{0, 0}, {-5, -5}, {630, 470}, {320, 240}, {-100000, 10}, {600, 479}};
    for (const auto& place : places)
        drawTextAt(place[0], place[1], text);
}

}   // namespace

int fuzzFont(const uint8_t* data, size_t size)
{
    static const bool frameMade = (createSoftFrame(640, 480), true);
    (void)frameMade;
    const std::string path = writeInputFile("Cour14.fnt", data, size);
    Font* font = loadFontFile(path.c_str());
    if (font != nullptr && selectFont(font) != 0)
        drawSamples();
    selectFont(nullptr);
    freeFont(font);
    return 0;
}
