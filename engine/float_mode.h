// Every client must compute the same mask and spacing bits from the same
// parameters. x87 arithmetic keeps 80-bit intermediates and gives other bits,
// so the engine refuses to build for it.
#pragma once

#include <cfloat>

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "The painting engine needs float and double evaluated in their own precision (SSE, not x87)"
#endif
#if defined(__i386__) && !defined(__SSE2_MATH__)
#error "The painting engine needs SSE2 floating point on 32-bit x86 (-mfpmath=sse -msse2)"
#endif
#if defined(__FAST_MATH__)
#error "The painting engine must not be built with -ffast-math"
#endif
