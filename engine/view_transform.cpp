/*
 * Maps between a view's screen pixels and canvas coordinates through a privately held record of
 * size, offset, zoom and rotation in degrees. Without rotation a canvas point is screen / zoom -
 * offset, and center_on, zoom_at and fit each solve that relation for the offset they need. Of the
 * shown methods, only screen_to_canvas uses rotation, turning the point about the view's
 * whole-pixel middle first.
 */
#include "engine/view_transform.h"

#include <cmath>

struct ViewTransformImpl {
    int width = 1;
    int height = 1;
    float offset_x = 0.0f;
    float offset_y = 0.0f;
    float zoom = 1.0f;
    float rotation = 0.0f;
};

namespace {

constexpr double kPi = 3.14159265358979323846;

// The view's middle as whole pixels: half a pixel left of or above the exact
// middle for an odd size.
float half(int size)
{
    // Integer division, so sizes 4 and 5 both give 2.
    return static_cast<float>(size / 2);
}

}  // namespace

ViewTransform::ViewTransform() : impl(new ViewTransformImpl) {}

ViewTransform::ViewTransform(int width, int height) : impl(new ViewTransformImpl)
{
    impl->width = width;
    impl->height = height;
}

ViewTransform::ViewTransform(const ViewTransform& other) : impl(new ViewTransformImpl(*other.impl))
{}

ViewTransform& ViewTransform::operator=(const ViewTransform& other)
{
    *impl = *other.impl;
    return *this;
}

ViewTransform::~ViewTransform() = default;

void ViewTransform::set_size(int width, int height)
{
    impl->width = width;
    impl->height = height;
}

int ViewTransform::width() const
{
    return impl->width;
}
int ViewTransform::height() const
{
    return impl->height;
}

void ViewTransform::center_on(const Vector2& canvas_point)
{
    // Solves canvas = half / zoom - offset so the view's middle shows canvas_point: width 100,
    // zoom 2, x 10 gives offset_x = 50 / 2 - 10 = 15.
    impl->offset_x = half(impl->width) / impl->zoom - canvas_point.x;
    impl->offset_y = half(impl->height) / impl->zoom - canvas_point.y;
}

void ViewTransform::set_zoom(float zoom)
{
    if (zoom == 0.0f)
        return;
    impl->zoom = zoom;
}

float ViewTransform::zoom() const
{
    return impl->zoom;
}

void ViewTransform::zoom_at(const Vector2& screen_point, float new_zoom)
{
    if (new_zoom == 0.0f)
        return;
    float old_zoom = impl->zoom;
    impl->zoom = new_zoom;
    // The point's canvas x was sx / old - offset; adding sx / new - sx / old keeps it. For sx 100
    // going from zoom 1 to 2, offset_x changes by 50 - 100 = -50.
    impl->offset_x += screen_point.x / new_zoom - screen_point.x / old_zoom;
    impl->offset_y += screen_point.y / new_zoom - screen_point.y / old_zoom;
}

void ViewTransform::fit(const FloatRect& canvas_rect)
{
    float cx = (canvas_rect.left + canvas_rect.right) * 0.5f;
    float cy = (canvas_rect.top + canvas_rect.bottom) * 0.5f;
    float rw = canvas_rect.right - canvas_rect.left;
    float rh = canvas_rect.bottom - canvas_rect.top;
    float w = static_cast<float>(impl->width);
    float h = static_cast<float>(impl->height);
    if (!(rw > 0.0f && rh > 0.0f && w > 0.0f && h > 0.0f))
        return;
    // The smaller fitting zoom wins: view 200x100 and rectangle 50x50 give 0.5 > 1 false, so zoom
    // = 100 / 50 = 2.
    float zoom = h / w > rh / rw ? w / rw : h / rh;
    if (zoom == 0.0f || !std::isfinite(zoom))
        return;
    impl->zoom = zoom;
    // The exact middle w / 2 rather than half(), so the rectangle's centre sits mid-view even for
    // an odd width.
    impl->offset_x = w / (2.0f * zoom) - cx;
    impl->offset_y = h / (2.0f * zoom) - cy;
}

void ViewTransform::set_rotation(float degrees)
{
    impl->rotation = degrees;
}
float ViewTransform::rotation() const
{
    return impl->rotation;
}

FloatRect ViewTransform::visible_rect() const
{
    float w = static_cast<float>(impl->width);
    float h = static_cast<float>(impl->height);
    return FloatRect{-impl->offset_x, -impl->offset_y, w / impl->zoom - impl->offset_x,
                     h / impl->zoom - impl->offset_y};
}

Vector2 ViewTransform::center() const
{
    return Vector2{half(impl->width) / impl->zoom - impl->offset_x,
                   half(impl->height) / impl->zoom - impl->offset_y};
}

Vector2 ViewTransform::screen_to_canvas(const Vector2i& screen_point) const
{
    // The negated rotation in radians: the screen turns back onto the canvas.
    double a = static_cast<double>(impl->rotation / -180.0f) * kPi;
    float n = static_cast<float>(std::sin(a));
    float c = static_cast<float>(std::cos(a));
    float hw = half(impl->width);
    float hh = half(impl->height);
    float dx = static_cast<float>(screen_point.x) - hw;
    float dy = static_cast<float>(screen_point.y) - hh;
    // Rotates the offset from the middle, then maps it as without rotation.
    float rx = c * dx - n * dy;
    float ry = n * dx + c * dy;
    return Vector2{(hw + rx) / impl->zoom - impl->offset_x,
                   (hh + ry) / impl->zoom - impl->offset_y};
}
