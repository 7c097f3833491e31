// skeleton-icongen: writes the program's icon as a PNG of the given size.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <png.h>

#include "help_version.h"
#include "platform/icon/icon.h"
#include "toolfiles.h"

namespace {

constexpr int32_t largestSize = 1024;

const char* const usage = "usage: skeleton-icongen SIZE OUT.png\n";

const char* const help = "\n"
                         "Paints the icon of skeleton (a robot down a brick corridor, under the\n"
                         "crosshair) at SIZE x SIZE pixels, 1 to 1024, and writes it to OUT.png as\n"
                         "8-bit RGBA. The build makes the desktop's hicolor sizes with it.\n"
                         "\n"
                         "  --help     show this text\n"
                         "  --version  show the version\n";

// Takes the whole word or nothing: "64px" stops strtol early and fails the test for the ending
// null, while an empty word leaves end at text. A number too large for long comes back as LONG_MAX
// or LONG_MIN, which the range test refuses. size is written on success alone.
bool parseSize(const char* text, int32_t* size)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > largestSize)
        return false;
    *size = static_cast<int32_t>(value);
    return true;
}

}   // namespace

int main(int argc, char** argv)
{
    if (answerHelpOrVersion(argc, argv, "skeleton-icongen", usage, help))
        return 0;
    int32_t size = 0;
    // argv[1] is looked at only once the count is right, and the message below picks its wording
    // by the same count.
    if (argc != 3 || !parseSize(argv[1], &size)) {
        std::fprintf(stderr, "skeleton-icongen: %s\n%s",
                     argc != 3 ? "give a size and a file" : "SIZE is 1 to 1024", usage);
        return exitUsage;
    }
    const std::vector<uint8_t> pixels = paintIcon(size);
    // libpng's simplified interface wants the structure zeroed, its opaque pointer above all,
    // before version and format are filled in.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    Output out;
    std::string error;
    if (!openOutput(argv[2], &out, &error)) {
        std::fprintf(stderr, "skeleton-icongen: %s: cannot write (%s)\n", argv[2], error.c_str());
        return exitCantCreate;
    }
    // A row stride of 0 tells libpng that the rows lie tightly packed, so pixels must hold size x
    // size x 4 bytes: 16384 for size 64.
    if (png_image_write_to_stdio(&image, out.file, 0, pixels.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "skeleton-icongen: %s: cannot write (%s)\n", argv[2], image.message);
        discardOutput(&out);
        return exitCantCreate;
    }
    // Success is reported only after the commit, so a failure there still ends with an error code.
    if (!commitOutput(&out, &error)) {
        std::fprintf(stderr, "skeleton-icongen: %s: cannot write (%s)\n", argv[2], error.c_str());
        return exitCantCreate;
    }
    return 0;
}
