// Trace lines, frame hashes and palette PNGs of a replay.
#include "output.h"

#include <cmath>
#include <csetjmp>
#include <png.h>

#include "platform/frame.h"
#include "records/screen.h"

namespace {

// Reduces a frame of one-byte palette indices to a 64-bit hash, formats a turn's record as a line
// of JSON, and writes a frame with its palette as a PNG. The hash and the PNG both walk
// screenWidth by screenHeight pixels, stepping rows by bytesPerLine. For the PNG, the caller's
// function checks the frame and acquires the resources, a helper makes the libpng calls that may
// jump, and a small owner object cleans up on every return.
constexpr uint64_t fnvOffsetBasis = 0xcbf29ce484222325ull;
constexpr uint64_t fnvPrime = 0x100000001b3ull;

// %.17g gives back the exact double; JSON has no infinities or NaN, so
// those (which a sound game never produces) become null.
std::string jsonNumber(double value)
{
    if (!std::isfinite(value))
        return "null";
    // The longest results, such as -2.2250738585072014e-308, take 24 characters and the
    // terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

struct PngFile {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~PngFile()
    {
        if (png != nullptr)
            png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        if (file != nullptr)
            std::fclose(file);
    }
};

// libpng reports errors by longjmp; this one runs between setjmp and the
// writes, with nothing in it that needs a destructor.
bool writeRows(PngFile& out, const DrawTarget& target, const uint8_t* palette)
{
    // A libpng error in the calls below lands here with a nonzero value, so this must come before
    // them. The PngFile belongs to the caller, whose return then releases it.
    if (setjmp(png_jmpbuf(out.png)))
        return false;
    png_init_io(out.png, out.file);
    png_set_IHDR(out.png, out.info, screenWidth, screenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    // Palette entries are four bytes, blue first: entry 3 starts at byte 12, with its red at 14.
    // The fourth byte is not used.
    for (int32_t i = 0; i < 256; ++i)
        colours[i] = png_color{palette[i * 4 + 2], palette[i * 4 + 1], palette[i * 4 + 0]};
    png_set_PLTE(out.png, out.info, colours, 256);
    png_write_info(out.png, out.info);
    for (int32_t row = 0; row < screenHeight; ++row)
        png_write_row(out.png, target.pixels + static_cast<size_t>(row) * target.bytesPerLine);
    png_write_end(out.png, nullptr);
    return true;
}

}  // namespace

uint64_t hashFrame(const DrawTarget& target)
{
    uint64_t hash = fnvOffsetBasis;
    for (int32_t row = 0; row < screenHeight; ++row) {
        const uint8_t* pixel = target.pixels + static_cast<size_t>(row) * target.bytesPerLine;
        for (int32_t column = 0; column < screenWidth; ++column) {
            // XOR before multiply is the FNV-1a order; swapping the two changes every hash.
            hash ^= pixel[column];
            hash *= fnvPrime;
        }
    }
    return hash;
}

std::string formatTraceLine(const TraceRecord& r)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"turn\":%d,\"x\":%s,\"y\":%s,\"heading\":%d,\"life\":%d,\"robotsLeft\":%d,"
                  "\"robotsTotal\":%d,\"detail\":%d,\"wallCollision\":%d,\"godMode\":%d,\"fps\":%d,"
                  "\"frame\":\"%016llx\"}\n",
                  r.turn, jsonNumber(r.x).c_str(), jsonNumber(r.y).c_str(), r.heading, r.life, r.robotsLeft,
                  r.robotsTotal, r.detail, r.wallCollision, r.godMode, r.fps,
                  static_cast<unsigned long long>(r.frame));
    return text;
}

bool writePalettePng(const std::string& path, const DrawTarget& target, const uint8_t* palette,
                     std::string* error)
{
    if (target.pixels == nullptr || target.width < screenWidth || target.height < screenHeight) {
        *error = path + ": no 640x480 frame to write";
        return false;
    }
    PngFile out;
    out.file = std::fopen(path.c_str(), "wb");
    if (out.file == nullptr) {
        *error = path + ": cannot create the file";
        return false;
    }
    out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (out.png != nullptr)
        out.info = png_create_info_struct(out.png);
    // A null info covers both failed creations, since it is only created once png exists.
    if (out.info == nullptr || !writeRows(out, target, palette)) {
        *error = path + ": cannot write the PNG";
        return false;
    }
    // Buffered bytes may reach the disk only at the close, so its result decides success. Clearing
    // the pointer afterwards keeps the destructor from closing the file twice.
    const bool closed = std::fclose(out.file) == 0;
    out.file = nullptr;
    if (!closed)
        *error = path + ": cannot write the PNG";
    return closed;
}
