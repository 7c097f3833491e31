#include "platform/common/bmpheader.h"

uint32_t readBmp16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t readBmp32(const uint8_t* p)
{
    return readBmp16(p) | readBmp16(p + 2) << 16;
}

std::string bmpSizeFault(int64_t width, int64_t height, int32_t bitsPerPixel)
{
    if (height < 0)
        height = -height;
    if (width <= 0 || height <= 0 || width > largestBitmapSide || height > largestBitmapSide)
        return "bitmap size " + std::to_string(width) + "x" + std::to_string(height) + " out of range";
    if (width * height > largestBitmapArea)
        return "bitmap size " + std::to_string(width) + "x" + std::to_string(height) + " too large";
    if (bitsPerPixel <= 0 || bitsPerPixel > 32)
        return "unsupported bits per pixel";
    return {};
}

bool bmpPixelsFit(int64_t width, int64_t height, int32_t bitsPerPixel, int64_t pixelOffset, int64_t fileSize)
{
    const int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    return rowBytes * (height < 0 ? -height : height) <= fileSize - pixelOffset;
}
