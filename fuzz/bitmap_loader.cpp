// Fuzz target: the bitmap loader takes any file and either loads a consistent bitmap or returns none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "memstream.h"
#include "platform/assets.h"
#include "targets.h"

namespace {

// Every pixel the loader promises must be readable: touch the first and the
// last byte of every row.
void checkBitmap(const Bitmap& bitmap)
{
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.pixels == nullptr ||
        bitmap.bytesPerLine < bitmap.width * (bitmap.bitsPerPixel / 8))
        std::abort();
    volatile uint32_t sum = 0;
    const int32_t rowBytes = bitmap.width * bitmap.bitsPerPixel / 8;
    for (int32_t row = 0; row < bitmap.height; ++row) {
        const uint8_t* line =
            bitmap.pixels + static_cast<size_t>(row) * static_cast<size_t>(bitmap.bytesPerLine);
        sum = sum + line[0] + line[rowBytes > 0 ? rowBytes - 1 : 0];
    }
}

}   // namespace

int fuzzBitmap(const uint8_t* data, size_t size)
{
    const std::string path = writeInputFile("wall.bmp", data, size);
    Bitmap* bitmap = loadBitmapFile(path.c_str(), 1);
    if (bitmap != nullptr)
        checkBitmap(*bitmap);
    freeBitmap(bitmap);
    return 0;
}
