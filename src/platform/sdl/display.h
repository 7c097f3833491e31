// The pure parts of showing the frame on SDL: the palette as 32-bit pixels,
// the 8-bit frame converted (and scaled by whole factors) through it, where
// the frame sits in the window at a whole scale, the overlay blended on, the
// window size, the software-rasteriser test and the pacing test. The sharp
// fit's scaling is in sharpfit.h.
#pragma once
#include <cstdint>

constexpr int32_t frameWidth = 640;
constexpr int32_t frameHeight = 480;

// The display palette (256 x blue, green, red, reserved) as opaque
// ARGB8888 pixels, the streaming texture's format.
void buildColourTable(const uint8_t* palette, uint32_t* table);

// Converts width x height palette indices into 32-bit pixels through the
// table. Both pitches are in bytes; rows may be padded on either side.
void convertFrame(const uint8_t* source, int32_t sourcePitch, int32_t width, int32_t height,
                  const uint32_t* table, uint8_t* destination, int32_t destinationPitch);

// The same for any 32-bit format with 8 bits a channel at these shifts;
// alphaMask (0 where the format has none) is set in every entry.
void buildColourTable(const uint8_t* palette, uint32_t* table, int32_t redShift, int32_t greenShift,
                      int32_t blueShift, uint32_t alphaMask);

// convertFrame that also scales: each frame pixel becomes a scale x scale
// block of the destination, rows of the block one destination pitch apart.
// Scaling while converting writes every output pixel once, which is what
// makes drawing in software as cheap as it can be.
void convertScaled(const uint8_t* source, int32_t sourcePitch, int32_t width, int32_t height,
                   const uint32_t* table, int32_t scale, uint8_t* destination, int32_t destinationPitch);

// Where the frame lands in an output of the given size: the largest integer
// scale that fits (at least 1), centred. An output smaller than the frame
// shows its middle: sourceLeft/sourceTop are then the first frame column and
// row shown, and width/height how many.
struct FramePlacement {
    int32_t scale = 1;
    int32_t left = 0;   // output pixel of the frame's first shown column
    int32_t top = 0;
    int32_t sourceLeft = 0;
    int32_t sourceTop = 0;
    int32_t width = 0;   // frame columns and rows shown
    int32_t height = 0;
};
FramePlacement placeFrame(int32_t outputWidth, int32_t outputHeight);

// Blends an overlay image (0xAARRGGBB, straight alpha) onto 32-bit pixels
// of the format with these channel shifts, each image pixel a scale x scale
// block, cut to clipWidth x clipHeight output pixels from destination.
void blendOverlay(const uint32_t* image, int32_t imageWidth, int32_t imageHeight, int32_t scale,
                  uint8_t* destination, int32_t destinationPitch, int32_t clipWidth, int32_t clipHeight,
                  int32_t redShift, int32_t greenShift, int32_t blueShift);

// Whether an OpenGL GL_RENDERER string names a rasteriser that runs on the
// processor (Mesa's llvmpipe, softpipe, swrast): scaling there costs more
// than drawing the scaled frame ourselves.
bool isSoftwareRasteriser(const char* glRenderer);

// The largest integer factor by which a 640x480 window fits into the given
// space, at least 1.
int32_t windowScale(int32_t spaceWidth, int32_t spaceHeight);
// The same for a window whose decorations (title bar, borders) take this
// much of the usable desktop besides its 640x480 multiple.
int32_t windowScale(int32_t spaceWidth, int32_t spaceHeight, int32_t borderWidth, int32_t borderHeight);

// The period of the 60 Hz display the game's speed is made for.
constexpr double retracePeriodMs = 1000.0 / 60.0;

// Whether presents that wait for vsync came this far apart (the median of
// several) because the display really runs at 60 Hz. A renderer that cannot
// vsync fakes it with whole-millisecond sleeps (16 ms, 62.5 Hz) and still
// reports vsync as on; a 75 or 144 Hz display is faster too.
bool isSixtyHertz(double medianIntervalMs);
