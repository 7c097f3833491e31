// The sharp fit's geometry and weights, and the frame scaled by it in
// software while it is converted through the palette.
#include "platform/sdl/sharpfit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int32_t fullWeight = 256;

// --- Rows ------------------------------------------------------------------------

#if defined(__SSE2__)
// Four pixels of upper and lower mixed, lane by lane: the weights of lower
// (of 256) for the first two pixels' channels in lowWeights, for the last
// two in highWeights.
__m128i mixFour(__m128i upper, __m128i lower, __m128i lowWeights, __m128i highWeights)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(fullWeight);
    const __m128i half = _mm_set1_epi16(fullWeight / 2);
    // 255 x 256 and the rounding still fit 16 bits unsigned.
    const auto mixHalf = [&](__m128i a, __m128i b, __m128i weights) {
        const __m128i keep = _mm_mullo_epi16(a, _mm_sub_epi16(full, weights));
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(keep, _mm_mullo_epi16(b, weights)), half), 8);
    };
    const __m128i low = mixHalf(_mm_unpacklo_epi8(upper, zero), _mm_unpacklo_epi8(lower, zero), lowWeights);
    const __m128i high = mixHalf(_mm_unpackhi_epi8(upper, zero), _mm_unpackhi_epi8(lower, zero), highWeights);
    return _mm_packus_epi16(low, high);
}

#endif

constexpr int32_t rowPadding = 4;   // colours past a row's end, for the loads of four

// Each frame pixel of a row, then its mix with the next.
void mixEdges(SharpScaler& s, int32_t frameWidth)
{
    const uint32_t* colours = s.rowColours.data();
    uint32_t* sources = s.sources.data();
    int32_t j = 0;
#if defined(__SSE2__)
    const int16_t* weights = s.edgeWeights.data();
    for (; j + 4 <= frameWidth; j += 4) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + j));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + j + 1));
        const __m128i mixed =
            mixFour(here, next, _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + j * 4)),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + j * 4 + 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sources + 2 * j), _mm_unpacklo_epi32(here, mixed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sources + 2 * j + 4), _mm_unpackhi_epi32(here, mixed));
    }
#endif
    for (; j < frameWidth; ++j) {
        sources[2 * j] = colours[j];
        sources[2 * j + 1] = mixPixels(colours[j], colours[j + 1], s.edgeWeights[static_cast<size_t>(j) * 4]);
    }
}

// One frame row through the table and across the column taps.
void scaleRow(SharpScaler& s, const uint8_t* in, int32_t frameWidth, const uint32_t* table, uint32_t* out)
{
    uint32_t* colours = s.rowColours.data();
    for (int32_t x = 0; x < frameWidth; ++x)
        colours[x] = table[in[x]];
    for (int32_t x = frameWidth; x < frameWidth + rowPadding; ++x)
        colours[x] = colours[frameWidth - 1];   // the last tap's neighbour, weighed 0
    if (!s.oneWeightAnEdge) {
        for (int32_t x = 0; x < s.width; ++x) {
            const SharpTap tap = s.columns[static_cast<size_t>(x)];
            out[x] = mixPixels(colours[tap.first], colours[tap.first + 1], tap.weight);
        }
        return;
    }
    mixEdges(s, frameWidth);
    const uint32_t* sources = s.sources.data();
    const int32_t* place = s.columnSource.data();
    for (int32_t x = 0; x < s.width; ++x)
        out[x] = sources[place[x]];
}

// The scaled frame row `index`, from the two kept; made anew in the place
// of the one that is not `keep`.
const uint32_t* scaledRow(SharpScaler& s, const uint8_t* source, int32_t sourcePitch, const uint32_t* table,
                          int32_t index, int32_t keep)
{
    for (int32_t slot = 0; slot < 2; ++slot)
        if (s.rowIndex[slot] == index)
            return s.rowPixels[slot].data();
    int32_t slot = s.rowIndex[0] < s.rowIndex[1] ? 0 : 1;   // the older row goes
    if (s.rowIndex[slot] == keep)
        slot = 1 - slot;
    scaleRow(s, source + static_cast<std::ptrdiff_t>(index) * sourcePitch,
             static_cast<int32_t>(s.rowColours.size()) - rowPadding, table, s.rowPixels[slot].data());
    s.rowIndex[slot] = index;
    return s.rowPixels[slot].data();
}

// The window's pixels are read by the display server, not by us: stores
// that bypass the cache leave it to the game. They need 16-byte aligned
// addresses, so a row's first pixels up to one and its last few that do
// not fill 16 bytes go the plain way.
#if defined(__SSE2__)
int32_t pixelsBeforeAligned(const uint8_t* out, int32_t width)
{
    const auto misalignment = static_cast<int32_t>(reinterpret_cast<uintptr_t>(out) % 16);
    if (misalignment % 4 != 0)
        return width;   // never aligned: all the plain way
    return std::min(width, (16 - misalignment) % 16 / 4);
}

#endif

// Output row = upper, or upper and lower mixed with lower's weight.
void writeRow(const uint32_t* upper, const uint32_t* lower, int32_t weight, int32_t width, uint8_t* out)
{
    int32_t x = 0;
#if defined(__SSE2__)
    for (const int32_t head = pixelsBeforeAligned(out, width); x < head; ++x) {
        const uint32_t pixel = weight == 0 ? upper[x] : mixPixels(upper[x], lower[x], weight);
        std::memcpy(out + x * 4, &pixel, 4);
    }
    const __m128i weights = _mm_set1_epi16(static_cast<int16_t>(weight));
    for (; x + 4 <= width; x += 4) {
        __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
        if (weight != 0)
            pixels = mixFour(pixels, _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x)), weights,
                             weights);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + x * 4), pixels);
    }
#endif
    for (; x < width; ++x) {
        const uint32_t pixel = weight == 0 ? upper[x] : mixPixels(upper[x], lower[x], weight);
        std::memcpy(out + x * 4, &pixel, 4);   // the window's rows need not be aligned
    }
}

}   // namespace

// --- Geometry ----------------------------------------------------------------------

PictureRect fitPicture(int32_t outputWidth, int32_t outputHeight)
{
    const int64_t w = std::max(outputWidth, 1);
    const int64_t h = std::max(outputHeight, 1);
    PictureRect rect;
    if (w * 3 >= h * 4) {   // wide: bars left and right
        rect.height = static_cast<int32_t>(h);
        rect.width = static_cast<int32_t>(std::clamp<int64_t>((h * 4 + 1) / 3, 1, w));
    } else {   // tall: bars above and below
        rect.width = static_cast<int32_t>(w);
        rect.height = static_cast<int32_t>(std::clamp<int64_t>((w * 3 + 2) / 4, 1, h));
    }
    rect.left = static_cast<int32_t>((w - rect.width) / 2);
    rect.top = static_cast<int32_t>((h - rect.height) / 2);
    return rect;
}

int32_t sharpFactor(int32_t pictureWidth, int32_t pictureHeight)
{
    constexpr int32_t frameWidth = 640, frameHeight = 480;
    const int32_t across = (std::max(pictureWidth, 1) + frameWidth - 1) / frameWidth;
    const int32_t down = (std::max(pictureHeight, 1) + frameHeight - 1) / frameHeight;
    return std::max(across, down);
}

std::vector<SharpTap> sharpTaps(int32_t frameSize, int32_t outputSize, int32_t factor)
{
    // Output pixel x's centre lies at u = (x + 1/2) M / W - 1/2 in the
    // magnified frame's pixels (M = factor x frameSize, W = outputSize):
    // between magnified pixels floor(u) and the next, the same frame pixel
    // unless they straddle a texel edge. Counted in halves of W, exactly.
    const int64_t magnified = static_cast<int64_t>(std::max(factor, 1)) * frameSize;
    const int64_t w = std::max(outputSize, 1);
    std::vector<SharpTap> taps(static_cast<size_t>(w));
    for (int64_t x = 0; x < w; ++x) {
        const int64_t position = std::max<int64_t>((2 * x + 1) * magnified - w, 0);   // u x 2W
        const int64_t pixel = std::min(position / (2 * w), magnified - 1);
        const int64_t remainder = pixel == magnified - 1 ? 0 : position - pixel * 2 * w;
        SharpTap& tap = taps[static_cast<size_t>(x)];
        tap.first = static_cast<int32_t>(pixel / factor);
        if ((pixel + 1) / factor == tap.first || remainder == 0)
            continue;
        tap.weight = static_cast<int32_t>((remainder * fullWeight + w) / (2 * w));
        if (tap.weight == fullWeight) {
            ++tap.first;
            tap.weight = 0;
        }
    }
    return taps;
}

// --- Software -----------------------------------------------------------------------

uint32_t mixPixels(uint32_t first, uint32_t second, int32_t weight)
{
    // Two channels at a time, each in 16 bits: 255 x 256 and the rounding fit.
    const auto w = static_cast<uint32_t>(weight);
    const uint32_t keep = fullWeight - w;
    const uint32_t low =
        ((first & 0x00ff00ffu) * keep + (second & 0x00ff00ffu) * w + 0x00800080u) >> 8 & 0x00ff00ffu;
    const uint32_t high =
        (((first >> 8) & 0x00ff00ffu) * keep + ((second >> 8) & 0x00ff00ffu) * w + 0x00800080u) & 0xff00ff00u;
    return low | high;
}

namespace {

// Where each output pixel's colour comes from, with one weight an edge.
// Where a frame edge would need two (a picture narrower than the frame
// magnified, which the factor rules out), every pixel is mixed on its own.
void prepareEdges(SharpScaler& s, int32_t frameWidth)
{
    s.edgeWeights.assign(static_cast<size_t>(frameWidth) * 4, 0);
    s.columnSource.clear();
    s.oneWeightAnEdge = true;
    std::vector<bool> weighed(static_cast<size_t>(frameWidth), false);
    for (const SharpTap& tap : s.columns) {
        const auto edge = static_cast<size_t>(tap.first);
        if (tap.weight == 0) {
            s.columnSource.push_back(2 * tap.first);
            continue;
        }
        if (weighed[edge] && s.edgeWeights[edge * 4] != tap.weight)
            s.oneWeightAnEdge = false;
        weighed[edge] = true;
        std::fill_n(s.edgeWeights.begin() + static_cast<std::ptrdiff_t>(edge * 4), 4,
                    static_cast<int16_t>(tap.weight));
        s.columnSource.push_back(2 * tap.first + 1);
    }
    s.rowColours.assign(static_cast<size_t>(frameWidth + rowPadding), 0);
    s.sources.assign(static_cast<size_t>(frameWidth) * 2, 0);
}

}   // namespace

void prepareSharpScaler(SharpScaler& s, int32_t frameWidth, int32_t frameHeight, int32_t width,
                        int32_t height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (s.width == width && s.height == height && !s.columns.empty())
        return;
    const int32_t factor = sharpFactor(width, height);
    s.width = width;
    s.height = height;
    s.columns = sharpTaps(frameWidth, width, factor);
    s.rows = sharpTaps(frameHeight, height, factor);
    prepareEdges(s, frameWidth);
    for (int32_t slot = 0; slot < 2; ++slot) {
        s.rowPixels[slot].assign(static_cast<size_t>(width), 0);
        s.rowIndex[slot] = -1;
    }
}

void convertSharp(SharpScaler& s, const uint8_t* source, int32_t sourcePitch, const uint32_t* table,
                  uint8_t* destination, int32_t destinationPitch)
{
    s.rowIndex[0] = s.rowIndex[1] = -1;   // a new frame
    for (int32_t y = 0; y < s.height; ++y) {
        const SharpTap tap = s.rows[static_cast<size_t>(y)];
        const uint32_t* upper = scaledRow(s, source, sourcePitch, table, tap.first, -1);
        const uint32_t* lower =
            tap.weight != 0 ? scaledRow(s, source, sourcePitch, table, tap.first + 1, tap.first) : upper;
        writeRow(upper, lower, tap.weight, s.width,
                 destination + static_cast<std::ptrdiff_t>(y) * destinationPitch);
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
}
