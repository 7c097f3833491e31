// Included first in every file of the browser's SIMD build. emscripten's
// SSE2 emulation truncates doubles to integers one lane at a time through
// lrint and two tests, which makes the wall columns' SSE2 rows slower than
// plain code; WebAssembly truncates both lanes in one instruction. The two
// agree on every value in the 32-bit range, the only values the game
// converts (the rows that go through SSE2 hold v below 500).
#pragma once
#if defined(__wasm_simd128__) && defined(__SSE2__)
#include <emmintrin.h>
#include <wasm_simd128.h>

static __inline__ __m128i __attribute__((__always_inline__, __nodebug__)) skeletonTruncatePairs(__m128d a)
{
    return (__m128i)wasm_i32x4_trunc_sat_f64x2_zero((v128_t)a);
}
#define _mm_cvttpd_epi32 skeletonTruncatePairs
#endif
