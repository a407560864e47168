#include "engine/stroke_buffer.h"

#include "engine/fatal_assert.h"
#include "engine/row_kernels.h"

#include <algorithm>
#include <cstring>

namespace {

bool is_empty(const CoverageSpan& span)
{
    return span.left >= span.right;
}

}  // namespace

StrokeBuffer::StrokeBuffer(int width, int height)
    : coverage(new GrayscaleBuffer(width, height, 0)), stroke(new Stroke()), brush(nullptr),
      interpolator(), stamped(static_cast<size_t>(height), CoverageSpan{0, 0}), mask_rows()
{}

StrokeBuffer::~StrokeBuffer() = default;

void StrokeBuffer::set_brush(const Brush* b)
{
    brush = b;
}

void StrokeBuffer::measure(const GrayscaleBuffer& mask)
{
    mask_rows.resize(static_cast<size_t>(mask.height));
    for (int r = 0; r < mask.height; ++r) {
        const uint8_t* s = mask.data.get() + static_cast<size_t>(r) * mask.width;
        int left = 0;
        int right = mask.width;
        while (left < right && s[left] < 4)
            ++left;
        while (right > left && s[right - 1] < 4)
            --right;
        mask_rows[static_cast<size_t>(r)] = CoverageSpan{left, right};
    }
}

// The mask's top-left lands at column (int)(x - (float)(width / 2)) and row
// (int)(y - (float)(height / 2)): integer halves, a single-precision
// subtraction, a truncating (and clamped) conversion. Each row blends
// min(255, d + s / 4) over the mask row's measured columns, clipped to the
// coverage, and widens the row's span by them; the other columns add 0.
void StrokeBuffer::stamp(const GrayscaleBuffer& mask, float x, float y)
{
    const long long column = canvas_coordinate_to_int(x - static_cast<float>(mask.width / 2));
    const long long row = canvas_coordinate_to_int(y - static_cast<float>(mask.height / 2));
    const int top = static_cast<int>(std::max<long long>(row, 0));
    const int bottom = static_cast<int>(std::min<long long>(row + mask.height, coverage->height));
    for (int r = top; r < bottom; ++r) {
        const CoverageSpan& m = mask_rows[static_cast<size_t>(r - row)];
        const long long from = std::max<long long>(column + m.left, 0);
        const long long to = std::min<long long>(column + m.right, coverage->width);
        if (from >= to)
            continue;
        uint8_t* d = coverage->data.get() + static_cast<size_t>(r) * coverage->width +
                     static_cast<size_t>(from);
        const uint8_t* s = mask.data.get() + static_cast<size_t>(r - row) * mask.width +
                           static_cast<size_t>(from - column);
        // Each row lies a canvas width below the last, out of reach of the
        // hardware's own fetching ahead: a mask too large to stay in cache
        // would wait on memory at every row.
        if (r + 2 < bottom) {
            prefetch(d + 2 * static_cast<size_t>(coverage->width));
            prefetch(s + 2 * static_cast<size_t>(mask.width));
        }
        add_quarter_row(d, s, static_cast<int>(to - from));
        CoverageSpan& span = stamped[static_cast<size_t>(r)];
        if (is_empty(span)) {
            span = CoverageSpan{static_cast<int>(from), static_cast<int>(to)};
        } else {
            span.left = std::min(span.left, static_cast<int>(from));
            span.right = std::max(span.right, static_cast<int>(to));
        }
    }
}

void StrokeBuffer::stamp_all(const GrayscaleBuffer& mask, std::vector<Dab>::const_iterator first,
                             std::vector<Dab>::const_iterator last)
{
    if (first == last)
        return;
    measure(mask);
    for (; first != last; ++first)
        stamp(mask, first->x, first->y);
}

// Only the stamped columns of each row can hold anything but 0, so clearing
// them clears the whole rectangle.
void StrokeBuffer::clear(const Rect& rect)
{
    Rect r = rect;
    r.intersect(Rect(0, 0, coverage->width, coverage->height));
    if (r.empty())
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        CoverageSpan& span = stamped[static_cast<size_t>(y)];
        const int from = std::max(span.left, r.left);
        const int to = std::min(span.right, r.right);
        if (from >= to)
            continue;
        std::memset(coverage->data.get() + static_cast<size_t>(y) * coverage->width + from, 0,
                    static_cast<size_t>(to - from));
        // A clear that cuts the span in the middle leaves it as wide as it was.
        if (from == span.left && to == span.right)
            span = CoverageSpan{0, 0};
        else if (from == span.left)
            span.left = to;
        else if (to == span.right)
            span.right = from;
    }
}

void StrokeBuffer::add(const Dab& dab)
{
    stroke->add(dab);
    if (!brush)
        return;
    const GrayscaleBuffer* mask = brush->mask();
    switch (brush->tool) {
    case 0:
        if (mask) {
            measure(*mask);
            stamp(*mask, dab.x, dab.y);
        }
        break;
    case 1: {
        if (!interpolator)
            interpolator.reset(new StrokeInterpolator(brush->spacing()));
        const size_t before = interpolator->output().size();
        interpolator->add(dab);
        const std::vector<Dab>& spaced = interpolator->output();
        if (mask)
            stamp_all(*mask, spaced.begin() + static_cast<std::ptrdiff_t>(before), spaced.end());
        break;
    }
    default:
        break;
    }
}

void StrokeBuffer::finish()
{
    // The whole coverage becomes 0: only the stamped columns are not yet.
    for (int y = 0; y < coverage->height; ++y) {
        CoverageSpan& span = stamped[static_cast<size_t>(y)];
        if (!is_empty(span))
            std::memset(coverage->data.get() + static_cast<size_t>(y) * coverage->width + span.left,
                        0, static_cast<size_t>(span.right - span.left));
        span = CoverageSpan{0, 0};
    }
    stroke.reset(new Stroke());
    interpolator.reset();
}

void StrokeBuffer::render(const Stroke& s, const Brush& b)
{
    const GrayscaleBuffer* mask = b.mask();
    if (!mask)
        return;
    if (b.tool == 0) {
        stamp_all(*mask, s.points().begin(), s.points().end());
    } else if (b.tool == 1) {
        const std::vector<Dab> spaced = interpolate_stroke(s, b.spacing());
        stamp_all(*mask, spaced.begin(), spaced.end());
    }
}

void StrokeBuffer::composite(SDL_Surface* dst, const Rect& rect, int origin_x, int origin_y)
{
    SDL_LockSurface(dst);
    FATAL_ASSERT(rect.left >= 0);

    // The callers clip; clipping again to dst and to the shifted coverage costs
    // nothing per pixel and keeps a wrong rectangle from writing outside either.
    const long long left = std::max<long long>({rect.left, 0, origin_x});
    const long long top = std::max<long long>({rect.top, 0, origin_y});
    const long long right = std::min<long long>(
        {rect.right, dst->w, static_cast<long long>(origin_x) + coverage->width});
    const long long bottom = std::min<long long>(
        {rect.bottom, dst->h, static_cast<long long>(origin_y) + coverage->height});
    const int bpp = dst->format->BytesPerPixel;
    if (!brush || left >= right || top >= bottom || (bpp != 3 && bpp != 4)) {
        SDL_UnlockSurface(dst);
        return;
    }

    composite_coverage(dst,
                       Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                            static_cast<int>(bottom)),
                       *coverage, stamped.data(), origin_x, origin_y, brush->color, brush->opacity);
    SDL_UnlockSurface(dst);
}
