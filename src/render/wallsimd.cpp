// The wall columns painted several at a time: the rows that neighbouring
// columns share go through SSE2 or AVX2 registers, the ragged ends one
// column at a time. Every lane adds and truncates exactly as the plain loop
// does, so the bytes are the same.
#include "render/wallsimd.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "records/state.h"

#if defined(__SSE2__) && !defined(SKELETON_PLAIN_WALLS)
#define SKELETON_WALL_KERNELS 1
#include <immintrin.h>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif
#endif

#if defined(SKELETON_WALL_KERNELS)

namespace {

// A column being painted: its next row and the texture row coordinate there.
// v only ever grows by the column's vStep, one addition per row, so every
// row sees the same v whichever way the rows are grouped.
struct ColumnCursor {
    const ColumnJob* job = nullptr;
    int32_t y = 0;
    double v = 0;
};

// Writes a texel into the width columns of one row; W = 0 takes the width at run time.
template <int32_t W>
inline void putTexel(uint8_t* out, uint8_t texel, int32_t width)
{
    const int32_t n = W != 0 ? W : width;
    if (n == 1) {
        out[0] = texel;
    } else if (n == 2) {
        const uint16_t two = static_cast<uint16_t>(texel * 0x0101u);
        std::memcpy(out, &two, 2);
    } else if (n == 4) {
        const uint32_t four = texel * 0x01010101u;
        std::memcpy(out, &four, 4);
    } else {
        const uint16_t two = static_cast<uint16_t>(texel * 0x0101u);
        std::memcpy(out, &two, 2);
        out[2] = texel;
    }
}

// N texels of neighbouring columns, in screen order from out, each W wide:
// packed into words and written eight bytes a store (four when that is all).
template <int32_t W, int32_t N>
inline void putSideBySide(uint8_t* out, const uint32_t* texels)
{
    static_assert(std::endian::native == std::endian::little);
    constexpr int32_t bytes = W * N;
    if constexpr (bytes < 8) {
        static_assert(W == 1 && N == 4);
        const uint32_t word = texels[0] | texels[1] << 8 | texels[2] << 16 | texels[3] << 24;
        std::memcpy(out, &word, 4);
    } else {
        // A texel below 256 times the spread fills its W bytes and no more.
        constexpr int32_t perWord = 8 / W;
        constexpr uint64_t spread = W == 1 ? 1 : W == 2 ? 0x0101u : 0x01010101u;
        for (int32_t k = 0; k < bytes / 8; ++k) {
            uint64_t word = 0;
            for (int32_t i = 0; i < perWord; ++i) {
                word |= static_cast<uint64_t>(texels[k * perWord + i]) << (8 * W * i);
            }
            word *= spread;
            std::memcpy(out + 8 * k, &word, 8);
        }
    }
}

// How the columns of a group stand: apart, or side by side each `width`
// wide, rightward in group order or leftward.
enum class Layout { apart, rightward, leftward };

template <int32_t G>
Layout layoutOf(const ColumnCursor* c, int32_t width)
{
    bool rightward = width == 1 || width == 2 || width == 4;
    bool leftward = rightward;
    for (int32_t i = 0; i + 1 < G; ++i) {
        const int32_t here = c[i].job->firstColumn;
        const int32_t next = c[i + 1].job->firstColumn;
        rightward = rightward && next == here + width;
        leftward = leftward && here == next + width;
    }
    return rightward ? Layout::rightward : leftward ? Layout::leftward : Layout::apart;
}

// One row of a group's texels (in group order) into the frame's line.
template <int32_t W, int32_t G, Layout L, typename At>
inline void putGroupRow(uint8_t* line, const At& at, const uint32_t* texels)
{
    if constexpr (L == Layout::rightward) {
        putSideBySide<W, G>(line + at.column[0], texels);
    } else if constexpr (L == Layout::leftward) {
        uint32_t inScreenOrder[G];
        for (int32_t i = 0; i < G; ++i) {
            inScreenOrder[i] = texels[G - 1 - i];
        }
        putSideBySide<W, G>(line + at.column[G - 1], inScreenOrder);
    } else {
        for (int32_t i = 0; i < G; ++i) {
            putTexel<W>(line + at.column[i], static_cast<uint8_t>(texels[i]), at.width[i]);
        }
    }
}

// The texel at v: trunc(v) mod 500 for v >= 0.
uint8_t texelAt(const uint8_t* texel, double v, intptr_t texturePitch)
{
    int32_t row = static_cast<int32_t>(v);
    if (row >= textureHeight) {
        row %= textureHeight;
    }
    return texel[row * texturePitch];
}

// Advances the cursor over the rows above its first written row (the
// screen's first, or below what covers the column).
void skipAbove(ColumnCursor& c)
{
    const int32_t end = std::min(c.job->rowBottom, c.job->firstRow);
    const double vStep = c.job->vStep;
    double v = c.v;
    for (int32_t y = c.y; y < end; ++y) {
        v += vStep;
    }
    c.v = v;
    c.y = std::max(c.y, end);
}

// Paints the cursor's rows up to yEnd on its own.
template <int32_t W>
void paintAloneAt(ColumnCursor& c, int32_t yEnd, const Surfaces& s)
{
    const ColumnJob& job = *c.job;
    const double vStep = job.vStep;
    const int32_t width = job.width;
    const uint8_t* texel = job.texel;
    const intptr_t texturePitch = s.texturePitch;
    const intptr_t framePitch = s.framePitch;
    double v = c.v;
    int32_t y = c.y;
    uint8_t* out = s.frame + static_cast<intptr_t>(y) * framePitch + job.firstColumn;
    const int32_t plainEnd = std::min(yEnd, job.plainEnd);
    for (; y < plainEnd; ++y) {
        putTexel<W>(out, texel[static_cast<int32_t>(v) * texturePitch], width);
        out += framePitch;
        v += vStep;
    }
    for (; y < yEnd; ++y) {
        putTexel<W>(out, texelAt(texel, v, texturePitch), width);
        out += framePitch;
        v += vStep;
    }
    c.v = v;
    c.y = std::max(c.y, yEnd);
}

void paintAlone(ColumnCursor& c, int32_t yEnd, const Surfaces& s)
{
    // The width chosen once for the column, not on every row.
    switch (c.job->width) {
    case 1:
        paintAloneAt<1>(c, yEnd, s);
        break;
    case 2:
        paintAloneAt<2>(c, yEnd, s);
        break;
    case 4:
        paintAloneAt<4>(c, yEnd, s);
        break;
    default:
        paintAloneAt<0>(c, yEnd, s);
        break;
    }
}

void paintSingle(const ColumnJob& job, const Surfaces& s)
{
    ColumnCursor c;
    c.job = &job;
    c.y = job.rowTop;
    skipAbove(c);
    paintAlone(c, job.rowBottom, s);
}

// All cursors of the group stand on row y and advance n rows above the
// screen side by side: independent additions overlap where one chain waits.
template <int32_t G>
void skipTogether(ColumnCursor* c, int32_t n)
{
    double v[G];
    double vStep[G];
    for (int32_t i = 0; i < G; ++i) {
        v[i] = c[i].v;
        vStep[i] = c[i].job->vStep;
    }
    for (int32_t k = 0; k < n; ++k) {
#pragma GCC unroll 8
        for (int32_t i = 0; i < G; ++i) {
            v[i] += vStep[i];
        }
    }
    for (int32_t i = 0; i < G; ++i) {
        c[i].v = v[i];
        c[i].y += n;
    }
}

// G columns of a piece: the rows they all share, where every row holds v
// below 500, go to Shared::paint (all cursors then stand on the same row);
// the rest is painted one column at a time.
template <int32_t G, typename Shared>
void paintGroup(const ColumnJob* jobs, const Surfaces& s)
{
    ColumnCursor c[G];
    int32_t skip = std::numeric_limits<int32_t>::max();
    for (int32_t i = 0; i < G; ++i) {
        c[i].job = &jobs[i];
        c[i].y = jobs[i].rowTop;
        c[i].v = 0;
        skip = std::min(skip, std::max(std::min(jobs[i].rowBottom, jobs[i].firstRow) - jobs[i].rowTop, 0));
    }
    skipTogether<G>(c, skip);
    int32_t shared = std::numeric_limits<int32_t>::min();
    int32_t sharedEnd = std::numeric_limits<int32_t>::max();
    bool sameWidth = true;
    for (int32_t i = 0; i < G; ++i) {
        skipAbove(c[i]);
        shared = std::max(shared, c[i].y);
        sharedEnd = std::min(sharedEnd, std::min(jobs[i].rowBottom, jobs[i].plainEnd));
        sameWidth = sameWidth && jobs[i].width == jobs[0].width;
    }
    if (shared < sharedEnd) {
        for (int32_t i = 0; i < G; ++i) {
            paintAlone(c[i], shared, s);
        }
        Shared::paint(c, shared, sharedEnd, sameWidth ? jobs[0].width : 0, s);
    }
    for (int32_t i = 0; i < G; ++i) {
        paintAlone(c[i], jobs[i].rowBottom, s);
    }
}

template <int32_t G, typename Shared>
void paintInGroups(const ColumnJob* jobs, int32_t count, const Surfaces& s)
{
    int32_t next = 0;
    for (; next + G <= count; next += G) {
        paintGroup<G, Shared>(jobs + next, s);
    }
    for (; next < count; ++next) {
        paintSingle(jobs[next], s);
    }
}

// The screen columns and widths of a group's columns, for the row loops.
template <int32_t G>
struct Placement {
    int32_t column[G];
    int32_t width[G];
    explicit Placement(const ColumnCursor* c)
    {
        for (int32_t i = 0; i < G; ++i) {
            column[i] = c[i].job->firstColumn;
            width[i] = c[i].job->width;
        }
    }
};

// Rows y to yEnd - 1 of G columns (4 or 8), two to an SSE2 register. The
// texture row times a pitch below 32768 fits the 16-bit multiply. W = 0
// takes each column's width at run time.
template <int32_t G, int32_t W, Layout L>
void sharedRowsSse2(ColumnCursor* c, int32_t y, int32_t yEnd, const Surfaces& s)
{
    static_assert(G % 4 == 0);
    __m128d v[G / 2];
    __m128d step[G / 2];
    __m128i columns[G / 4];
    for (int32_t i = 0; i < G / 2; ++i) {
        v[i] = _mm_set_pd(c[2 * i + 1].v, c[2 * i].v);
        step[i] = _mm_set_pd(c[2 * i + 1].job->vStep, c[2 * i].job->vStep);
    }
    for (int32_t q = 0; q < G / 4; ++q) {
        columns[q] = _mm_set_epi32(c[4 * q + 3].job->textureColumn, c[4 * q + 2].job->textureColumn,
                                   c[4 * q + 1].job->textureColumn, c[4 * q].job->textureColumn);
    }
    const __m128i pitch = _mm_set1_epi32(static_cast<int32_t>(s.texturePitch));
    const Placement<G> at(c);
    const uint8_t* const texture = s.texture;
    const intptr_t framePitch = s.framePitch;
    uint8_t* line = s.frame + static_cast<intptr_t>(y) * framePitch;
    for (int32_t row = y; row < yEnd; ++row) {
        uint32_t texels[G];
        for (int32_t q = 0; q < G / 4; ++q) {
            const __m128i rows =
                _mm_unpacklo_epi64(_mm_cvttpd_epi32(v[2 * q]), _mm_cvttpd_epi32(v[2 * q + 1]));
            const __m128i offsets = _mm_add_epi32(_mm_madd_epi16(rows, pitch), columns[q]);
            const uint64_t low = static_cast<uint64_t>(_mm_cvtsi128_si64(offsets));
            const uint64_t high =
                static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(offsets, offsets)));
            texels[4 * q] = texture[static_cast<uint32_t>(low)];
            texels[4 * q + 1] = texture[low >> 32];
            texels[4 * q + 2] = texture[static_cast<uint32_t>(high)];
            texels[4 * q + 3] = texture[high >> 32];
        }
        putGroupRow<W, G, L>(line, at, texels);
        for (int32_t i = 0; i < G / 2; ++i) {
            v[i] = _mm_add_pd(v[i], step[i]);
        }
        line += framePitch;
    }
    for (int32_t i = 0; i < G / 2; ++i) {
        _mm_storel_pd(&c[2 * i].v, v[i]);
        _mm_storeh_pd(&c[2 * i + 1].v, v[i]);
    }
    for (int32_t i = 0; i < G; ++i) {
        c[i].y = yEnd;
    }
}

template <int32_t G, int32_t W>
void sharedRowsSse2Laid(ColumnCursor* c, int32_t y, int32_t yEnd, const Surfaces& s)
{
    const Layout layout = layoutOf<G>(c, W);
    if (layout == Layout::rightward) {
        sharedRowsSse2<G, W, Layout::rightward>(c, y, yEnd, s);
    } else if (layout == Layout::leftward) {
        sharedRowsSse2<G, W, Layout::leftward>(c, y, yEnd, s);
    } else {
        sharedRowsSse2<G, W, Layout::apart>(c, y, yEnd, s);
    }
}

template <int32_t G>
struct SharedSse2 {
    static void paint(ColumnCursor* c, int32_t y, int32_t yEnd, int32_t width, const Surfaces& s)
    {
        if (width == 1) {
            sharedRowsSse2Laid<G, 1>(c, y, yEnd, s);
        } else if (width == 2) {
            sharedRowsSse2Laid<G, 2>(c, y, yEnd, s);
        } else if (width == 4) {
            sharedRowsSse2Laid<G, 4>(c, y, yEnd, s);
        } else {
            sharedRowsSse2<G, 0, Layout::apart>(c, y, yEnd, s);
        }
    }
};

#if defined(__wasm_simd128__)
// The texel at the address in lane Lane.
template <int32_t Lane>
const uint8_t* texelAddress(v128_t addresses)
{
    return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(wasm_u32x4_extract_lane(addresses, Lane)));
}

// WebAssembly's own vectors, where the browser's SIMD build would otherwise
// take the SSE2 rows through emscripten's emulation: eight columns a row,
// the texture offsets taken lane by lane, and the texels of columns side by
// side gathered into one vector and stored at once.
template <int32_t W, Layout L>
void sharedRowsWasm(ColumnCursor* c, int32_t y, int32_t yEnd, const Surfaces& s)
{
    v128_t v[4];
    v128_t step[4];
    for (int32_t i = 0; i < 4; ++i) {
        v[i] = wasm_f64x2_make(c[2 * i].v, c[2 * i + 1].v);
        step[i] = wasm_f64x2_make(c[2 * i].job->vStep, c[2 * i + 1].job->vStep);
    }
    // The texels' addresses: the texture's own (a 32-bit address here) is
    // added to every column's start once, not on every load.
    static_assert(sizeof(uintptr_t) == sizeof(int32_t));
    const int32_t base = static_cast<int32_t>(reinterpret_cast<uintptr_t>(s.texture));
    const v128_t columns0 = wasm_i32x4_make(base + c[0].job->textureColumn, base + c[1].job->textureColumn,
                                            base + c[2].job->textureColumn, base + c[3].job->textureColumn);
    const v128_t columns1 = wasm_i32x4_make(base + c[4].job->textureColumn, base + c[5].job->textureColumn,
                                            base + c[6].job->textureColumn, base + c[7].job->textureColumn);
    const v128_t pitch = wasm_i32x4_splat(static_cast<int32_t>(s.texturePitch));
    // 2^52: an integer below 2^32 added to it stands in its lower 32 bits.
    const v128_t integers = wasm_f64x2_splat(4503599627370496.0);
    const Placement<8> at(c);
    const intptr_t framePitch = s.framePitch;
    uint8_t* line = s.frame + static_cast<intptr_t>(y) * framePitch;
    // The group's columns in screen order, for the gathered stores.
    constexpr bool reversed = L == Layout::leftward;
    uint8_t* out = line + at.column[reversed ? 7 : 0];
    for (int32_t row = y; row < yEnd; ++row) {
        // v lies in 0..500 on these rows: its truncation is its floor, a
        // whole number that 2^52 turns into the bits of an integer.
        const v128_t rows0 = wasm_i32x4_shuffle(wasm_f64x2_add(wasm_f64x2_floor(v[0]), integers),
                                                wasm_f64x2_add(wasm_f64x2_floor(v[1]), integers), 0, 2, 4, 6);
        const v128_t rows1 = wasm_i32x4_shuffle(wasm_f64x2_add(wasm_f64x2_floor(v[2]), integers),
                                                wasm_f64x2_add(wasm_f64x2_floor(v[3]), integers), 0, 2, 4, 6);
        const v128_t addresses0 = wasm_i32x4_add(wasm_i32x4_mul(rows0, pitch), columns0);
        const v128_t addresses1 = wasm_i32x4_add(wasm_i32x4_mul(rows1, pitch), columns1);
        if constexpr (L == Layout::apart) {
            const uint32_t texels[8] = {*texelAddress<0>(addresses0), *texelAddress<1>(addresses0),
                                        *texelAddress<2>(addresses0), *texelAddress<3>(addresses0),
                                        *texelAddress<0>(addresses1), *texelAddress<1>(addresses1),
                                        *texelAddress<2>(addresses1), *texelAddress<3>(addresses1)};
            putGroupRow<W, 8, L>(line, at, texels);
        } else {
            // Lane k of the gathered vector: the k-th column from the left.
            v128_t t = wasm_i64x2_const(0, 0);
            t = wasm_v128_load8_lane(texelAddress<0>(addresses0), t, reversed ? 7 : 0);
            t = wasm_v128_load8_lane(texelAddress<1>(addresses0), t, reversed ? 6 : 1);
            t = wasm_v128_load8_lane(texelAddress<2>(addresses0), t, reversed ? 5 : 2);
            t = wasm_v128_load8_lane(texelAddress<3>(addresses0), t, reversed ? 4 : 3);
            t = wasm_v128_load8_lane(texelAddress<0>(addresses1), t, reversed ? 3 : 4);
            t = wasm_v128_load8_lane(texelAddress<1>(addresses1), t, reversed ? 2 : 5);
            t = wasm_v128_load8_lane(texelAddress<2>(addresses1), t, reversed ? 1 : 6);
            t = wasm_v128_load8_lane(texelAddress<3>(addresses1), t, reversed ? 0 : 7);
            if constexpr (W == 1) {
                wasm_v128_store64_lane(out, t, 0);
            } else if constexpr (W == 2) {
                wasm_v128_store(out,
                                wasm_i8x16_shuffle(t, t, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7));
            } else {
                wasm_v128_store(out,
                                wasm_i8x16_shuffle(t, t, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3));
                wasm_v128_store(out + 16,
                                wasm_i8x16_shuffle(t, t, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7));
            }
            out += framePitch;
        }
        for (int32_t i = 0; i < 4; ++i) {
            v[i] = wasm_f64x2_add(v[i], step[i]);
        }
        line += framePitch;
    }
    for (int32_t i = 0; i < 4; ++i) {
        c[2 * i].v = wasm_f64x2_extract_lane(v[i], 0);
        c[2 * i + 1].v = wasm_f64x2_extract_lane(v[i], 1);
    }
    for (int32_t i = 0; i < 8; ++i) {
        c[i].y = yEnd;
    }
}

template <int32_t W>
void sharedRowsWasmLaid(ColumnCursor* c, int32_t y, int32_t yEnd, const Surfaces& s)
{
    const Layout layout = layoutOf<8>(c, W);
    if (layout == Layout::rightward) {
        sharedRowsWasm<W, Layout::rightward>(c, y, yEnd, s);
    } else if (layout == Layout::leftward) {
        sharedRowsWasm<W, Layout::leftward>(c, y, yEnd, s);
    } else {
        sharedRowsWasm<W, Layout::apart>(c, y, yEnd, s);
    }
}

struct SharedWasm {
    static void paint(ColumnCursor* c, int32_t y, int32_t yEnd, int32_t width, const Surfaces& s)
    {
        if (width == 1) {
            sharedRowsWasmLaid<1>(c, y, yEnd, s);
        } else if (width == 2) {
            sharedRowsWasmLaid<2>(c, y, yEnd, s);
        } else if (width == 4) {
            sharedRowsWasmLaid<4>(c, y, yEnd, s);
        } else {
            sharedRowsWasm<0, Layout::apart>(c, y, yEnd, s);
        }
    }
};
#endif

// A texture pitch from 32768 on does not fit the 16-bit multiply: such a
// texture is painted one column at a time.
bool pitchFitsKernels(const Surfaces& s)
{
    return s.texturePitch > 0 && s.texturePitch < 32768;
}

}   // namespace

bool sse2KernelBuilt()
{
    return true;
}

void paintColumnsSse2(const ColumnJob* jobs, int32_t count, const Surfaces& surfaces)
{
    if (!pitchFitsKernels(surfaces)) {
        paintColumnsPlain(jobs, count, surfaces);
        return;
    }
#if defined(__wasm_simd128__)
    paintInGroups<8, SharedWasm>(jobs, count, surfaces);
#else
    paintInGroups<4, SharedSse2<4>>(jobs, count, surfaces);
#endif
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SKELETON_AVX2_KERNEL 1
#endif

#if defined(SKELETON_AVX2_KERNEL)

namespace {

// Rows y to yEnd - 1 of eight columns, four to an AVX2 register. Only
// additions and truncations, the same as the scalar loop: no fused
// multiply-add is enabled here.
template <int32_t W>
__attribute__((target("avx2"))) void sharedRowsAvx2(ColumnCursor* c, int32_t y, int32_t yEnd,
                                                    const Surfaces& s)
{
    __m256d v0 = _mm256_set_pd(c[3].v, c[2].v, c[1].v, c[0].v);
    __m256d v1 = _mm256_set_pd(c[7].v, c[6].v, c[5].v, c[4].v);
    const __m256d step0 = _mm256_set_pd(c[3].job->vStep, c[2].job->vStep, c[1].job->vStep, c[0].job->vStep);
    const __m256d step1 = _mm256_set_pd(c[7].job->vStep, c[6].job->vStep, c[5].job->vStep, c[4].job->vStep);
    const __m256i pitch = _mm256_set1_epi32(static_cast<int32_t>(s.texturePitch));
    const __m256i columns = _mm256_set_epi32(
        c[7].job->textureColumn, c[6].job->textureColumn, c[5].job->textureColumn, c[4].job->textureColumn,
        c[3].job->textureColumn, c[2].job->textureColumn, c[1].job->textureColumn, c[0].job->textureColumn);
    const Placement<8> at(c);
    const uint8_t* const texture = s.texture;
    uint8_t* line = s.frame + static_cast<intptr_t>(y) * s.framePitch;
    for (int32_t row = y; row < yEnd; ++row) {
        const __m256i rows = _mm256_set_m128i(_mm256_cvttpd_epi32(v1), _mm256_cvttpd_epi32(v0));
        const __m256i offsets = _mm256_add_epi32(_mm256_madd_epi16(rows, pitch), columns);
        const __m128i low = _mm256_castsi256_si128(offsets);
        const __m128i high = _mm256_extracti128_si256(offsets, 1);
        const uint64_t o01 = static_cast<uint64_t>(_mm_cvtsi128_si64(low));
        const uint64_t o23 = static_cast<uint64_t>(_mm_extract_epi64(low, 1));
        const uint64_t o45 = static_cast<uint64_t>(_mm_cvtsi128_si64(high));
        const uint64_t o67 = static_cast<uint64_t>(_mm_extract_epi64(high, 1));
        putTexel<W>(line + at.column[0], texture[static_cast<uint32_t>(o01)], at.width[0]);
        putTexel<W>(line + at.column[1], texture[o01 >> 32], at.width[1]);
        putTexel<W>(line + at.column[2], texture[static_cast<uint32_t>(o23)], at.width[2]);
        putTexel<W>(line + at.column[3], texture[o23 >> 32], at.width[3]);
        putTexel<W>(line + at.column[4], texture[static_cast<uint32_t>(o45)], at.width[4]);
        putTexel<W>(line + at.column[5], texture[o45 >> 32], at.width[5]);
        putTexel<W>(line + at.column[6], texture[static_cast<uint32_t>(o67)], at.width[6]);
        putTexel<W>(line + at.column[7], texture[o67 >> 32], at.width[7]);
        v0 = _mm256_add_pd(v0, step0);
        v1 = _mm256_add_pd(v1, step1);
        line += s.framePitch;
    }
    double v[8];
    _mm256_storeu_pd(v, v0);
    _mm256_storeu_pd(v + 4, v1);
    for (int32_t i = 0; i < 8; ++i) {
        c[i].v = v[i];
        c[i].y = yEnd;
    }
}

struct SharedAvx2 {
    __attribute__((target("avx2"))) static void paint(ColumnCursor* c, int32_t y, int32_t yEnd, int32_t width,
                                                      const Surfaces& s)
    {
        if (width == 1) {
            sharedRowsAvx2<1>(c, y, yEnd, s);
        } else if (width == 2) {
            sharedRowsAvx2<2>(c, y, yEnd, s);
        } else if (width == 4) {
            sharedRowsAvx2<4>(c, y, yEnd, s);
        } else {
            sharedRowsAvx2<0>(c, y, yEnd, s);
        }
    }
};

}   // namespace

bool avx2KernelRuns()
{
    static const bool runs = __builtin_cpu_supports("avx2") != 0;
    return runs;
}

void paintColumnsAvx2(const ColumnJob* jobs, int32_t count, const Surfaces& surfaces)
{
    if (!pitchFitsKernels(surfaces)) {
        paintColumnsPlain(jobs, count, surfaces);
        return;
    }
    paintInGroups<8, SharedAvx2>(jobs, count, surfaces);
}

#else

bool avx2KernelRuns()
{
    return false;
}

void paintColumnsAvx2(const ColumnJob* jobs, int32_t count, const Surfaces& surfaces)
{
    paintColumnsPlain(jobs, count, surfaces);
}

#endif

#else   // no kernels in this build: the plain loop paints every column

bool sse2KernelBuilt()
{
    return false;
}

bool avx2KernelRuns()
{
    return false;
}

void paintColumnsSse2(const ColumnJob* jobs, int32_t count, const Surfaces& surfaces)
{
    paintColumnsPlain(jobs, count, surfaces);
}

void paintColumnsAvx2(const ColumnJob* jobs, int32_t count, const Surfaces& surfaces)
{
    paintColumnsPlain(jobs, count, surfaces);
}

#endif
