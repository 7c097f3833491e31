// Windows BMP files into the kit's Bitmap record, the same on every
// platform. After the header checks the file is decoded as the desktop
// game has always read it (SDL 2's loader did that before): 1, 2 and 4
// bits widened to 8, 8 bits plain or run-length coded, and the deeper
// depths kept as their bytes in SDL's formats, with SDL's messages for
// what it refuses; rows top first in every case.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/common/bmpheader.h"
#include "platform/common/softkit.h"
#include "platform/datafile.h"

namespace {

constexpr int32_t bitmapCannotOpen = 10;   // error codes for takeLastError
constexpr int32_t bitmapUnreadable = 11;

// The info header's fields as the decoder reads them: the OS/2 core header
// (12 bytes) and the Windows ones from 40 bytes on; any other size leaves
// them 0. Bit-field masks follow a Windows header (but not OS/2's 64-byte one).
struct InfoHeader {
    uint32_t pixelOffset = 0;
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bitCount = 0;
    uint32_t compression = bmpPlain;
    uint32_t coloursUsed = 0;
    uint32_t masks[4] = {};   // red, green, blue, alpha
};

InfoHeader readInfoHeader(const BmpHead& head)
{
    const uint8_t* bytes = head.bytes;
    InfoHeader info;
    info.pixelOffset = readBmp32(bytes + 10);
    info.size = readBmp32(bytes + 14);
    if (info.size == 12) {
        info.width = static_cast<int32_t>(readBmp16(bytes + 18));
        info.height = static_cast<int32_t>(readBmp16(bytes + 20));
        info.bitCount = readBmp16(bytes + 24);
    } else if (info.size >= 40) {
        info.width = static_cast<int32_t>(readBmp32(bytes + 18));
        info.height = static_cast<int32_t>(readBmp32(bytes + 22));
        info.bitCount = readBmp16(bytes + 28);
        info.compression = readBmp32(bytes + 30);
        info.coloursUsed = readBmp32(bytes + 46);
        if (info.size != 64 && info.compression == bmpBitFields)
            for (int k = 0; k < (info.size >= 56 ? 4 : 3); ++k)
                info.masks[k] = readBmp32(bytes + 54 + 4 * k);
    }
    return info;
}

// A pixel format of the decoded rows.
struct Format {
    int32_t bitsPerPixel = 0;
    int32_t bytesPerPixel = 0;
    bool indexed = false;   // palette indices
};

struct MaskedFormat {
    uint32_t bitCount;
    uint32_t masks[4];   // red, green, blue, alpha
    Format format;
};

// The formats SDL's loader gave rows of a depth with these masks. A file
// without masks (red 0) has its depth's own format; at 24 bits only red
// tells the two byte orders apart.
constexpr MaskedFormat maskedFormats[] = {
    {8, {0, 0, 0, 0}, {8, 1, true}},
    {8, {0xe0, 0x1c, 0x03, 0}, {8, 1, false}},
    {12, {0, 0, 0, 0}, {12, 2, false}},
    {12, {0x0f00, 0x00f0, 0x000f, 0}, {12, 2, false}},
    {12, {0x000f, 0x00f0, 0x0f00, 0}, {12, 2, false}},
    {15, {0, 0, 0, 0}, {15, 2, false}},
    {16, {0, 0, 0, 0}, {16, 2, false}},
    {16, {0x7c00, 0x03e0, 0x001f, 0}, {15, 2, false}},
    {16, {0x001f, 0x03e0, 0x7c00, 0}, {15, 2, false}},
    {16, {0x0f00, 0x00f0, 0x000f, 0xf000}, {16, 2, false}},
    {16, {0xf000, 0x0f00, 0x00f0, 0x000f}, {16, 2, false}},
    {16, {0x000f, 0x00f0, 0x0f00, 0xf000}, {16, 2, false}},
    {16, {0x00f0, 0x0f00, 0xf000, 0x000f}, {16, 2, false}},
    {16, {0x7c00, 0x03e0, 0x001f, 0x8000}, {16, 2, false}},
    {16, {0xf800, 0x07c0, 0x003e, 0x0001}, {16, 2, false}},
    {16, {0x001f, 0x03e0, 0x7c00, 0x8000}, {16, 2, false}},
    {16, {0x003e, 0x07c0, 0xf800, 0x0001}, {16, 2, false}},
    {16, {0xf800, 0x07e0, 0x001f, 0}, {16, 2, false}},
    {16, {0x001f, 0x07e0, 0xf800, 0}, {16, 2, false}},
    {16, {0x003f, 0x07c0, 0xf800, 0}, {16, 2, false}},
    {24, {0, 0, 0, 0}, {24, 3, false}},
    {24, {0x00ff0000, 0, 0, 0}, {24, 3, false}},
    {24, {0x000000ff, 0, 0, 0}, {24, 3, false}},
    {32, {0, 0, 0, 0}, {32, 4, false}},
    {32, {0x00ff0000, 0x0000ff00, 0x000000ff, 0}, {32, 4, false}},
    {32, {0xff000000, 0x00ff0000, 0x0000ff00, 0}, {32, 4, false}},
    {32, {0x000000ff, 0x0000ff00, 0x00ff0000, 0}, {32, 4, false}},
    {32, {0x0000ff00, 0x00ff0000, 0xff000000, 0}, {32, 4, false}},
    {32, {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000}, {32, 4, false}},
    {32, {0xff000000, 0x00ff0000, 0x0000ff00, 0x000000ff}, {32, 4, false}},
    {32, {0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000}, {32, 4, false}},
    {32, {0x0000ff00, 0x00ff0000, 0xff000000, 0x000000ff}, {32, 4, false}},
    {32, {0x3ff00000, 0x000ffc00, 0x000003ff, 0xc0000000}, {32, 4, false}},
};

bool namesFormat(const MaskedFormat& known, uint32_t bitCount, const uint32_t (&masks)[4])
{
    if (masks[0] == 0)
        return known.bitCount == bitCount && known.masks[0] == 0;
    if (bitCount == 24)
        return known.bitCount == 24 && known.masks[0] == masks[0];
    // A 15-bit depth with masks takes the 16-bit formats'.
    return known.bitCount == (bitCount == 15 ? 16 : bitCount) &&
           std::memcmp(known.masks, masks, sizeof masks) == 0;
}

// The format of rows of `bitCount` bits with these masks; bitsPerPixel 0
// when there is none.
Format formatOf(uint32_t bitCount, const uint32_t (&masks)[4])
{
    for (const MaskedFormat& known : maskedFormats)
        if (namesFormat(known, bitCount, masks))
            return known.format;
    return {};
}

// The masks a plain file of this depth has without saying.
void defaultMasks(uint32_t bitCount, uint32_t (&masks)[4])
{
    if (bitCount == 15 || bitCount == 16) {
        masks[0] = 0x7c00, masks[1] = 0x03e0, masks[2] = 0x001f;
    } else if (bitCount == 24) {
        masks[0] = 0x00ff0000, masks[1] = 0x0000ff00, masks[2] = 0x000000ff;
    } else if (bitCount == 32) {
        masks[0] = 0x00ff0000, masks[1] = 0x0000ff00, masks[2] = 0x000000ff, masks[3] = 0xff000000;
    }
}

// The rows being decoded, top first, and their palette.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    Format format;
    int64_t pitch = 0;   // bytes per row, a multiple of 4
    std::vector<uint8_t> pixels;
    uint32_t colours = 0;            // palette entries in use
    uint8_t palette[256 * 3] = {};   // blue, green, red
};

// The palette of an indexed image: as many entries as the header says (all
// 256 when it says 0 or more than that), 3 bytes each in OS/2 files, else 4;
// what the file does not hold stays white.
void readPalette(std::FILE* file, const InfoHeader& info, Image& image)
{
    image.colours = info.coloursUsed == 0 || info.coloursUsed > 256 ? 256 : info.coloursUsed;
    const size_t entryBytes = info.size == 12 ? 3 : 4;
    uint8_t entries[256 * 4];
    std::memset(entries, 0xff, sizeof entries);
    readBmpAt(file, 14 + int64_t{info.size}, entries, image.colours * entryBytes);
    for (uint32_t k = 0; k < image.colours; ++k)
        std::memcpy(image.palette + k * 3, entries + k * entryBytes, 3);
}

const char* const readError = "Error reading from datastream";
const char* const colourError = "A BMP image contains a pixel with a color out of the palette";

// Rows of 1, 2 or 4 bits, each widened to a byte; every index must be in
// the palette.
std::string readNarrowRow(std::FILE* file, uint32_t bits, uint32_t colours, uint8_t* row, int32_t width)
{
    const int64_t bytes = (int64_t{width} * bits + 7) / 8;
    std::vector<uint8_t> packed(static_cast<size_t>(bytes));
    const size_t got = std::fread(packed.data(), 1, packed.size(), file);
    const uint32_t perByte = 8 / bits;
    for (int32_t x = 0; x < width; ++x) {
        if (static_cast<size_t>(x / perByte) >= got)
            return readError;
        const uint32_t shift = 8 - bits * (x % perByte + 1);
        row[x] = static_cast<uint8_t>((packed[x / perByte] >> shift) & ((1u << bits) - 1));
        if (row[x] >= colours)
            return colourError;
    }
    // The padding to 4 bytes may be missing at the end of the file.
    fseeko(file, static_cast<off_t>((4 - bytes % 4) % 4), SEEK_CUR);
    return {};
}

// Rows of whole bytes per pixel, as stored; 8-bit indices must be in the palette.
std::string readWholeRow(std::FILE* file, const Image& image, uint8_t* row)
{
    if (std::fread(row, 1, static_cast<size_t>(image.pitch), file) != static_cast<size_t>(image.pitch))
        return readError;
    if (image.format.indexed && image.colours < 256)
        for (int32_t x = 0; x < image.width; ++x)
            if (row[x] >= image.colours)
                return colourError;
    return {};
}

std::string readRows(std::FILE* file, const InfoHeader& info, bool topDown, Image& image)
{
    const uint32_t narrow = info.bitCount < 8 ? info.bitCount : 0;
    for (int32_t k = 0; k < image.height; ++k) {
        uint8_t* row = image.pixels.data() + (topDown ? k : image.height - 1 - k) * image.pitch;
        const std::string fault = narrow != 0 ? readNarrowRow(file, narrow, image.colours, row, image.width)
                                              : readWholeRow(file, image, row);
        if (!fault.empty())
            return fault;
    }
    return {};
}

// Run-length coded pixels, bottom row first, into the bytes of the rows:
// (count, value) runs, and after a zero the escapes 0 end of line, 1 end of
// bitmap, 2 move by (x, y), n that many literal pixels padded to 16 bits.
// Pixels past a row's end run on into the row above; what lands outside
// the image is dropped. The file must reach the end of bitmap.
std::string readRunLength(std::FILE* file, bool rle8, Image& image)
{
    const int64_t size = static_cast<int64_t>(image.pixels.size());
    int64_t row = size - image.pitch;
    int64_t x = 0;
    auto put = [&](int value) {
        const int64_t at = row + x++;
        if (at >= 0 && at < size)
            image.pixels[static_cast<size_t>(at)] = static_cast<uint8_t>(value);
    };
    for (;;) {
        const int count = std::fgetc(file);
        const int value = count == EOF ? EOF : std::fgetc(file);
        if (value == EOF)
            return readError;
        if (count != 0) {
            for (int i = 0; i < count; ++i)
                put(rle8 ? value : i % 2 == 0 ? value >> 4 : value & 15);
        } else if (value == 0) {
            x = 0;
            row -= image.pitch;
        } else if (value == 1) {
            return {};
        } else if (value == 2) {
            const int right = std::fgetc(file);
            const int up = right == EOF ? EOF : std::fgetc(file);
            if (up == EOF)
                return readError;
            x += right;
            row -= up * image.pitch;
        } else {
            const int bytes = rle8 ? value : (value + 1) / 2;
            for (int i = 0; i < value; i += rle8 ? 1 : 2) {
                const int byte = std::fgetc(file);
                if (byte == EOF)
                    return readError;
                put(rle8 ? byte : byte >> 4);
                if (!rle8 && i + 1 < value)
                    put(byte & 15);
            }
            if (bytes % 2 == 1 && std::fgetc(file) == EOF)
                return readError;
        }
    }
}

// A 32-bit plain file that says nothing of its alpha bytes leaves them all
// 0; they are taken to mean opaque then.
void makeOpaqueWithoutAlpha(Image& image)
{
    for (size_t at = 3; at < image.pixels.size(); at += 4)
        if (image.pixels[at] != 0)
            return;
    for (size_t at = 3; at < image.pixels.size(); at += 4)
        image.pixels[at] = 0xff;
}

// Decodes the file after its header checks; empty when it worked.
std::string decode(std::FILE* file, const BmpHead& head, Image& image)
{
    InfoHeader info = readInfoHeader(head);
    if (info.width <= 0 || info.height == 0)
        return "BMP file with bad dimensions (" + std::to_string(info.width) + "x" +
               std::to_string(info.height) + ")";
    const bool topDown = info.height < 0;
    image.width = info.width;
    image.height = topDown ? -info.height : info.height;
    const uint32_t bitCount =
        info.bitCount == 1 || info.bitCount == 2 || info.bitCount == 4 ? 8 : info.bitCount;
    if (bitCount == 0 || (bitCount >= 3 && bitCount <= 7))
        return std::to_string(bitCount) + "-bpp BMP images are not supported";
    if (info.compression == bmpPlain)
        defaultMasks(bitCount, info.masks);
    image.format = formatOf(bitCount, info.masks);
    if (image.format.bitsPerPixel == 0)
        return "Unknown pixel format";
    image.pitch = (int64_t{image.width} * image.format.bytesPerPixel + 3) / 4 * 4;
    image.pixels.assign(static_cast<size_t>(image.pitch * image.height), 0);
    image.colours = info.coloursUsed;
    if (image.format.indexed)
        readPalette(file, info, image);
    if (fseeko(file, static_cast<off_t>(info.pixelOffset), SEEK_SET) != 0)
        return "Error seeking in datastream";
    if (info.compression == bmpRle8 || info.compression == bmpRle4)
        return readRunLength(file, info.compression == bmpRle8, image);
    const std::string fault = readRows(file, info, topDown, image);
    if (fault.empty() && info.compression == bmpPlain && bitCount == 32)
        makeOpaqueWithoutAlpha(image);
    return fault;
}

Bitmap* fail(int32_t code, const std::string& text)
{
    setLastError(code, text);
    return nullptr;
}

Bitmap* toBitmap(Image& image, int32_t withPalette)
{
    auto* bitmap = new Bitmap;
    bitmap->width = image.width;
    bitmap->height = image.height;
    bitmap->bitsPerPixel = image.format.bitsPerPixel;
    bitmap->bytesPerLine = static_cast<int32_t>(image.pitch);
    bitmap->pixels = new uint8_t[image.pixels.size()];
    std::memcpy(bitmap->pixels, image.pixels.data(), image.pixels.size());
    if (image.format.indexed) {
        bitmap->hasPalette = 1;
        for (uint32_t k = 0; withPalette != 0 && k < image.colours; ++k)
            std::memcpy(bitmap->palette + k * 4, image.palette + k * 3, 3);
    }
    return bitmap;
}

}   // namespace

Bitmap* loadBitmapFile(const char* name, int32_t withPalette)
{
    std::string notRegular;
    std::FILE* file = name != nullptr ? openDataFile(name, "rb", &notRegular) : nullptr;
    if (file == nullptr)
        return fail(bitmapCannotOpen, notRegular.empty() ? "cannot open file" : notRegular);
    const BmpHead head = readBmpHead(file);
    std::string fault = bmpHeaderFault(head);
    if (!fault.empty()) {
        std::fclose(file);
        return fail(bitmapUnreadable, fault);
    }
    Image image;
    fault = decode(file, head, image);
    std::fclose(file);
    if (!fault.empty())
        return fail(bitmapUnreadable, "unreadable bitmap: " + fault);
    return toBitmap(image, withPalette);
}

void freeBitmap(Bitmap* bitmap)
{
    if (bitmap == nullptr)
        return;
    delete[] bitmap->pixels;
    delete bitmap;
}
