// Whole-row byte kernels of stamping, each as a plain loop and as SSE2 code that
// gives the same bytes. The engine takes the SSE2 form wherever the compiler
// targets it (every x86-64) and the plain one elsewhere; a caller may ask for
// either, which is how the tests hold the two against each other. The kernels
// are inline, as stamping calls them once per mask row, on rows of a few dozen
// bytes.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

enum class RowPath { plain, simd };

#if defined(__SSE2__)
constexpr RowPath kFastRowPath = RowPath::simd;
#else
constexpr RowPath kFastRowPath = RowPath::plain;
#endif

namespace row_kernels {

inline void add_quarter_plain(uint8_t* d, const uint8_t* s, int n)
{
    // d = min(255, d + (s >> 2)), one byte per value
    for (int i = 0; i < n; ++i) {
        const unsigned v = unsigned(d[i]) + (unsigned(s[i]) >> 2);
        d[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
}

#if defined(__SSE2__)
// d = min(255, d + (s >> 2)) on sixteen bytes. The 16-bit shift moves the two
// low bits of each odd byte into the top of the even byte below it, and the
// mask clears them, so every byte holds its own s >> 2 (at most 63); the
// unsigned saturating add is then the clamped sum exactly.
inline __m128i add_quarter16(__m128i d, __m128i s)
{
    return _mm_adds_epu8(d, _mm_and_si128(_mm_srli_epi16(s, 2), _mm_set1_epi8(0x3f)));
}

inline __m128i load16(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void store16(uint8_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Eight bytes into the low half of a register; the high half is 0 and adds 0.
inline __m128i load8(const uint8_t* p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

inline void store8(uint8_t* p, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}

// A row that is no multiple of the block ends in a block that overlaps the one
// before it. That block is worked out first, from the values as they are, and
// stored last: the overlapped bytes then get the same value twice, and no byte
// is added to twice or read after its own store.
inline void add_quarter_sse2(uint8_t* d, const uint8_t* s, int n)
{
    if (n >= 16) {
        const __m128i tail = add_quarter16(load16(d + n - 16), load16(s + n - 16));
        for (int i = 0; i + 16 <= n; i += 16)
            store16(d + i, add_quarter16(load16(d + i), load16(s + i)));
        store16(d + n - 16, tail);
    } else if (n >= 8) {
        const __m128i tail = add_quarter16(load8(d + n - 8), load8(s + n - 8));
        store8(d, add_quarter16(load8(d), load8(s)));
        store8(d + n - 8, tail);
    } else {
        add_quarter_plain(d, s, n);
    }
}
#endif

}  // namespace row_kernels

// Asks for the cache line at p ahead of its use; no effect on any value.
inline void prefetch(const void* p)
{
#if defined(__SSE2__)
    _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0);
#else
    (void)p;
#endif
}

// d[i] = min(255, d[i] + s[i] / 4) for i < n, the quotient truncating: the
// blend of a stamp into coverage. d and s must not overlap; n may be 0.
inline void add_quarter_row(uint8_t* d, const uint8_t* s, int n, RowPath path = kFastRowPath)
{
#if defined(__SSE2__)
    if (path == RowPath::simd) {
        row_kernels::add_quarter_sse2(d, s, n);
        return;
    }
#else
    (void)path;
#endif
    row_kernels::add_quarter_plain(d, s, n);
}
