// The colour square of the panel: the current hue colour mixed toward white
// from top to bottom and toward black from right to left, rendered into the
// widget's own surface at each new hue. A left press or drag hands the mix
// under the pointer to the global `controller`.
#pragma once

#include "engine/color.h"
#include "engine/surface.h"
#include "widget/widget.h"

#include <SDL.h>

#include <cstdint>

class SaturationValuePicker : public Widget {
public:
    // Needs a positive width and height. The square stays unpainted until the
    // first set_hue_color.
    explicit SaturationValuePicker(const Rect& rect);

    // Repaints the whole square for color.
    void set_hue_color(const Color& color);

    // hue_color mixed toward white by tint, then toward black by shade: the
    // arithmetic of the square's pixels.
    Color color_at(uint8_t shade, uint8_t tint) const;

    void on_motion(const MotionEvent& e) override;
    void on_button(const ButtonEvent& e) override;
    void on_enter() override;
    void on_leave() override;
    void draw(SDL_Surface* screen) override;

    const Color& get_hue_color() const { return hue_color; }
    int get_marker_x() const { return marker_x; }
    int get_marker_y() const { return marker_y; }
    bool is_grabbed() const { return grabbed; }
    const SDL_Surface* get_surface() const { return surface.get(); }

private:
    // Puts the crosshair at (x, y), kept on the square, and reports its mix.
    void pick(int x, int y);

    Color hue_color;
    SurfacePtr surface;
    bool grabbed;
    int marker_x;
    int marker_y;
};
