// The SIMD kernels of the wall columns, built where the processor family
// has them; the AVX2 one is chosen at run time.
#pragma once
#include <cstdint>

#include "render/wallkernel.h"

// Whether this build holds the kernel, and for AVX2 whether the processor
// runs it.
bool sse2KernelBuilt();
bool avx2KernelRuns();

// Neighbouring columns share most of their rows: those rows are painted
// for four (SSE2) or eight (AVX2) columns side by side, the ragged ends one
// column at a time. The bytes are those of paintColumnsPlain.
void paintColumnsSse2(const ColumnJob* jobs, int32_t count, const Surfaces& surfaces);
void paintColumnsAvx2(const ColumnJob* jobs, int32_t count, const Surfaces& surfaces);
