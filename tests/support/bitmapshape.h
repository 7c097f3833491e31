// The shape a loaded bitmap claims, for the tests of the BMP loader.
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/assets.h"

// Its size and depth, whether the file carried a palette, and rows long
// enough for a row's pixels.
inline testing::AssertionResult hasShape(const Bitmap* bitmap, int32_t width, int32_t height,
                                         int32_t bitsPerPixel, int32_t hasPalette)
{
    if (bitmap == nullptr)
        return testing::AssertionFailure() << "no bitmap was loaded";
    if (bitmap->width != width || bitmap->height != height)
        return testing::AssertionFailure() << "the bitmap is " << bitmap->width << "x" << bitmap->height;
    if (bitmap->bitsPerPixel != bitsPerPixel)
        return testing::AssertionFailure() << "the bitmap has " << bitmap->bitsPerPixel << " bits a pixel";
    if (bitmap->hasPalette != hasPalette)
        return testing::AssertionFailure() << "hasPalette is " << bitmap->hasPalette;
    if (bitmap->bytesPerLine < width * ((bitsPerPixel + 7) / 8))
        return testing::AssertionFailure() << "rows of " << bitmap->bytesPerLine << " bytes";
    return testing::AssertionSuccess();
}
