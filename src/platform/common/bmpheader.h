// A Windows BMP file's headers: the file read at an offset, the
// little-endian fields, and what the loader refuses in them before it
// allocates anything (sizes beyond reason, a palette running into the
// pixels, uncompressed pixels the file does not hold).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

constexpr int64_t largestBitmapSide = 16384;   // wider or taller bitmaps are refused
// And larger ones: a compressed file of a few bytes may claim any size, and
// would cost its full size in memory twice over.
constexpr int64_t largestBitmapArea = int64_t{4096} * 4096;

// The compressions a BMP names in its info header.
constexpr uint32_t bmpPlain = 0, bmpRle8 = 1, bmpRle4 = 2, bmpBitFields = 3;

// The start of the file: the file header, the info header and what may
// follow it (bit-field masks), zeros past the end of the file.
constexpr size_t bmpHeadBytes = 14 + 56;
struct BmpHead {
    uint8_t bytes[bmpHeadBytes] = {};
    size_t got = 0;         // how many of them the file holds
    int64_t fileSize = 0;   // the whole file's
};

// Up to `count` bytes from `offset` on; how many there were.
size_t readBmpAt(std::FILE* file, int64_t offset, uint8_t* out, size_t count);
BmpHead readBmpHead(std::FILE* file);

uint32_t readBmp16(const uint8_t* p);
uint32_t readBmp32(const uint8_t* p);

// Why the headers make the file unreadable: "not a Windows BMP file" when
// they are cut short or are none, else the fault they claim; empty when
// the file may be decoded.
std::string bmpHeaderFault(const BmpHead& head);
