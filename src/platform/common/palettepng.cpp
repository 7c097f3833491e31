// Palette PNGs of the frame through libpng.
#include "platform/common/palettepng.h"

#include <csetjmp>
#include <png.h>

#include "platform/frame.h"

namespace {

// Owns both libpng structs. It lives in writePalettePng's frame, above the setjmp in writeRows, so
// its destructor runs on each return, also after a libpng error.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~PngWriter()
    {
        // The info struct is missing when its creation failed after the first one succeeded;
        // libpng then gets null for it.
        if (png != nullptr)
            png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

// libpng reports errors by longjmp; this one runs between setjmp and the
// writes, with nothing in it that needs a destructor.
bool writeRows(PngWriter& out, std::FILE* file, const DrawTarget& target, const uint8_t* palette)
{
    // The first pass gives 0 and goes on; an error in a libpng call below comes back here with a
    // nonzero value.
    if (setjmp(png_jmpbuf(out.png)))
        return false;
    png_init_io(out.png, file);
    png_set_IHDR(out.png, out.info, shotWidth, shotHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    for (int32_t i = 0; i < 256; ++i)
        colours[i] = png_color{palette[i * 4 + 2], palette[i * 4 + 1], palette[i * 4 + 0]};
    png_set_PLTE(out.png, out.info, colours, 256);
    png_write_info(out.png, out.info);
    // Rows are bytesPerLine apart but libpng takes only shotWidth bytes of each, which crops a
    // larger frame.
    for (int32_t row = 0; row < shotHeight; ++row)
        png_write_row(out.png, target.pixels + static_cast<size_t>(row) * target.bytesPerLine);
    png_write_end(out.png, nullptr);
    return true;
}

}   // namespace

bool writePalettePng(std::FILE* file, const DrawTarget& target, const uint8_t* palette)
{
    if (file == nullptr || target.pixels == nullptr || target.width < shotWidth || target.height < shotHeight)
        return false;
    PngWriter out;
    out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (out.png != nullptr)
        out.info = png_create_info_struct(out.png);
    // The flush makes buffered bytes that cannot be written count as a failure here, since the
    // file stays open for the caller.
    return out.info != nullptr && writeRows(out, file, target, palette) && std::fflush(file) == 0;
}

bool writePalettePng(const std::string& path, const DrawTarget& target, const uint8_t* palette,
                     std::string* error)
{
    // Checked before fopen, because "wb" would already have emptied a file at that path.
    if (target.pixels == nullptr || target.width < shotWidth || target.height < shotHeight) {
        *error = path + ": no 640x480 frame to write";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = path + ": cannot create the file";
        return false;
    }
    const bool written = writePalettePng(file, target, palette);
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        *error = path + ": cannot write the PNG";
    return written && closed;
}
