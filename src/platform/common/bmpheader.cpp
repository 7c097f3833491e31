// What the loader refuses in a BMP file's headers, read before it
// allocates anything for the file.
#include "platform/common/bmpheader.h"

#include <sys/types.h>

namespace {

// What the headers claim. OS/2 core headers are 12 bytes with 16-bit
// sizes and 3-byte colours; the others have 32-bit signed sizes, 4-byte
// colours and, from 36 bytes on, the colour count.
struct Claims {
    int64_t width = 0;
    int64_t height = 0;   // negative: rows top first
    int32_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t pixelOffset = 0;
    int64_t paletteEnd = 0;   // where the colours the header claims end
    int64_t colours = 0;      // colours claimed (0: as many as the bits hold)
};

bool readClaims(const BmpHead& head, Claims& claims)
{
    const uint8_t* bytes = head.bytes;
    if (head.got < 26 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    claims.pixelOffset = readBmp32(bytes + 10);
    const uint32_t infoSize = readBmp32(bytes + 14);
    int64_t colourSize = 4;
    if (infoSize == 12) {
        claims.width = readBmp16(bytes + 18);
        claims.height = readBmp16(bytes + 20);
        claims.bitsPerPixel = static_cast<int32_t>(readBmp16(bytes + 24));
        colourSize = 3;
    } else {
        if (infoSize < 16 || head.got < 14 + size_t{infoSize < 40 ? infoSize : 40})
            return false;
        claims.width = static_cast<int32_t>(readBmp32(bytes + 18));
        claims.height = static_cast<int32_t>(readBmp32(bytes + 22));
        claims.bitsPerPixel = static_cast<int32_t>(readBmp16(bytes + 28));
        claims.compression = infoSize >= 20 ? readBmp32(bytes + 30) : 0;
        claims.colours = infoSize >= 36 ? readBmp32(bytes + 46) : 0;
    }
    const int64_t colours =
        claims.colours != 0 || claims.bitsPerPixel > 8 ? claims.colours : int64_t{1} << claims.bitsPerPixel;
    claims.paletteEnd = 14 + int64_t{infoSize} + colours * colourSize;
    return true;
}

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

std::string sizeFault(int64_t width, int64_t height, int32_t bitsPerPixel)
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

bool pixelsFit(const Claims& claims, int64_t fileSize)
{
    const int64_t rowBytes = (claims.width * claims.bitsPerPixel + 31) / 32 * 4;
    return rowBytes * (claims.height < 0 ? -claims.height : claims.height) <= fileSize - claims.pixelOffset;
}

}   // namespace

size_t readBmpAt(std::FILE* file, int64_t offset, uint8_t* out, size_t count)
{
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return 0;
    return std::fread(out, 1, count, file);
}

BmpHead readBmpHead(std::FILE* file)
{
    BmpHead head;
    head.got = readBmpAt(file, 0, head.bytes, bmpHeadBytes);
    if (fseeko(file, 0, SEEK_END) == 0)
        head.fileSize = ftello(file);
    return head;
}

uint32_t readBmp16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t readBmp32(const uint8_t* p)
{
    return readBmp16(p) | readBmp16(p + 2) << 16;
}

// Sizes beyond reason, and uncompressed pixel data larger than the file,
// are refused before anything is allocated for them. A palette must end
// where the pixels begin: the decoder would take pixel bytes as colours.
std::string bmpHeaderFault(const BmpHead& head)
{
    Claims claims;
    if (!readClaims(head, claims))
        return "not a Windows BMP file";
    const std::string size = sizeFault(claims.width, claims.height, claims.bitsPerPixel);
    if (!size.empty())
        return size;
    // An 8-bit bitmap is stored plain or run-length coded by bytes; any
    // other coding would be read as plain pixels.
    if (claims.bitsPerPixel == 8 && claims.compression != bmpPlain && claims.compression != bmpRle8)
        return "8-bit bitmap with compression " + std::to_string(claims.compression) + " (" +
               compressionName(claims.compression) + "); only none (0) or RLE8 (1) is read";
    if (claims.bitsPerPixel <= 8 &&
        (claims.colours > int64_t{1} << claims.bitsPerPixel || claims.paletteEnd > claims.pixelOffset))
        return "palette does not fit the bitmap";
    const bool uncompressed = claims.compression == bmpPlain || claims.compression == bmpBitFields;
    if (uncompressed && !pixelsFit(claims, head.fileSize))
        return "bitmap data shorter than its size";
    return {};
}
