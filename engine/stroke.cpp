#include "engine/stroke.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

int canvas_coordinate_to_int(float v)
{
    // !(v >= low) also catches NaN.
    if (!(v >= -kMaxCanvasCoordinate))
        return -static_cast<int>(kMaxCanvasCoordinate);
    if (v > kMaxCanvasCoordinate)
        return static_cast<int>(kMaxCanvasCoordinate);
    return static_cast<int>(v);
}

Stroke::Stroke() : dabs(), bounds(0, 0, 0, 0) {}

void Stroke::add(const Dab& dab)
{
    const int ix = canvas_coordinate_to_int(dab.x);
    const int iy = canvas_coordinate_to_int(dab.y);
    if (dabs.empty()) {
        bounds = Rect(ix, iy, ix + 1, iy + 1);
    } else {
        bounds.left = std::min(bounds.left, ix);
        bounds.top = std::min(bounds.top, iy);
        bounds.right = std::max(bounds.right, ix + 1);
        bounds.bottom = std::max(bounds.bottom, iy + 1);
    }
    dabs.push_back(dab);
}

namespace {

// The spaced points of the segment p -> d, in single precision: the first at
// distance step - carry from p, then one every step, while k * step < dist + carry.
// Shared by the live and the whole-stroke spacing so that both emit the same
// points. A segment of length 0, of a length that is not finite, or with a step
// that is not positive emits nothing and keeps carry: dividing by such a
// length would place NaN points and shift the rest of the stroke. The points
// take the time now.
void space_segment(const Dab& p, const Dab& d, float spacing, float& carry, Uint32 now,
                   std::vector<Dab>& out)
{
    const float dx = d.x - p.x;
    const float dy = d.y - p.y;
    const float dist = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    const float step = spacing * p.pressure;
    if (!(dist > 0.0f) || !std::isfinite(dist) || !(step > 0.0f) || !std::isfinite(step))
        return;
    const float total = dist + carry;
    long n = 0;
    for (long k = 1; k <= kMaxSpacedDabsPerSegment && static_cast<float>(k) * step < total; ++k) {
        const float t = static_cast<float>(k) * (step / dist) - carry / dist;
        out.push_back(Dab{now, p.x + dx * t, p.y + dy * t, p.pressure});
        n = k;
    }
    carry = total - step * static_cast<float>(n);
}

}  // namespace

StrokeInterpolator::StrokeInterpolator(float s)
    : spacing(s), carry(0.0f), spaced_dabs(), input_dabs()
{}

void StrokeInterpolator::add(const Dab& dab)
{
    if (input_dabs.empty()) {
        spaced_dabs.push_back(dab);
        input_dabs.push_back(dab);
        return;
    }
    space_segment(input_dabs.back(), dab, spacing, carry, SDL_GetTicks(), spaced_dabs);
    input_dabs.push_back(dab);
}

std::vector<Dab> interpolate_stroke(const Stroke& stroke, float spacing)
{
    std::vector<Dab> out;
    const std::vector<Dab>& points = stroke.points();
    if (points.empty())
        return out;
    out.push_back(points.front());
    float carry = 0.0f;
    // One clock read for the whole stroke: nothing reads the times of spaced
    // points, and a read per segment cost four times the spacing itself.
    const Uint32 now = points.size() > 1 ? SDL_GetTicks() : 0;
    for (size_t i = 1; i < points.size(); ++i)
        space_segment(points[i - 1], points[i], spacing, carry, now, out);
    return out;
}
