// The roles of the 256 display palette entries: the runs the wall texture
// paints with, and the entries the reset writes over the texture's palette
// for the robots' faces and the HUD. The reset, the frame and the texture
// generator all read this one table.
#pragma once
#include <cstdint>

// A run of palette entries.
struct PaletteRun {
    int32_t first;
    int32_t count;
    constexpr int32_t last() const { return first + count - 1; }
};

// The texture's runs: four brick ramps of 24 tones, mortar, burnt brick.
constexpr PaletteRun brickRamps = {0, 96};
constexpr PaletteRun mortarRamp = {188, 32};
constexpr PaletteRun clinkerRamp = {220, 32};

// The game's runs, written at every reset: grey k of the ramp (k = 0..87)
// is 78 + 3k/2 in all three channels.
constexpr PaletteRun greyRamp = {100, 88};
constexpr int32_t greyRampBase = 78;

// A robot's corner k is shaded faceShadeBase + faceShadeHalfSpan * (cos(45k
// degrees) + 1): from 101 to 186, inside the grey ramp.
constexpr double faceShadeBase = 101;
constexpr double faceShadeHalfSpan = 42.5;
static_assert(faceShadeBase >= greyRamp.first && faceShadeBase + 2 * faceShadeHalfSpan <= greyRamp.last());

// The HUD colours, written at every reset.
constexpr int32_t paletteWhite = 252;   // frame rate
constexpr int32_t paletteBlue = 253;    // the winning banner
constexpr int32_t paletteRed = 254;     // life, robots, the death banner, the crosshair
constexpr int32_t paletteBlack = 255;   // the clear colour
constexpr PaletteRun hudRun = {paletteWhite, 4};

// One entry the reset writes: (red, green, blue).
struct PaletteColour {
    int32_t index;
    uint8_t red, green, blue;
};
constexpr PaletteColour hudColours[] = {
    {paletteWhite, 255, 255, 255},
    {paletteBlue, 0, 0, 255},
    {paletteRed, 255, 0, 0},
    {paletteBlack, 0, 0, 0},
};

constexpr bool runsApart(PaletteRun a, PaletteRun b)
{
    return a.last() < b.first || b.last() < a.first;
}
// The texture keeps out of what the game writes, so its colours survive.
static_assert(runsApart(brickRamps, greyRamp) && runsApart(mortarRamp, greyRamp) &&
              runsApart(clinkerRamp, greyRamp) && runsApart(brickRamps, hudRun) &&
              runsApart(mortarRamp, hudRun) && runsApart(clinkerRamp, hudRun));
static_assert(hudRun.last() == 255);
