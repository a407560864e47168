// The opacity strip of the panel: a colour blended over a checkerboard,
// transparent at the left end. A left press or drag writes the opacity under
// the pointer straight into `local_brush`, which must exist before the strip
// is made; the strip keeps no opacity of its own.
#pragma once

#include "engine/color.h"
#include "engine/surface.h"
#include "widget/widget.h"

#include <SDL.h>

#include <cstdint>

class AlphaPicker : public Widget {
public:
    // Needs a positive width and height. Paints the strip for yellow, which
    // also becomes the colour of `local_brush`, and puts the marker at the
    // brush's opacity.
    explicit AlphaPicker(const Rect& rect);

    // Makes color the colour of `local_brush` and repaints the strip for it.
    void set_color(const Color& color);

    void on_motion(const MotionEvent& e) override;
    void on_button(const ButtonEvent& e) override;
    void on_enter() override;
    void on_leave() override;
    void draw(SDL_Surface* screen) override;

    // Opacity of column x from the left edge: 0 at and left of the left end,
    // 255 at and right of the right end.
    uint8_t opacity_at(int x) const;

    int get_marker_x() const { return marker_x; }
    bool is_grabbed() const { return grabbed; }
    const SDL_Surface* get_surface() const { return surface.get(); }

private:
    // Marker and brush opacity from column x.
    void pick(int x);

    SurfacePtr surface;
    bool grabbed;
    int marker_x;
};
