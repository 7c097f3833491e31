// Building a whole game from the data files, in the fifteen steps of a reset.
#include "world/reset.h"

#include <cstdio>
#include <string>

#include "platform/assets.h"
#include "platform/frame.h"
#include "platform/framework.h"
#include "records/palette.h"
#include "records/state.h"
#include "records/view.h"
#include "render/pools.h"
#include "world/bsp.h"
#include "world/robots.h"

namespace {

// Tears down the current game and builds a new one in the globals gameState and player. The steps
// run in a fixed order because later ones use what earlier ones stored: the pools are sized from
// the robot count, and the palette steps work on the palette inside the loaded texture. A font or
// texture that fails its checks goes to abortWithMessage.
constexpr const char* fontFileName = "Cour14.fnt";
constexpr const char* textureFileName = "wall.bmp";

constexpr double startX = 50.0;
constexpr double startY = 50.0;
constexpr int32_t startLife = 100;

// An entry takes four bytes, stored blue, green, red; the fourth keeps its old value. Index 10
// starts at byte 40.
void setPaletteEntry(uint8_t* palette, int32_t index, uint8_t red, uint8_t green, uint8_t blue)
{
    uint8_t* entry = palette + index * 4;
    entry[0] = blue;
    entry[1] = green;
    entry[2] = red;
}

void loadHudFont()
{
    gameState.hudFont = loadFontFile(fontFileName);
    if (gameState.hudFont == nullptr) {
        // The box has the game's own words; a FIFO or directory in the
        // font's place is named on the error stream as well.
        const std::string fault = errorText(takeLastError());
        if (fault.find("not a regular file") != std::string::npos)
            std::fprintf(stderr, "%s: %s\n", fontFileName, fault.c_str());
    }
    // The null test comes first, so selectFont is not called without a font. A font that loads but
    // cannot be selected ends with the same message.
    if (gameState.hudFont == nullptr || selectFont(gameState.hudFont) == 0)
        abortWithMessage("Unable to find font!");
}

// Pieces, spans and links for every frame of this world.
void buildPools()
{
    // Needs robotsLeft, so loadRobots must have run. The cast widens before the multiplication,
    // which keeps the product out of 32-bit arithmetic.
    buildFramePools(static_cast<int64_t>(drawLinksPerRobot) * gameState.robotsLeft);
}

void placePlayer()
{
    player.heading = 0;
    setViewFromHeading();
    player.x = startX;
    player.y = startY;
}

// The texture must be an 8-bit palettized bitmap at least 800 x 500: the
// wall columns read texels up to column 799 and row 499.
void loadWallTexture()
{
    // The checks form one chain: the first fault found is the one reported, and no field is read
    // through a null texture.
    Bitmap* texture = loadBitmapFile(textureFileName, 1);
    std::string fault;
    if (texture == nullptr)
        fault = errorText(takeLastError());
    else if (texture->bitsPerPixel != 8)
        fault = "has " + std::to_string(texture->bitsPerPixel) + " bits per pixel, needs 8";
    else if (texture->hasPalette == 0)
        fault = "has no palette";
    else if (texture->width < textureWidth || texture->height < textureHeight)
        fault = "is " + std::to_string(texture->width) + "x" + std::to_string(texture->height) +
                ", smaller than 800x500";
    // gameState.wallTexture is set only below this block, so a refused bitmap never gets there. A
    // bitmap one row short reads "wall.bmp: is 800x499, smaller than 800x500".
    if (!fault.empty()) {
        freeBitmap(texture);
        abortWithMessage((std::string(textureFileName) + ": " + fault).c_str());
    }
    gameState.wallTexture = texture;
}

void overwritePalette(uint8_t* palette)
{
    // Integer division makes the grey rise by 1 and 2 in turn: k = 0, 1, 2, 3 adds 0, 1, 3, 4 to
    // the base.
    for (int32_t k = 0; k < greyRamp.count; ++k) {
        const auto grey = static_cast<uint8_t>(greyRampBase + (3 * k) / 2);
        setPaletteEntry(palette, greyRamp.first + k, grey, grey, grey);
    }
    // Written after the ramp, so a HUD colour wins where both use the same index.
    for (const PaletteColour& colour : hudColours)
        setPaletteEntry(palette, colour.index, colour.red, colour.green, colour.blue);
}

}   // namespace

void releaseWorld()
{
    // Robots are freed through the owning chain, since destroyed ones have left robotList. That
    // list points at the same robots and is only cleared.
    freeRobots(gameState.robotStore);
    gameState.robotStore = nullptr;
    gameState.robotList = nullptr;
    freeBspTree(gameState.bspRoot);
    gameState.bspRoot = nullptr;
    releaseFramePools();
    freeBitmap(gameState.wallTexture);
    gameState.wallTexture = nullptr;
    freeFont(gameState.hudFont);
    gameState.hudFont = nullptr;
}

void resetWorld()
{
    // Must come before the loads: they overwrite the pointers in gameState, and the old objects
    // could then no longer be freed.
    releaseWorld();
    // The numbers of the steps stay in one column.
    // clang-format off
    loadHudFont();                                         // 1
    fillAngleTables();                                     // 2
    loadRobots();                                          // 3
    placePlayer();                                         // 4
    gameState.bspRoot = readBspFile();                     // 5
    gameState.wallCollision = 1;                           // 6
    gameState.fpsTime = millisecondClock();                // 7
    buildPools();                                          // 8
    const DrawTarget* target = currentDrawTarget();        // 9
    // Without a target both values become 0; 32 bits per pixel gives 4 bytes.
    gameState.screenPitch = target != nullptr ? target->bytesPerLine : 0;
    gameState.screenBytesPerPixel = target != nullptr ? target->bitsPerPixel / 8 : 0;
    player.life = startLife;                               // 10
    player.fireDelay = 0;
    gameState.godMode = 0;
    loadWallTexture();                                     // 11
    // Changes the texture's palette in place, so it has to precede step 14, which passes on that
    // same array.
    overwritePalette(gameState.wallTexture->palette);      // 12
    setClearColor(paletteBlack);                           // 13
    storePalette(gameState.wallTexture->palette, 256, 0);  // 14
    applyPalette(256, 0, 1);
    if (directAccessType(target) == 0)                     // 15
        abortWithMessage("This program requires a linear access surface");
    // clang-format on
}
