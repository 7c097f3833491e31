// The sharp fit: the frame filling the largest 4:3 rectangle of the
// output, scaled by nearest neighbour to the whole factor just above that
// rectangle and then smoothly (bilinearly) down to it, so that a texel's
// edge blurs by at most one output pixel and its inside stays crisp. The
// GPU does the two steps with a render target; drawing in software does
// them at once, through precomputed weights, while converting through the
// palette.
#pragma once
#include <cstdint>
#include <vector>

// Where the picture goes in the output.
struct PictureRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The largest 4:3 rectangle of an output of this size, centred: black bars
// only on the long side.
PictureRect fitPicture(int32_t outputWidth, int32_t outputHeight);

// The whole factor just above a picture of this size: the smallest one at
// which the frame covers it in both directions. At least 1.
int32_t sharpFactor(int32_t pictureWidth, int32_t pictureHeight);

// One output pixel along an axis: the frame pixel it shows and the weight
// (of 256) with which the next frame pixel is mixed in. Only pixels on a
// texel edge have a weight.
struct SharpTap {
    int32_t first = 0;
    int32_t weight = 0;
};

// The taps of outputSize pixels showing frameSize ones through the whole
// factor: each output pixel's centre sampled, with linear filtering, from
// the frame magnified by the factor.
std::vector<SharpTap> sharpTaps(int32_t frameSize, int32_t outputSize, int32_t factor);

// The sharp fit in software, for one picture size: the taps of both axes
// and two frame rows scaled across (each frame row is scaled once a frame).
struct SharpScaler {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<SharpTap> columns;
    std::vector<SharpTap> rows;
    // Across, a frame row becomes its pixels through the palette, each
    // followed by its mix with the next at the weight of the output pixel
    // on that edge (sources); each output pixel is then one of them.
    std::vector<int16_t> edgeWeights;    // of edge j, in the four channels' lanes
    std::vector<int32_t> columnSource;   // each output pixel's place in sources
    bool oneWeightAnEdge = true;         // else every pixel mixed on its own
    std::vector<uint32_t> rowColours;    // a frame row through the palette, padded
    std::vector<uint32_t> sources;
    std::vector<uint32_t> rowPixels[2];   // frame rows scaled across
    int32_t rowIndex[2] = {-1, -1};       // which frame row each holds
};

// Prepares the scaler for a frameWidth x frameHeight frame shown at
// width x height (at least 1x1); does nothing when it already is.
void prepareSharpScaler(SharpScaler& scaler, int32_t frameWidth, int32_t frameHeight, int32_t width,
                        int32_t height);

// Converts the frame through the colour table and scales it by the sharp
// fit into width x height 32-bit pixels at destination (pitch in bytes).
// Any 32-bit format with 8 bits a channel works: channels mix alike.
void convertSharp(SharpScaler& scaler, const uint8_t* source, int32_t sourcePitch, const uint32_t* table,
                  uint8_t* destination, int32_t destinationPitch);

// The two pixels mixed with the weight (of 256) of the second, channel by
// channel, rounded.
uint32_t mixPixels(uint32_t first, uint32_t second, int32_t weight);
