#include "engine/grayscale_buffer.h"

#include "engine/row_kernels.h"

#include <algorithm>
#include <cstring>

namespace {

size_t value_count(int width, int height)
{
    FATAL_ASSERT(width >= 0 && height >= 0);
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// A pixel of any SDL depth as the 32-bit value SDL_GetRGBA expects. Brush
// images arrive in whatever depth their file has (palettes, 16-bit BMPs,
// 24-bit RGB, 32-bit RGBA), and SDL's own format then gives the channels;
// 24-bit pixels are assembled in host byte order, as SDL itself does.
Uint32 read_pixel(const Uint8* p, int bytes_per_pixel)
{
    switch (bytes_per_pixel) {
    case 1:
        return *p;
    case 2:
        return *reinterpret_cast<const Uint16*>(p);
    case 3:
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
        return (Uint32(p[0]) << 16) | (Uint32(p[1]) << 8) | Uint32(p[2]);
#else
        return Uint32(p[0]) | (Uint32(p[1]) << 8) | (Uint32(p[2]) << 16);
#endif
    default:
        return *reinterpret_cast<const Uint32*>(p);
    }
}

// The clipped overlap of a source placed at (x, y) with a destination, worked
// out in 64 bits so that no placement can overflow.
struct Overlap {
    int left, top, right, bottom;  // destination columns and rows, right/bottom exclusive
    bool empty() const { return left >= right || top >= bottom; }
};

Overlap overlap(int dst_width, int dst_height, int src_width, int src_height, int x, int y)
{
    const long long left = std::max<long long>(x, 0);
    const long long top = std::max<long long>(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + src_width, dst_width);
    const long long bottom =
        std::min<long long>(static_cast<long long>(y) + src_height, dst_height);
    if (left >= right || top >= bottom)
        return Overlap{0, 0, 0, 0};
    return Overlap{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                   static_cast<int>(bottom)};
}

// The row blends: n values of one byte each, d and s contiguous and not
// overlapping (a buffer never blends into itself). Saturation keeps every
// result a byte, so the loops need no other check and vectorise.

void blend_row_copy(uint8_t* d, const uint8_t* s, int n)
{
    // d = s
    std::memcpy(d, s, static_cast<size_t>(n));
}

void blend_row_add_quarter(uint8_t* d, const uint8_t* s, int n)
{
    // d = min(255, d + s / 4), one byte per value
    add_quarter_row(d, s, n);
}

void blend_row_add(uint8_t* d, const uint8_t* s, int n)
{
    // d = min(255, d + s), one byte per value
    for (int i = 0; i < n; ++i) {
        const unsigned v = unsigned(d[i]) + unsigned(s[i]);
        d[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
}

void blend_row_subtract(uint8_t* d, const uint8_t* s, int n)
{
    // d = max(0, d - s), one byte per value
    for (int i = 0; i < n; ++i) {
        const int v = int(d[i]) - int(s[i]);
        d[i] = static_cast<uint8_t>(v < 0 ? 0 : v);
    }
}

}  // namespace

GrayscaleBuffer::GrayscaleBuffer(int w, int h, uint8_t value)
    : width(w), height(h), data(new uint8_t[value_count(w, h)])
{
    fill(value);
}

GrayscaleBuffer::GrayscaleBuffer(SDL_Surface* surface)
    : width(surface->w), height(surface->h), data(new uint8_t[value_count(surface->w, surface->h)])
{
    SDL_LockSurface(surface);
    const int bpp = surface->format->BytesPerPixel;
    const Uint8* pixels = static_cast<const Uint8*>(surface->pixels);
    for (int y = 0; y < height; ++y) {
        const Uint8* row = pixels + static_cast<size_t>(y) * surface->pitch;
        uint8_t* out = data.get() + static_cast<size_t>(y) * static_cast<size_t>(width);
        // value = (255 - (r + g + b) / 3) * a / 255, truncating; bpp bytes per
        // pixel in the surface's own format, rows at its pitch
        for (int x = 0; x < width; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(read_pixel(row + x * bpp, bpp), surface->format, &r, &g, &b, &a);
            out[x] = static_cast<uint8_t>((255 - (r + g + b) / 3) * a / 255);
        }
    }
    SDL_UnlockSurface(surface);
}

GrayscaleBuffer::~GrayscaleBuffer() = default;

void GrayscaleBuffer::fill(uint8_t value)
{
    std::memset(data.get(), value, value_count(width, height));
}

void GrayscaleBuffer::fill_rect(const Rect& rect, uint8_t value)
{
    Rect r = rect;
    r.intersect(Rect(0, 0, width, height));
    if (r.empty())
        return;
    for (int y = r.top; y < r.bottom; ++y)
        std::memset(data.get() + static_cast<size_t>(y) * width + r.left, value,
                    static_cast<size_t>(r.right - r.left));
}

// Stamping a brush mask into a canvas-sized coverage ends here: the region is
// clipped once, then each mode walks whole rows of both buffers. The source's
// top-left value lands at (x, y); a placement partly outside uses only the
// source part that falls inside, from source column -x and row -y.
void GrayscaleBuffer::blend(const GrayscaleBuffer& src, int x, int y, int mode)
{
    void (*blend_row)(uint8_t*, const uint8_t*, int) = nullptr;
    switch (mode) {
    case COPY:
        blend_row = blend_row_copy;
        break;
    case ADD_QUARTER:
        blend_row = blend_row_add_quarter;
        break;
    case ADD:
        blend_row = blend_row_add;
        break;
    case SUBTRACT:
        blend_row = blend_row_subtract;
        break;

    default:
        // Checked before clipping: a bad mode is a caller's fault even where
        // nothing overlaps.
        FATAL_ASSERT(!"Unknown blend mode");
    }

    // Placements come from stroke points clamped to +-2^30 and masks of at
    // most a few thousand values a side; overlap works in 64 bits anyway.
    const Overlap o = overlap(width, height, src.width, src.height, x, y);
    if (o.empty())
        return;
    const int n = o.right - o.left;
    for (int r = o.top; r < o.bottom; ++r) {
        uint8_t* d = data.get() + static_cast<size_t>(r) * width + o.left;
        const uint8_t* s = src.data.get() + static_cast<size_t>(r - y) * src.width + (o.left - x);
        blend_row(d, s, n);
    }
}
