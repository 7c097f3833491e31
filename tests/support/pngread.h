// Reads a PNG back with libpng for the replay tests: header, palette and pixels.
#pragma once
#include <cstdint>
#include <cstdio>
#include <png.h>
#include <string>
#include <vector>

// Holds a decoded PNG; readPng opens the file and owns the libpng structs, while readPngRows does
// the reading that may fail. A caller must check ok first, since a failed read can leave the other
// fields partly filled.
struct PngImage {
    bool ok = false;
    uint32_t width = 0, height = 0;
    int colourType = -1, bitDepth = -1, interlace = -1;
    std::vector<png_color> palette;
    std::vector<uint8_t> pixels;   // one byte per pixel, row by row
};

inline bool readPngRows(png_structp png, png_infop info, PngImage* image)
{
    // libpng reports errors by jumping back here, which turns them into a false return. The
    // vectors belong to the caller's image, so the jump skips no destructor.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    image->width = png_get_image_width(png, info);
    image->height = png_get_image_height(png, info);
    image->colourType = png_get_color_type(png, info);
    image->bitDepth = png_get_bit_depth(png, info);
    image->interlace = png_get_interlace_type(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    // The colours belong to libpng's structs, so they are copied before readPng destroys those.
    if (png_get_PLTE(png, info, &colours, &count) != 0)
        image->palette.assign(colours, colours + count);
    const size_t rowBytes = png_get_rowbytes(png, info);
    image->pixels.resize(rowBytes * image->height);
    for (uint32_t row = 0; row < image->height; ++row)
        png_read_row(png, image->pixels.data() + row * rowBytes, nullptr);
    png_read_end(png, nullptr);
    return true;
}

inline PngImage readPng(const std::string& path)
{
    PngImage image;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return image;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    image.ok = readPngRows(png, info, &image);
    // Reached after success and failure alike.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return image;
}
