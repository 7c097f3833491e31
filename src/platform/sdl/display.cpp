// Palette conversion, scaling, placement, window scale and the 60 Hz test
// of the SDL display.
#include "platform/sdl/display.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Turns 8-bit palette frames into 32-bit pixels and works out where and how large they appear. A
// table built once per palette holds finished pixels, so converting a frame is one lookup per
// index; it has to be rebuilt when the palette or the pixel format changes. Scaled conversion
// first tries a streaming path and falls back to plain row copies, while overlay blending works on
// pixels already written and so has to come after conversion. The functions keep no state between
// calls.
void buildColourTable(const uint8_t* palette, uint32_t* table)
{
    for (int32_t i = 0; i < 256; ++i) {
        const uint8_t* entry = palette + i * 4;
        const uint32_t blue = entry[0];
        const uint32_t green = entry[1];
        const uint32_t red = entry[2];
        table[i] = 0xff000000u | red << 16 | green << 8 | blue;
    }
}

// Each byte is widened to 32 bits before its shift, so a channel placed at bit 24 cannot run into
// a sign bit. Shifts 16, 8, 0 with alphaMask 0xff000000 give the same table as the shorter
// overload.
void buildColourTable(const uint8_t* palette, uint32_t* table, int32_t redShift, int32_t greenShift,
                      int32_t blueShift, uint32_t alphaMask)
{
    for (int32_t i = 0; i < 256; ++i) {
        const uint8_t* entry = palette + i * 4;
        table[i] = alphaMask | uint32_t{entry[2]} << redShift | uint32_t{entry[1]} << greenShift |
                   uint32_t{entry[0]} << blueShift;
    }
}

void convertFrame(const uint8_t* source, int32_t sourcePitch, int32_t width, int32_t height,
                  const uint32_t* table, uint8_t* destination, int32_t destinationPitch)
{
    for (int32_t y = 0; y < height; ++y) {
        // Widened before the multiplication, so the byte offset of a late row is not limited to 32
        // bits where pointers are larger.
        const uint8_t* in = source + static_cast<std::ptrdiff_t>(y) * sourcePitch;
        uint8_t* row = destination + static_cast<std::ptrdiff_t>(y) * destinationPitch;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = table[in[x]];
            std::memcpy(row + x * 4, &pixel, 4);   // the locked rows need not be aligned
        }
    }
}

namespace {

// One frame row into one output row, each pixel repeated scale times.
void convertRowScaled(const uint8_t* in, int32_t width, const uint32_t* table, int32_t scale, uint8_t* row)
{
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t pixel = table[in[x]];
        uint8_t* block = row + static_cast<std::ptrdiff_t>(x) * scale * 4;
        for (int32_t k = 0; k < scale; ++k)
            std::memcpy(block + k * 4, &pixel, 4);
    }
}

#if defined(__SSE2__)
// The window's pixels are read by the display server, not by us: stores
// that bypass the cache leave it to the game and take half the time of
// ordinary ones. Rows must start 16-byte aligned; the last pixels that do
// not fill 16 bytes go the plain way.
bool streamable(const uint8_t* destination, int32_t destinationPitch)
{
    // Row starts are the base plus multiples of the pitch, so both must divide by 16 for every row
    // to be aligned; _mm_stream_si128 faults on an unaligned address.
    return reinterpret_cast<uintptr_t>(destination) % 16 == 0 && destinationPitch % 16 == 0;
}

// Handles scales 1 and 2. At scale 1 secondRow is never written; at scale 2 both output rows are
// filled in one pass, so each index is looked up once.
void streamRow(const uint8_t* in, int32_t width, const uint32_t* table, int32_t scale, uint8_t* row,
               uint8_t* secondRow)
{
    int32_t x = 0;
    if (scale == 1) {
        for (; x + 4 <= width; x += 4) {
            // _mm_set_epi32 takes its highest lane first, so the pixels are listed backwards to
            // land in memory from left to right.
            const __m128i pixels =
                _mm_set_epi32(static_cast<int>(table[in[x + 3]]), static_cast<int>(table[in[x + 2]]),
                              static_cast<int>(table[in[x + 1]]), static_cast<int>(table[in[x]]));
            _mm_stream_si128(reinterpret_cast<__m128i*>(row + x * 4), pixels);
        }
    } else {
        // Two indices doubled make four pixels, or 16 bytes, so x * 8 is the byte offset: x = 2
        // writes at byte 16.
        for (; x + 2 <= width; x += 2) {
            const int first = static_cast<int>(table[in[x]]);
            const int second = static_cast<int>(table[in[x + 1]]);
            const __m128i pixels = _mm_set_epi32(second, second, first, first);
            _mm_stream_si128(reinterpret_cast<__m128i*>(row + x * 8), pixels);
            _mm_stream_si128(reinterpret_cast<__m128i*>(secondRow + x * 8), pixels);
        }
    }
    // x now counts the pixels already streamed. With width 7 at scale 2 the loop stops at x = 6,
    // and the one pixel left goes to byte 48 of each row.
    convertRowScaled(in + x, width - x, table, scale, row + x * scale * 4);
    if (scale == 2)
        convertRowScaled(in + x, width - x, table, scale, secondRow + x * scale * 4);
}

// Scales 1 and 2 (1x and 2x windows and full screens up to 1920x1080).
bool convertStreaming(const uint8_t* source, int32_t sourcePitch, int32_t width, int32_t height,
                      const uint32_t* table, int32_t scale, uint8_t* destination, int32_t destinationPitch)
{
    // Refuses before anything is written, so the caller can start the whole frame again the
    // ordinary way.
    if (scale > 2 || !streamable(destination, destinationPitch))
        return false;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + static_cast<std::ptrdiff_t>(y) * sourcePitch;
        uint8_t* row = destination + static_cast<std::ptrdiff_t>(y) * scale * destinationPitch;
        streamRow(in, width, table, scale, row, row + destinationPitch);
    }
    // Streaming stores are weakly ordered; the fence puts them ahead of any later store, such as
    // one telling another reader that the frame is ready.
    _mm_sfence();
    return true;
}
#else
bool convertStreaming(const uint8_t*, int32_t, int32_t, int32_t, const uint32_t*, int32_t, uint8_t*, int32_t)
{
    return false;
}
#endif

}   // namespace

void convertScaled(const uint8_t* source, int32_t sourcePitch, int32_t width, int32_t height,
                   const uint32_t* table, int32_t scale, uint8_t* destination, int32_t destinationPitch)
{
    if (convertStreaming(source, sourcePitch, width, height, table, scale, destination, destinationPitch))
        return;
    if (scale <= 1) {
        convertFrame(source, sourcePitch, width, height, table, destination, destinationPitch);
        return;
    }
    // Counts pixels only, not the pitch, so the copies below leave row padding untouched.
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(scale) * 4;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + static_cast<std::ptrdiff_t>(y) * sourcePitch;
        uint8_t* first = destination + static_cast<std::ptrdiff_t>(y) * scale * destinationPitch;
        // Only the first output row of a block goes through the table; the other scale - 1 rows
        // are copies of it.
        convertRowScaled(in, width, table, scale, first);
        for (int32_t k = 1; k < scale; ++k)
            std::memcpy(first + static_cast<std::ptrdiff_t>(k) * destinationPitch, first, rowBytes);
    }
}

FramePlacement placeFrame(int32_t outputWidth, int32_t outputHeight)
{
    FramePlacement place;
    // Whole-number division rounds down, and the tighter direction decides: 1920x1080 gives min(3,
    // 2) = 2, then left 320 and top 60.
    place.scale = std::max(1, std::min(outputWidth / frameWidth, outputHeight / frameHeight));
    // The upper limit drops surplus space, the lower one keeps a zero-sized output at zero
    // columns. An output 500 wide has scale 1 and shows 500 columns from sourceLeft 70, with left
    // 0.
    place.width = std::clamp(outputWidth / place.scale, 0, frameWidth);
    place.height = std::clamp(outputHeight / place.scale, 0, frameHeight);
    place.sourceLeft = (frameWidth - place.width) / 2;
    place.sourceTop = (frameHeight - place.height) / 2;
    place.left = (outputWidth - place.width * place.scale) / 2;
    place.top = (outputHeight - place.height * place.scale) / 2;
    return place;
}

namespace {

// Adding 127 rounds the division to the nearest value. Alpha 255 returns overlay exactly and alpha
// 0 returns under; 200 over 100 at alpha 128 is 38427 / 255 = 150.
uint32_t blendChannel(uint32_t overlay, uint32_t under, uint32_t alpha)
{
    return (overlay * alpha + under * (255 - alpha) + 127) / 255;
}

uint32_t blendPixel(uint32_t overlay, uint32_t under, int32_t redShift, int32_t greenShift, int32_t blueShift)
{
    const uint32_t alpha = overlay >> 24;
    // Starting from the old pixel keeps the bits outside the three colour channels, such as the
    // destination's alpha.
    uint32_t result = under;
    // Pairs each channel's fixed position in the overlay with its position in the destination
    // format.
    for (const auto& [from, to] : {std::pair{16, redShift}, {8, greenShift}, {0, blueShift}}) {
        const uint32_t mixed = blendChannel(overlay >> from & 0xff, under >> to & 0xff, alpha);
        // The channel is cleared before the new value is put in; mixed never exceeds 255, so it
        // cannot spill into a neighbour.
        result = (result & ~(0xffu << to)) | mixed << to;
    }
    return result;
}

}   // namespace

void blendOverlay(const uint32_t* image, int32_t imageWidth, int32_t imageHeight, int32_t scale,
                  uint8_t* destination, int32_t destinationPitch, int32_t clipWidth, int32_t clipHeight,
                  int32_t redShift, int32_t greenShift, int32_t blueShift)
{
    // The scale is a divisor below, so it must not be zero.
    scale = std::max(scale, 1);
    // Clipping happens in output pixels, after scaling, so a block may be cut partway. A clip size
    // of zero or less draws nothing.
    const int32_t width = std::min(imageWidth * scale, clipWidth);
    const int32_t height = std::min(imageHeight * scale, clipHeight);
    for (int32_t y = 0; y < height; ++y) {
        // Dividing repeats image rows: at scale 2, output rows 0 and 1 both read image row 0.
        const uint32_t* in = image + static_cast<std::ptrdiff_t>(y / scale) * imageWidth;
        uint8_t* row = destination + static_cast<std::ptrdiff_t>(y) * destinationPitch;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t overlay = in[x / scale];
            // A fully transparent pixel would blend to what is already there, so the destination
            // is neither read nor written.
            if (overlay >> 24 == 0)
                continue;
            uint32_t under = 0;
            std::memcpy(&under, row + x * 4, 4);
            const uint32_t pixel = blendPixel(overlay, under, redShift, greenShift, blueShift);
            std::memcpy(row + x * 4, &pixel, 4);
        }
    }
}

bool isSoftwareRasteriser(const char* glRenderer)
{
    if (glRenderer == nullptr)
        return false;
    std::string name(glRenderer);
    // The search words are lower case, so the name is lowered to match. The cast matters because
    // std::tolower is undefined for negative values other than EOF, which a signed char can hold.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(word) != std::string::npos)
            return true;
    return false;
}

// Space smaller than one frame, even zero or negative, still gives 1, so the window may then be
// larger than the space.
int32_t windowScale(int32_t spaceWidth, int32_t spaceHeight)
{
    return std::max(1, std::min(spaceWidth / frameWidth, spaceHeight / frameHeight));
}

// Negative border sizes count as zero and cannot enlarge the space. With 1920x980 and a 40-pixel
// title bar, 940 / 480 gives 1, where the bare space would give 2.
int32_t windowScale(int32_t spaceWidth, int32_t spaceHeight, int32_t borderWidth, int32_t borderHeight)
{
    return windowScale(spaceWidth - std::max(0, borderWidth), spaceHeight - std::max(0, borderHeight));
}

// Both limits are exclusive and correspond to about 61.2 Hz and 58.5 Hz; a 59.94 Hz display
// measures about 16.68 ms.
bool isSixtyHertz(double medianIntervalMs)
{
    // 59.94 Hz and 60 Hz displays fall inside, 62.5 Hz (16.0 ms) does not.
    return medianIntervalMs > 16.35 && medianIntervalMs < 17.1;
}
