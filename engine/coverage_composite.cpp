#include "engine/coverage_composite.h"

#include "engine/display.h"

#include <algorithm>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Byte offsets of red, green and blue within a pixel of dst.
struct ChannelOrder {
    int r, g, b;
};

int byte_of_shift(Uint8 shift, int bytes_per_pixel)
{
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
    return bytes_per_pixel - 1 - shift / 8;
#else
    (void)bytes_per_pixel;
    return shift / 8;
#endif
}

// The display surface's order comes from its pixel format (blue, green, red on
// these machines); every other surface is one of ours, red, green, blue.
ChannelOrder channel_order(const SDL_Surface* dst)
{
    const SDL_PixelFormat* f = dst->format;
    if (dst != screen)
        return ChannelOrder{0, 1, 2};
    const bool whole_bytes = f->Rshift % 8 == 0 && f->Gshift % 8 == 0 && f->Bshift % 8 == 0 &&
                             f->Rloss == 0 && f->Gloss == 0 && f->Bloss == 0;
    if (!whole_bytes)
        return ChannelOrder{2, 1, 0};
    return ChannelOrder{byte_of_shift(f->Rshift, f->BytesPerPixel),
                        byte_of_shift(f->Gshift, f->BytesPerPixel),
                        byte_of_shift(f->Bshift, f->BytesPerPixel)};
}

// What one composite paints with, worked out once for all its rows.
struct Paint {
    int bpp;
    int at[3];         // byte offsets of red, green and blue within a pixel
    unsigned k[3];     // their paint values
    Uint8 alpha[256];  // a = c * opacity / 255 for every coverage value c
#if defined(__SSE2__)
    // The SSE2 kernels hold a 16-byte chunk of pixels in two registers of
    // 16-bit lanes, its even bytes and its odd bytes. Per lane: the paint value
    // k of the byte there and 255 * k + 1, for each chunk of a 48-byte block of
    // 3-byte pixels (one pattern serves 4-byte pixels); 0xff where the lane is
    // the fourth byte of a 4-byte pixel, which keeps its value.
    __m128i k_even[3], u_even[3], k_odd[3], u_odd[3];
    __m128i keep_even, keep_odd;
    __m128i opacity;
#endif
};

Paint make_paint(int bpp, const ChannelOrder& order, const Color& color, uint8_t opacity)
{
    Paint paint;
    paint.bpp = bpp;
    paint.at[0] = order.r;
    paint.at[1] = order.g;
    paint.at[2] = order.b;
    paint.k[0] = color.r;
    paint.k[1] = color.g;
    paint.k[2] = color.b;
    // a = c * opacity / 255, truncating
    for (unsigned c = 0; c < 256; ++c)
        paint.alpha[c] = static_cast<Uint8>(c * opacity / 255u);
#if defined(__SSE2__)
    short k_at[4] = {0, 0, 0, 0};  // the paint value of each byte of a pixel
    short keep_at[4] = {0xff, 0xff, 0xff, 0xff};
    for (int j = 0; j < 3; ++j) {
        k_at[paint.at[j]] = static_cast<short>(paint.k[j]);
        keep_at[paint.at[j]] = 0;
    }
    for (int chunk = 0; chunk < 3; ++chunk) {
        short k[2][8], u[2][8];
        for (int lane = 0; lane < 16; ++lane) {
            const short value = k_at[(16 * chunk + lane) % bpp];
            k[lane % 2][lane / 2] = value;
            u[lane % 2][lane / 2] = static_cast<short>(255 * value + 1);
        }
        paint.k_even[chunk] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k[0]));
        paint.k_odd[chunk] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k[1]));
        paint.u_even[chunk] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u[0]));
        paint.u_odd[chunk] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u[1]));
    }
    paint.keep_even = _mm_setr_epi16(keep_at[0], keep_at[2], keep_at[0], keep_at[2], keep_at[0],
                                     keep_at[2], keep_at[0], keep_at[2]);
    paint.keep_odd = _mm_setr_epi16(keep_at[1], keep_at[3], keep_at[1], keep_at[3], keep_at[1],
                                    keep_at[3], keep_at[1], keep_at[3]);
    paint.opacity = _mm_set1_epi16(opacity);
#endif
    return paint;
}

// n pixels of one row: p the first pixel's bytes, cov its coverage.
void run_plain(const Paint& paint, Uint8* p, const uint8_t* cov, int n)
{
    // a = c * opacity / 255; each colour byte = ((255 - a) * byte + a * k) / 255,
    // truncating; bpp bytes per pixel, the colour bytes at their offsets, a
    // fourth byte left alone. Where a is 0 the formula gives the byte back.
    for (int i = 0; i < n; ++i, p += paint.bpp) {
        const unsigned a = paint.alpha[cov[i]];
        if (a == 0)
            continue;
        for (int j = 0; j < 3; ++j) {
            Uint8& byte = p[paint.at[j]];
            byte = static_cast<Uint8>(((255u - a) * byte + a * paint.k[j]) / 255u);
        }
    }
}

#if defined(__SSE2__)
// w = 255 - a = 255 - c * opacity / 255 for eight coverage values in 16-bit
// lanes, as (65280 - c * opacity) * 257 >> 16, which is exact for every c and
// opacity.
inline __m128i weights(__m128i c16, __m128i opacity)
{
    return _mm_mulhi_epu16(
        _mm_sub_epi16(_mm_set1_epi16(static_cast<short>(0xff00)), _mm_mullo_epi16(c16, opacity)),
        _mm_set1_epi16(257));
}

// byte = ((255 - a) * byte + a * k) / 255 on a 16-byte chunk, its even and odd
// bytes in 16-bit lanes with their weights w = 255 - a. Modulo 2^16,
// w * (byte - k) + 255 * k + 1 is the numerator plus 1, which is at most
// 65026, and (v + 1) * 257 >> 16 = v / 255 for every v up to 65279.
inline __m128i blend_chunk(__m128i d, __m128i w_even, __m128i w_odd, __m128i k_even, __m128i u_even,
                           __m128i k_odd, __m128i u_odd)
{
    const __m128i low = _mm_set1_epi16(0xff);
    const __m128i m257 = _mm_set1_epi16(257);
    const __m128i even = _mm_mulhi_epu16(
        _mm_add_epi16(_mm_mullo_epi16(w_even, _mm_sub_epi16(_mm_and_si128(d, low), k_even)),
                      u_even),
        m257);
    const __m128i odd = _mm_mulhi_epu16(
        _mm_add_epi16(_mm_mullo_epi16(w_odd, _mm_sub_epi16(_mm_srli_epi16(d, 8), k_odd)), u_odd),
        m257);
    return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
}

inline __m128i load(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// Sixteen 3-byte pixels, 48 bytes in three chunks; byte b of the block belongs
// to pixel b / 3, whose weight its lane gets by shuffles.
inline void blend_block(const Paint& paint, __m128i c, const Uint8* p, __m128i out[3],
                        std::integral_constant<int, 3>)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i wl = weights(_mm_unpacklo_epi8(c, zero), paint.opacity);  // w0 .. w7
    const __m128i wh = weights(_mm_unpackhi_epi8(c, zero), paint.opacity);  // w8 .. w15
    // even w0 w0 w1 w2 w2 w3 w4 w4, odd w0 w1 w1 w2 w3 w3 w4 w5
    const __m128i t0 = _mm_shuffle_epi32(wl, _MM_SHUFFLE(2, 1, 1, 0));
    const __m128i e0 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t0, _MM_SHUFFLE(2, 1, 0, 0)),
                                           _MM_SHUFFLE(2, 2, 1, 0));
    const __m128i o0 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t0, _MM_SHUFFLE(2, 1, 1, 0)),
                                           _MM_SHUFFLE(3, 2, 1, 1));
    // even w5 w6 w6 w7 w8 w8 w9 w10, odd w5 w6 w7 w7 w8 w9 w9 w10
    const __m128i t1 =
        _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(wl), _mm_castsi128_pd(wh), 1));
    const __m128i e1 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t1, _MM_SHUFFLE(3, 2, 2, 1)),
                                           _MM_SHUFFLE(2, 1, 0, 0));
    const __m128i o1 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t1, _MM_SHUFFLE(3, 3, 2, 1)),
                                           _MM_SHUFFLE(2, 1, 1, 0));
    // even w10 w11 w12 w12 w13 w14 w14 w15, odd w11 w11 w12 w13 w13 w14 w15 w15
    const __m128i t2 = _mm_shuffle_epi32(wh, _MM_SHUFFLE(3, 2, 2, 1));
    const __m128i e2 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t2, _MM_SHUFFLE(2, 2, 1, 0)),
                                           _MM_SHUFFLE(3, 2, 2, 1));
    const __m128i o2 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t2, _MM_SHUFFLE(3, 2, 1, 1)),
                                           _MM_SHUFFLE(3, 3, 2, 1));
    out[0] = blend_chunk(load(p), e0, o0, paint.k_even[0], paint.u_even[0], paint.k_odd[0],
                         paint.u_odd[0]);
    out[1] = blend_chunk(load(p + 16), e1, o1, paint.k_even[1], paint.u_even[1], paint.k_odd[1],
                         paint.u_odd[1]);
    out[2] = blend_chunk(load(p + 32), e2, o2, paint.k_even[2], paint.u_even[2], paint.k_odd[2],
                         paint.u_odd[2]);
}

// Sixteen 4-byte pixels, 64 bytes in four chunks of four pixels: both lanes of
// pixel i, even and odd, take its weight; the fourth byte's lanes take 255
// (w | 0xff), which with k = 0 gives the byte back.
inline void blend_block(const Paint& paint, __m128i c, const Uint8* p, __m128i out[4],
                        std::integral_constant<int, 4>)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i wl = weights(_mm_unpacklo_epi8(c, zero), paint.opacity);
    const __m128i wh = weights(_mm_unpackhi_epi8(c, zero), paint.opacity);
    const __m128i w[4] = {_mm_unpacklo_epi16(wl, wl), _mm_unpackhi_epi16(wl, wl),
                          _mm_unpacklo_epi16(wh, wh), _mm_unpackhi_epi16(wh, wh)};
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j)
        out[j] = blend_chunk(load(p + 16 * j), _mm_or_si128(w[j], paint.keep_even),
                             _mm_or_si128(w[j], paint.keep_odd), paint.k_even[0], paint.u_even[0],
                             paint.k_odd[0], paint.u_odd[0]);
}

inline bool all_zero(__m128i c)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_setzero_si128())) == 0xffff;
}

// Blocks of sixteen pixels; blocks whose coverage is all 0 are skipped, as
// their bytes stay. A row that is no multiple of sixteen ends in a block that
// overlaps the one before it: it is worked out first, from the bytes as they
// are, and stored last, so the overlapped bytes get the same value twice.
template <int Bpp> void run_sse2(const Paint& paint, Uint8* p, const uint8_t* cov, int n)
{
    if (n < 16) {
        run_plain(paint, p, cov, n);
        return;
    }
    const std::integral_constant<int, Bpp> bpp;
    __m128i tail[Bpp];
    const int last = n - 16;
    bool tail_painted = false;
    if (n % 16 != 0) {
        const __m128i c = load(cov + last);
        if (!all_zero(c)) {
            blend_block(paint, c, p + Bpp * last, tail, bpp);
            tail_painted = true;
        }
    }
    for (int x = 0; x + 16 <= n; x += 16) {
        const __m128i c = load(cov + x);
        if (all_zero(c))
            continue;
        __m128i out[Bpp];
        Uint8* q = p + Bpp * x;
        blend_block(paint, c, q, out, bpp);
#pragma GCC unroll 4
        for (int j = 0; j < Bpp; ++j)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 16 * j), out[j]);
    }
    if (tail_painted)
#pragma GCC unroll 4
        for (int j = 0; j < Bpp; ++j)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + Bpp * last + 16 * j), tail[j]);
}
#endif

}  // namespace

void composite_coverage(SDL_Surface* dst, const Rect& rect, const GrayscaleBuffer& coverage,
                        const CoverageSpan* spans, int origin_x, int origin_y, const Color& color,
                        uint8_t opacity, RowPath path)
{
    if (opacity == 0)
        return;  // a is 0 for every pixel
    const Paint paint = make_paint(dst->format->BytesPerPixel, channel_order(dst), color, opacity);
    void (*run)(const Paint&, Uint8*, const uint8_t*, int) = run_plain;
#if defined(__SSE2__)
    if (path == RowPath::simd)
        run = paint.bpp == 4 ? run_sse2<4> : run_sse2<3>;
#else
    (void)path;
#endif
    // Row y of dst at pixels + y * pitch, bpp bytes per pixel; the coverage of
    // pixel (x, y) at (x - origin_x, y - origin_y), one byte per value.
    for (int y = rect.top; y < rect.bottom; ++y) {
        const int cy = y - origin_y;
        long long from = rect.left;
        long long to = rect.right;
        if (spans) {
            from = std::max<long long>(from, static_cast<long long>(spans[cy].left) + origin_x);
            to = std::min<long long>(to, static_cast<long long>(spans[cy].right) + origin_x);
        }
        if (from >= to)
            continue;
        Uint8* p = static_cast<Uint8*>(dst->pixels) + static_cast<ptrdiff_t>(y) * dst->pitch +
                   static_cast<ptrdiff_t>(from) * paint.bpp;
        const uint8_t* cov = coverage.data.get() + static_cast<ptrdiff_t>(cy) * coverage.width +
                             static_cast<ptrdiff_t>(from - origin_x);
        run(paint, p, cov, static_cast<int>(to - from));
    }
}
