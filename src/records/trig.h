// Sine and cosine correctly rounded, from plain double arithmetic only, so
// that the per-heading tables come out the same on every machine and build:
// the C library's own functions differ in the last bit between libraries
// (glibc, musl) and even between the code paths one library picks for a CPU.
#pragma once

// The double nearest to sin(x) and cos(x), for |x| below about 1e6 (the
// game's angles stay within a few turns); beyond that still close, not exact.
double roundedSin(double x);
double roundedCos(double x);
