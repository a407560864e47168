#include "engine/stroke_buffer.h"

#include "engine/coverage_composite.h"
#include "engine/fatal_assert.h"

#include <algorithm>

namespace {

// Top-left of a mask centred on (x, y): the halves are integer quotients, the
// subtraction single precision, the conversion truncating (and clamped).
void stamp(GrayscaleBuffer& coverage, const GrayscaleBuffer& mask, float x, float y)
{
    const int column = canvas_coordinate_to_int(x - static_cast<float>(mask.width / 2));
    const int row = canvas_coordinate_to_int(y - static_cast<float>(mask.height / 2));
    coverage.blend(mask, column, row, GrayscaleBuffer::ADD_QUARTER);
}

void stamp_all(GrayscaleBuffer& coverage, const GrayscaleBuffer& mask,
               std::vector<Dab>::const_iterator first, std::vector<Dab>::const_iterator last)
{
    for (; first != last; ++first)
        stamp(coverage, mask, first->x, first->y);
}

}  // namespace

StrokeBuffer::StrokeBuffer(int width, int height)
    : coverage(new GrayscaleBuffer(width, height, 0)), stroke(new Stroke()), brush(nullptr),
      interpolator()
{}

StrokeBuffer::~StrokeBuffer() = default;

void StrokeBuffer::set_brush(Brush* b)
{
    brush = b;
}

void StrokeBuffer::clear(const Rect& rect)
{
    coverage->fill_rect(rect, 0);
}

void StrokeBuffer::add(const Dab& dab)
{
    stroke->add(dab);
    if (!brush)
        return;
    const GrayscaleBuffer* mask = brush->mask();
    switch (brush->tool) {
    case 0:
        if (mask)
            stamp(*coverage, *mask, dab.x, dab.y);
        break;
    case 1: {
        if (!interpolator)
            interpolator.reset(new StrokeInterpolator(brush->spacing()));
        const size_t before = interpolator->output().size();
        interpolator->add(dab);
        const std::vector<Dab>& spaced = interpolator->output();
        if (mask)
            stamp_all(*coverage, *mask, spaced.begin() + before, spaced.end());
        break;
    }
    default:
        break;
    }
}

void StrokeBuffer::finish()
{
    coverage->fill(0);
    stroke.reset(new Stroke());
    interpolator.reset();
}

void StrokeBuffer::render(const Stroke& s, const Brush& b)
{
    const GrayscaleBuffer* mask = b.mask();
    if (!mask)
        return;
    if (b.tool == 0) {
        stamp_all(*coverage, *mask, s.points().begin(), s.points().end());
    } else if (b.tool == 1) {
        const std::vector<Dab> spaced = interpolate_stroke(s, b.spacing());
        stamp_all(*coverage, *mask, spaced.begin(), spaced.end());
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
                       *coverage, nullptr, origin_x, origin_y, brush->color, brush->opacity);
    SDL_UnlockSurface(dst);
}
