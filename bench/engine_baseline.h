// The engine's stamping, compositing and stroke drawing as they were before
// they were rewritten for speed: the baselines that the engine benchmarks
// measure today's code against, side by side in one run. Only the benchmarks
// use this; it gives the same bytes as the engine, which they check.
#pragma once

#include "engine/brush.h"
#include "engine/color.h"
#include "engine/grayscale_buffer.h"
#include "engine/rect.h"
#include "engine/row_kernels.h"
#include "engine/stroke.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace baseline {

// The row loop of the add-a-quarter blend is the engine's plain loop, kept as
// it was; the compiler vectorises it by widening to 16 bits, comparing and
// selecting.
inline void blend_row_add_quarter(uint8_t* d, const uint8_t* s, int n)
{
    add_quarter_row(d, s, n, RowPath::plain);
}

// GrayscaleBuffer::blend in mode 1: the whole mask, clipped, a row at a time
// through a function pointer chosen by the mode.
__attribute__((noinline)) inline void
blend_add_quarter(GrayscaleBuffer& dst, const GrayscaleBuffer& src, int x, int y, int mode)
{
    void (*blend_row)(uint8_t*, const uint8_t*, int) = nullptr;
    if (mode == GrayscaleBuffer::ADD_QUARTER)
        blend_row = blend_row_add_quarter;
    const long long left = std::max<long long>(x, 0);
    const long long top = std::max<long long>(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + src.width, dst.width);
    const long long bottom =
        std::min<long long>(static_cast<long long>(y) + src.height, dst.height);
    if (!blend_row || left >= right || top >= bottom)
        return;
    const int n = static_cast<int>(right - left);
    for (long long r = top; r < bottom; ++r) {
        uint8_t* d = dst.data.get() + static_cast<size_t>(r) * dst.width + left;
        const uint8_t* s = src.data.get() + static_cast<size_t>(r - y) * src.width + (left - x);
        blend_row(d, s, n);
    }
}

// The spacing of a whole stroke is the engine's, which read the clock once
// for every segment.
inline std::vector<Dab> interpolate_stroke(const Stroke& stroke, float spacing)
{
    for (size_t i = 1; i < stroke.size(); ++i)
        benchmark::DoNotOptimize(SDL_GetTicks());
    return ::interpolate_stroke(stroke, spacing);
}

// StrokeBuffer::render: every stamp blends the whole mask.
inline void render(GrayscaleBuffer& coverage, const Stroke& s, const Brush& b)
{
    const GrayscaleBuffer* mask = b.mask();
    if (!mask)
        return;
    const auto stamp = [&](const Dab& d) {
        blend_add_quarter(coverage, *mask,
                          canvas_coordinate_to_int(d.x - static_cast<float>(mask->width / 2)),
                          canvas_coordinate_to_int(d.y - static_cast<float>(mask->height / 2)),
                          GrayscaleBuffer::ADD_QUARTER);
    };
    if (b.tool == 0) {
        for (const Dab& d : s.points())
            stamp(d);
    } else if (b.tool == 1) {
        for (const Dab& d : baseline::interpolate_stroke(s, b.spacing()))
            stamp(d);
    }
}

// composite_coverage: every pixel of the rectangle, in 16-bit lanes with
// unpacking and packing, the weights spread by shuffles.
// Byte offsets of red, green and blue within a pixel of dst, which the engine
// takes from the surface; here the caller names them.
struct ChannelOrder {
    int r, g, b;
};

#if defined(__SSE2__)
// The blend formula of blend_bytes on sixteen bytes at once, in 16-bit lanes: the sum
// is at most 255 * 255, and v / 255 == (v * 0x8081) >> 23 for every 16-bit v.
// k_lo and k_hi are the paint bytes of the low and high eight lanes.
inline __m128i blend16(__m128i d, __m128i a, __m128i k_lo, __m128i k_hi)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(0x8081));
    const __m128i d_lo = _mm_unpacklo_epi8(d, zero);
    const __m128i d_hi = _mm_unpackhi_epi8(d, zero);
    const __m128i a_lo = _mm_unpacklo_epi8(a, zero);
    const __m128i a_hi = _mm_unpackhi_epi8(a, zero);
    const __m128i v_lo = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, a_lo), d_lo),
                                       _mm_mullo_epi16(a_lo, k_lo));
    const __m128i v_hi = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, a_hi), d_hi),
                                       _mm_mullo_epi16(a_hi, k_hi));
    return _mm_packus_epi16(_mm_srli_epi16(_mm_mulhi_epu16(v_lo, reciprocal), 7),
                            _mm_srli_epi16(_mm_mulhi_epu16(v_hi, reciprocal), 7));
}
#endif

// Composites rows of one rectangle. Every byte of a pixel gets a weight: a of
// its pixel on the three colour bytes, 0 on a fourth byte, which so keeps its
// value. The arithmetic then runs over contiguous bytes, sixteen at a time where
// SSE2 is there (it is on every x86-64), with exactly the same integer results.
class RowCompositor {
public:
    RowCompositor(int pixels, int bytes_per_pixel, const ChannelOrder& order, const Color& color,
                  unsigned opacity)
        : bpp(bytes_per_pixel), weights(static_cast<size_t>(pixels) * bytes_per_pixel + 4)
    {
        k[order.r] = color.r;
        k[order.g] = color.g;
        k[order.b] = color.b;
        Uint8 on[4] = {0, 0, 0, 0};
        on[order.r] = on[order.g] = on[order.b] = 0xff;
        // a = c * opacity / 255, truncating, laid on the colour bytes of a pixel
        for (unsigned c = 0; c < 256; ++c) {
            const Uint8 a = static_cast<Uint8>(c * opacity / 255);
            const Uint8 bytes[4] = {Uint8(on[0] & a), Uint8(on[1] & a), Uint8(on[2] & a),
                                    Uint8(on[3] & a)};
            std::memcpy(&weight_of[c], bytes, 4);
        }
#if defined(__SSE2__)
        // Paint bytes of a block of 16 pixels, eight 16-bit lanes per entry.
        for (int h = 0; h < 2 * bpp; ++h) {
            short lanes[8];
            for (int l = 0; l < 8; ++l)
                lanes[l] = k[(8 * h + l) % bpp];
            paint[h] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
        }
        opacity_lanes = _mm_set1_epi16(static_cast<short>(opacity));
        Uint32 mask;
        std::memcpy(&mask, on, 4);
        colour_bytes = _mm_set1_epi32(static_cast<int>(mask));
#endif
    }

    // n pixels of one row: p the first pixel's bytes, cov its coverage.
    void run(Uint8* p, const uint8_t* cov, int n)
    {
        int x = 0;
#if defined(__SSE2__)
        x = bpp == 4 ? run_4(p, cov, n) : run_3(p, cov, n);
#endif
        if (x == n)
            return;
        Uint8* w = weights.data();
        const int rest = n - x;
        // weights[i * bpp + j] = a(cov[x + i]) on the colour bytes j; four bytes
        // stored per pixel, the fourth overwritten by the next 3-byte pixel
        for (int i = 0; i < rest; ++i)
            std::memcpy(w + static_cast<size_t>(i) * bpp, &weight_of[cov[x + i]], 4);
        blend_bytes(p + static_cast<size_t>(x) * bpp, w, static_cast<size_t>(rest) * bpp);
    }

private:
    // bytes = ((255 - w) * byte + w * k) / 255, truncating; byte i of the run
    // takes paint byte k[i % bpp] (the run starts on a pixel)
    void blend_bytes(Uint8* p, const Uint8* w, size_t count) const
    {
        size_t i = 0;
#if defined(__SSE2__)
        const size_t block = 16 * static_cast<size_t>(bpp);
        for (; i + block <= count; i += block)
            for (int b = 0; b < bpp; ++b) {
                __m128i* q = reinterpret_cast<__m128i*>(p + i + 16 * b);
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i + 16 * b));
                _mm_storeu_si128(q, blend16(_mm_loadu_si128(q), a, paint[2 * b], paint[2 * b + 1]));
            }
#endif
        for (; i < count; ++i)
            p[i] = static_cast<Uint8>(((255u - w[i]) * p[i] + unsigned(w[i]) * k[i % bpp]) / 255u);
    }

#if defined(__SSE2__)
    // 4-byte pixels, 16 at a time, weights made in registers:
    // a = c * opacity / 255 per pixel, spread on its four bytes, masked to the
    // colour bytes. Returns the pixels done.
    int run_4(Uint8* p, const uint8_t* cov, int n) const
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(0x8081));
        int x = 0;
        for (; x + 16 <= n; x += 16) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cov + x));
            const __m128i a_lo = _mm_srli_epi16(
                _mm_mulhi_epu16(_mm_mullo_epi16(_mm_unpacklo_epi8(c, zero), opacity_lanes),
                                reciprocal),
                7);
            const __m128i a_hi = _mm_srli_epi16(
                _mm_mulhi_epu16(_mm_mullo_epi16(_mm_unpackhi_epi8(c, zero), opacity_lanes),
                                reciprocal),
                7);
            const __m128i a = _mm_packus_epi16(a_lo, a_hi);
            const __m128i pairs_lo = _mm_unpacklo_epi8(a, a);
            const __m128i pairs_hi = _mm_unpackhi_epi8(a, a);
            const __m128i spread[4] = {
                _mm_unpacklo_epi16(pairs_lo, pairs_lo), _mm_unpackhi_epi16(pairs_lo, pairs_lo),
                _mm_unpacklo_epi16(pairs_hi, pairs_hi), _mm_unpackhi_epi16(pairs_hi, pairs_hi)};
            for (int b = 0; b < 4; ++b) {
                __m128i* q = reinterpret_cast<__m128i*>(p + 4 * x + 16 * b);
                const __m128i w = _mm_and_si128(spread[b], colour_bytes);
                _mm_storeu_si128(q, blend16(_mm_loadu_si128(q), w, paint[0], paint[1]));
            }
        }
        return x;
    }

    // 3-byte pixels, 16 at a time (48 bytes, six groups of eight 16-bit lanes):
    // a = c * opacity / 255 per pixel, spread on its three bytes by shuffles,
    // then per lane byte = ((255 - a) * byte + a * k) / 255. Returns the pixels done.
    int run_3(Uint8* p, const uint8_t* cov, int n) const
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi16(255);
        const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(0x8081));
        int x = 0;
        for (; x + 16 <= n; x += 16) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cov + x));
            __m128i spread[6];
            for (int h = 0; h < 2; ++h) {
                const __m128i c16 = h ? _mm_unpackhi_epi8(c, zero) : _mm_unpacklo_epi8(c, zero);
                // a0..a7 of eight pixels
                const __m128i a = _mm_srli_epi16(
                    _mm_mulhi_epu16(_mm_mullo_epi16(c16, opacity_lanes), reciprocal), 7);
                // a0 a0 a0 a1 a1 a1 a2 a2 | a2 a3 a3 a3 a4 a4 a4 a5 | a5 a5 a6 a6 a6 a7 a7 a7
                spread[3 * h] = _mm_shufflehi_epi16(
                    _mm_shufflelo_epi16(_mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 1, 0)),
                                        _MM_SHUFFLE(1, 0, 0, 0)),
                    _MM_SHUFFLE(2, 2, 1, 1));
                spread[3 * h + 1] = _mm_shufflehi_epi16(
                    _mm_shufflelo_epi16(_mm_shuffle_epi32(a, _MM_SHUFFLE(3, 2, 2, 1)),
                                        _MM_SHUFFLE(1, 1, 1, 0)),
                    _MM_SHUFFLE(1, 0, 0, 0));
                spread[3 * h + 2] = _mm_shufflehi_epi16(
                    _mm_shufflelo_epi16(_mm_shuffle_epi32(a, _MM_SHUFFLE(3, 3, 3, 2)),
                                        _MM_SHUFFLE(2, 2, 1, 1)),
                    _MM_SHUFFLE(1, 1, 1, 0));
            }
            for (int b = 0; b < 3; ++b) {
                __m128i* q = reinterpret_cast<__m128i*>(p + 3 * x + 16 * b);
                const __m128i d = _mm_loadu_si128(q);
                __m128i out[2];
                for (int h = 0; h < 2; ++h) {
                    const __m128i a = spread[2 * b + h];
                    const __m128i d16 = h ? _mm_unpackhi_epi8(d, zero) : _mm_unpacklo_epi8(d, zero);
                    const __m128i v = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(full, a), d16),
                                                    _mm_mullo_epi16(a, paint[2 * b + h]));
                    out[h] = _mm_srli_epi16(_mm_mulhi_epu16(v, reciprocal), 7);
                }
                _mm_storeu_si128(q, _mm_packus_epi16(out[0], out[1]));
            }
        }
        return x;
    }

    __m128i paint[8];
    __m128i opacity_lanes;
    __m128i colour_bytes;
#endif
    const int bpp;
    Uint8 k[4] = {0, 0, 0, 0};
    std::vector<Uint8> weights;
    Uint32 weight_of[256];
};

inline void composite_coverage(SDL_Surface* dst, const Rect& rect, const GrayscaleBuffer& coverage,
                               int origin_x, int origin_y, const Color& color, unsigned opacity,
                               const ChannelOrder& order)
{
    const int bpp = dst->format->BytesPerPixel;
    const int n = rect.width();
    RowCompositor rows(n, bpp, order, color, opacity);
    // Row y of dst at pixels + y * pitch, bpp bytes per pixel; the coverage of
    // pixel (x, y) at (x - origin_x, y - origin_y), one byte per value.
    for (int y = rect.top; y < rect.bottom; ++y) {
        Uint8* p = static_cast<Uint8*>(dst->pixels) + static_cast<ptrdiff_t>(y) * dst->pitch +
                   static_cast<ptrdiff_t>(rect.left) * bpp;
        const uint8_t* cov = coverage.data.get() +
                             static_cast<ptrdiff_t>(y - origin_y) * coverage.width +
                             (rect.left - origin_x);
        rows.run(p, cov, n);
    }
}

// Canvas::apply_stroke: clear, render and composite the stroke's whole
// rectangle grown by half the brush size.
inline void apply_stroke(SDL_Surface* surface, GrayscaleBuffer& coverage, const Stroke& stroke,
                         const Brush& brush)
{
    if (!brush.mask())
        return;
    const long long h = brush.size() / 2;
    const Rect& b = stroke.bbox();
    const Rect r(static_cast<int>(std::max<long long>(b.left - h, 0)),
                 static_cast<int>(std::max<long long>(b.top - h, 0)),
                 static_cast<int>(std::min<long long>(b.right + h, surface->w)),
                 static_cast<int>(std::min<long long>(b.bottom + h, surface->h)));
    coverage.fill_rect(r, 0);
    render(coverage, stroke, brush);
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    SDL_LockSurface(surface);
    composite_coverage(surface, r, coverage, 0, 0, brush.color, brush.opacity,
                       ChannelOrder{0, 1, 2});
    SDL_UnlockSurface(surface);
}

}  // namespace baseline
