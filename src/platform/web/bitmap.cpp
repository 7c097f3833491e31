// Windows BMP files read into the kit's Bitmap record, for the browser,
// where SDL's loader is not at hand: palettized files of 1, 4 and 8 bits,
// plain or run-length coded, become 8-bit rows top first, as the desktop
// loader gives them; deeper files report their depth and carry no pixels
// (the game takes only 8-bit textures).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/common/bmpheader.h"
#include "platform/common/softkit.h"

namespace {

constexpr int32_t bitmapCannotOpen = 10;   // error codes for takeLastError
constexpr int32_t bitmapUnreadable = 11;
constexpr uint32_t plain = 0, rle8 = 1, rle4 = 2, bitFields = 3;

struct BmpHeader {
    int64_t width = 0;
    int64_t height = 0;   // negative: rows top first
    int32_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t pixelOffset = 0;
    int64_t paletteStart = 0;
    int64_t colourSize = 4;   // bytes per palette entry: 3 in OS/2 files
    int64_t colours = 0;      // entries in the palette
};

// OS/2 core headers are 12 bytes with 16-bit sizes and 3-byte colours; the
// others have 32-bit signed sizes, 4-byte colours and, from 36 bytes on,
// the colour count.
bool readHeader(const std::vector<uint8_t>& file, BmpHeader& header)
{
    if (file.size() < 26 || file[0] != 'B' || file[1] != 'M')
        return false;
    const uint8_t* bytes = file.data();
    header.pixelOffset = readBmp32(bytes + 10);
    const uint32_t infoSize = readBmp32(bytes + 14);
    header.paletteStart = 14 + int64_t{infoSize};
    int64_t claimed = 0;
    if (infoSize == 12) {
        header.width = readBmp16(bytes + 18);
        header.height = static_cast<int16_t>(readBmp16(bytes + 20));
        header.bitsPerPixel = static_cast<int32_t>(readBmp16(bytes + 24));
        header.colourSize = 3;
    } else {
        if (infoSize < 16 || file.size() < 14 + static_cast<size_t>(infoSize < 40 ? infoSize : 40))
            return false;
        header.width = static_cast<int32_t>(readBmp32(bytes + 18));
        header.height = static_cast<int32_t>(readBmp32(bytes + 22));
        header.bitsPerPixel = static_cast<int32_t>(readBmp16(bytes + 28));
        header.compression = infoSize >= 20 ? readBmp32(bytes + 30) : 0;
        claimed = infoSize >= 36 ? readBmp32(bytes + 46) : 0;
    }
    header.colours = claimed != 0 || header.bitsPerPixel > 8 ? claimed : int64_t{1} << header.bitsPerPixel;
    return true;
}

// Refuses sizes beyond reason, palettes that run into the pixels and
// uncompressed pixel data larger than the file.
std::string headerFault(const BmpHeader& header, int64_t fileSize)
{
    const std::string sizeFault = bmpSizeFault(header.width, header.height, header.bitsPerPixel);
    if (!sizeFault.empty())
        return sizeFault;
    if (header.bitsPerPixel <= 8) {
        const int64_t paletteEnd = header.paletteStart + header.colours * header.colourSize;
        if (header.colours > int64_t{1} << header.bitsPerPixel || paletteEnd > header.pixelOffset)
            return "palette does not fit the bitmap";
        const bool knownCoding = header.compression == plain ||
                                 (header.compression == rle8 && header.bitsPerPixel == 8) ||
                                 (header.compression == rle4 && header.bitsPerPixel == 4);
        if (!knownCoding)
            return "unsupported compression";
    }
    if (header.pixelOffset > fileSize)
        return "bitmap data shorter than its size";
    const bool uncompressed = header.compression == plain || header.compression == bitFields;
    if (uncompressed &&
        !bmpPixelsFit(header.width, header.height, header.bitsPerPixel, header.pixelOffset, fileSize))
        return "bitmap data shorter than its size";
    return {};
}

Bitmap* fail(int32_t code, const std::string& text)
{
    setLastError(code, text);
    return nullptr;
}

// Row y of the file (in file order) is image row `rowOf(y)`: files keep
// the bottom row first unless their height is negative.
int64_t imageRow(const BmpHeader& header, int64_t fileRow, int64_t height)
{
    return header.height < 0 ? fileRow : height - 1 - fileRow;
}

void unpackPlain(const std::vector<uint8_t>& file, const BmpHeader& header, Bitmap& bitmap)
{
    const int64_t height = bitmap.height;
    const int64_t rowBytes = (header.width * header.bitsPerPixel + 31) / 32 * 4;
    const int32_t bits = header.bitsPerPixel;
    for (int64_t fileRow = 0; fileRow < height; ++fileRow) {
        const uint8_t* in = file.data() + header.pixelOffset + fileRow * rowBytes;
        uint8_t* out = bitmap.pixels + imageRow(header, fileRow, height) * bitmap.bytesPerLine;
        for (int64_t x = 0; x < header.width; ++x) {
            const int64_t bit = x * bits;
            const uint32_t byte = in[bit / 8];
            out[x] = static_cast<uint8_t>((byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
        }
    }
}

// Run-length coded rows, bottom row first: (count, index) runs, and after
// a zero the escapes 0 end of line, 1 end of bitmap, 2 move, n literal.
void unpackRunLength(const std::vector<uint8_t>& file, const BmpHeader& header, Bitmap& bitmap)
{
    const bool four = header.compression == rle4;
    const int64_t width = bitmap.width, height = bitmap.height;
    int64_t x = 0, y = 0;
    size_t at = header.pixelOffset;
    auto put = [&](uint8_t index) {
        if (x < width && y < height)
            bitmap.pixels[(height - 1 - y) * bitmap.bytesPerLine + x] = index;
        ++x;
    };
    while (at + 1 < file.size() && y < height) {
        const uint8_t count = file[at], value = file[at + 1];
        at += 2;
        if (count != 0) {
            for (int32_t i = 0; i < count; ++i)
                put(four ? static_cast<uint8_t>(i % 2 == 0 ? value >> 4 : value & 15) : value);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (at + 1 >= file.size())
                break;
            x += file[at];
            y += file[at + 1];
            at += 2;
        } else {
            const size_t bytes = four ? (value + 1u) / 2 : value;
            for (int32_t i = 0; i < value && at + (four ? i / 2 : i) < file.size(); ++i) {
                const uint8_t byte = file[at + (four ? i / 2 : i)];
                put(four ? static_cast<uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 15) : byte);
            }
            at += (bytes + 1) / 2 * 2;   // literal runs end on a 16-bit boundary
        }
    }
}

void copyPalette(const std::vector<uint8_t>& file, const BmpHeader& header, Bitmap& bitmap)
{
    bitmap.hasPalette = 1;
    const int64_t count = header.colours < 256 ? header.colours : 256;
    for (int64_t k = 0; k < count; ++k) {
        const uint8_t* colour = file.data() + header.paletteStart + k * header.colourSize;
        std::memcpy(bitmap.palette + k * 4, colour, 3);   // blue, green, red
    }
}

bool readWholeFile(const char* name, std::vector<uint8_t>* bytes)
{
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
        return false;
    uint8_t block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        bytes->insert(bytes->end(), block, block + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

}   // namespace

Bitmap* loadBitmapFile(const char* name, int32_t withPalette)
{
    std::vector<uint8_t> file;
    if (name == nullptr || !readWholeFile(name, &file))
        return fail(bitmapCannotOpen, "cannot open file");
    BmpHeader header;
    if (!readHeader(file, header))
        return fail(bitmapUnreadable, "not a Windows BMP file");
    const std::string fault = headerFault(header, static_cast<int64_t>(file.size()));
    if (!fault.empty())
        return fail(bitmapUnreadable, fault);
    auto* bitmap = new Bitmap;
    bitmap->width = static_cast<int32_t>(header.width);
    bitmap->height = static_cast<int32_t>(header.height < 0 ? -header.height : header.height);
    const bool palettized = header.bitsPerPixel <= 8;
    bitmap->bitsPerPixel = palettized ? 8 : header.bitsPerPixel;
    const int64_t pixelBytes = (header.width * bitmap->bitsPerPixel + 7) / 8;
    bitmap->bytesPerLine = static_cast<int32_t>((pixelBytes + 3) / 4 * 4);
    bitmap->pixels = new uint8_t[static_cast<size_t>(bitmap->bytesPerLine) * bitmap->height]();
    if (!palettized)
        return bitmap;
    if (header.compression == plain)
        unpackPlain(file, header, *bitmap);
    else
        unpackRunLength(file, header, *bitmap);
    if (withPalette != 0)
        copyPalette(file, header, *bitmap);
    else
        bitmap->hasPalette = 1;
    return bitmap;
}

void freeBitmap(Bitmap* bitmap)
{
    if (bitmap == nullptr)
        return;
    delete[] bitmap->pixels;
    delete bitmap;
}
