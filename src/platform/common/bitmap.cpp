// Windows BMP files read through SDL's loader into the kit's Bitmap record.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/assets.h"
#include "platform/common/bmpheader.h"
#include "platform/common/softkit.h"
#include "platform/datafile.h"

namespace {

constexpr int32_t bitmapCannotOpen = 10;   // error codes for takeLastError
constexpr int32_t bitmapUnreadable = 11;

constexpr uint32_t compressionNone = 0;
constexpr uint32_t compressionRle8 = 1;

const char* compressionName(uint32_t compression)
{
    switch (compression) {
    case 2:
        return "RLE4";
    case 3:
        return "bit fields";
    case 4:
        return "JPEG";
    case 5:
        return "PNG";
    case 6:
        return "alpha bit fields";
    default:
        return "unknown";
    }
}

// What the file's headers claim, read before SDL allocates anything for it.
struct BmpHeader {
    int64_t width = 0;
    int64_t height = 0;
    int32_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t pixelOffset = 0;
    int64_t paletteEnd = 0;   // where the colours the header claims end
    int64_t colours = 0;      // colours claimed (0: as many as the bits hold)
};

// The file header and what we need of the info header. OS/2 core headers
// are 12 bytes with 16-bit sizes and 3-byte colours; the others have 32-bit
// signed sizes, 4-byte colours and, from 36 bytes on, the colour count.
bool readHeader(SDL_RWops* file, BmpHeader& header)
{
    uint8_t bytes[54] = {};
    if (SDL_RWread(file, bytes, 1, 26) != 26 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    header.pixelOffset = readBmp32(bytes + 10);
    const uint32_t infoSize = readBmp32(bytes + 14);
    int64_t colourSize = 4;
    if (infoSize == 12) {
        header.width = readBmp16(bytes + 18);
        header.height = readBmp16(bytes + 20);
        header.bitsPerPixel = static_cast<int32_t>(readBmp16(bytes + 24));
        colourSize = 3;
    } else {
        const size_t rest = (infoSize < 40 ? infoSize : 40) - 12;
        if (infoSize < 16 || SDL_RWread(file, bytes + 26, 1, rest) != rest)
            return false;
        header.width = static_cast<int32_t>(readBmp32(bytes + 18));
        header.height = static_cast<int32_t>(readBmp32(bytes + 22));
        header.bitsPerPixel = static_cast<int32_t>(readBmp16(bytes + 28));
        header.compression = infoSize >= 20 ? readBmp32(bytes + 30) : 0;
        header.colours = infoSize >= 36 ? readBmp32(bytes + 46) : 0;
    }
    const int64_t colours =
        header.colours != 0 || header.bitsPerPixel > 8 ? header.colours : int64_t{1} << header.bitsPerPixel;
    header.paletteEnd = 14 + int64_t{infoSize} + colours * colourSize;
    return true;
}

// Refuses sizes beyond reason, and uncompressed pixel data larger than the
// file, before the loader allocates a surface for them. A palette must end
// where the pixels begin: the loader would take pixel bytes as colours.
std::string headerFault(const BmpHeader& header, int64_t fileSize)
{
    const std::string sizeFault = bmpSizeFault(header.width, header.height, header.bitsPerPixel);
    if (!sizeFault.empty())
        return sizeFault;
    // An 8-bit bitmap is stored plain or run-length coded by bytes; SDL's
    // loader would read any other coding as plain pixels.
    if (header.bitsPerPixel == 8 && header.compression != compressionNone &&
        header.compression != compressionRle8)
        return "8-bit bitmap with compression " + std::to_string(header.compression) + " (" +
               compressionName(header.compression) + "); only none (0) or RLE8 (1) is read";
    if (header.bitsPerPixel <= 8 &&
        (header.colours > int64_t{1} << header.bitsPerPixel || header.paletteEnd > header.pixelOffset))
        return "palette does not fit the bitmap";
    const bool uncompressed = header.compression == 0 || header.compression == 3;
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

// Copies the loaded surface: rows top first as SDL keeps them, and the
// palette as blue, green, red, reserved.
Bitmap* copySurface(SDL_Surface* surface, int32_t withPalette)
{
    auto* bitmap = new Bitmap;
    bitmap->width = surface->w;
    bitmap->height = surface->h;
    bitmap->bitsPerPixel = surface->format->BitsPerPixel;
    bitmap->bytesPerLine = surface->pitch;
    const size_t size = static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h);
    bitmap->pixels = new uint8_t[size];
    SDL_LockSurface(surface);
    std::memcpy(bitmap->pixels, surface->pixels, size);
    SDL_UnlockSurface(surface);
    const SDL_Palette* palette = surface->format->palette;
    if (palette != nullptr) {
        bitmap->hasPalette = 1;
        const int32_t count = palette->ncolors < 256 ? palette->ncolors : 256;
        for (int32_t k = 0; withPalette != 0 && k < count; ++k) {
            uint8_t* entry = bitmap->palette + k * 4;
            entry[0] = palette->colors[k].b;
            entry[1] = palette->colors[k].g;
            entry[2] = palette->colors[k].r;
        }
    }
    return bitmap;
}

}   // namespace

Bitmap* loadBitmapFile(const char* name, int32_t withPalette)
{
    std::string notRegular;
    std::FILE* stream = openDataFile(name, "rb", &notRegular);
    if (stream == nullptr)
        return fail(bitmapCannotOpen, notRegular.empty() ? "cannot open file" : notRegular);
    SDL_RWops* file = SDL_RWFromFP(stream, SDL_TRUE);
    if (file == nullptr) {
        std::fclose(stream);
        return fail(bitmapCannotOpen, "cannot open file");
    }
    BmpHeader header;
    if (!readHeader(file, header)) {
        SDL_RWclose(file);
        return fail(bitmapUnreadable, "not a Windows BMP file");
    }
    const std::string fault = headerFault(header, SDL_RWsize(file));
    if (!fault.empty() || SDL_RWseek(file, 0, RW_SEEK_SET) != 0) {
        SDL_RWclose(file);
        return fail(bitmapUnreadable, fault.empty() ? "cannot read file" : fault);
    }
    SDL_Surface* surface = SDL_LoadBMP_RW(file, 1);
    if (surface == nullptr)
        return fail(bitmapUnreadable, std::string("unreadable bitmap: ") + SDL_GetError());
    Bitmap* bitmap = copySurface(surface, withPalette);
    SDL_FreeSurface(surface);
    return bitmap;
}

void freeBitmap(Bitmap* bitmap)
{
    if (bitmap == nullptr)
        return;
    delete[] bitmap->pixels;
    delete bitmap;
}
