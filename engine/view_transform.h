// How a view of a given size in screen pixels looks at the canvas: offset,
// zoom and rotation. Without rotation, canvas = screen / zoom - offset.
// Each transform owns its own record; copies are deep.
#pragma once

#include <memory>

#include "engine/vector2.h"

struct FloatRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

struct ViewTransformImpl;

class ViewTransform {
public:
    ViewTransform();
    ViewTransform(int width, int height);
    ViewTransform(const ViewTransform& other);
    ViewTransform& operator=(const ViewTransform& other);
    ~ViewTransform();

    void set_size(int width, int height);
    int width() const;
    int height() const;

    void center_on(const Vector2& canvas_point);
    // A zoom of 0 would map everything to infinity: it is ignored.
    void set_zoom(float zoom);
    float zoom() const;
    // Keeps the canvas point under screen_point where it is.
    void zoom_at(const Vector2& screen_point, float new_zoom);
    // Ignored for an empty rectangle or a view with no area.
    void fit(const FloatRect& canvas_rect);
    void set_rotation(float degrees);
    float rotation() const;

    FloatRect visible_rect() const;
    Vector2 center() const;
    Vector2 screen_to_canvas(const Vector2i& screen_point) const;

private:
    std::unique_ptr<ViewTransformImpl> impl;
};
