// The shape of a picture of the game's frame read back from its PNG.
#pragma once
#include <gtest/gtest.h>

#include "support/pngread.h"

// 640x480 pixels, each an 8-bit index into a palette of 256 colours, not
// interlaced: what every screenshot and shot of a frame is written as.
inline testing::AssertionResult isFramePng(const PngImage& image)
{
    if (!image.ok)
        return testing::AssertionFailure() << "the PNG could not be read";
    if (image.width != 640 || image.height != 480)
        return testing::AssertionFailure() << "the picture is " << image.width << "x" << image.height;
    if (image.colourType != PNG_COLOR_TYPE_PALETTE || image.bitDepth != 8)
        return testing::AssertionFailure() << "colour type " << image.colourType << " at " << image.bitDepth
                                           << " bits, not 8-bit palette indices";
    if (image.interlace != PNG_INTERLACE_NONE)
        return testing::AssertionFailure() << "the picture is interlaced";
    if (image.palette.size() != 256)
        return testing::AssertionFailure() << "the palette has " << image.palette.size() << " colours";
    return testing::AssertionSuccess();
}
