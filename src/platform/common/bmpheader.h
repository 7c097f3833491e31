// What both bitmap loaders check in a Windows BMP file's headers before
// they allocate anything for it: little-endian fields, sizes within reason
// and uncompressed pixels that the file really holds.
#pragma once
#include <cstdint>
#include <string>

constexpr int64_t largestBitmapSide = 16384;   // wider or taller bitmaps are refused
// And larger ones: a compressed file of a few bytes may claim any size, and
// would cost its full size in memory twice over.
constexpr int64_t largestBitmapArea = int64_t{4096} * 4096;

uint32_t readBmp16(const uint8_t* p);
uint32_t readBmp32(const uint8_t* p);

// Why a bitmap of this size and depth is refused (height negative for rows
// top first); empty when it is within reason.
std::string bmpSizeFault(int64_t width, int64_t height, int32_t bitsPerPixel);

// Whether uncompressed rows of this size, from `pixelOffset` on, fit in a
// file of `fileSize` bytes.
bool bmpPixelsFit(int64_t width, int64_t height, int32_t bitsPerPixel, int64_t pixelOffset, int64_t fileSize);
