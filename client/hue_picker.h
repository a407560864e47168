// The hue bar of the panel: every hue side by side, rendered once into the
// widget's own surface. A left press or drag hands the hue under the pointer to
// the global `controller`; the bar computes no painting colour itself.
#pragma once

#include "engine/surface.h"
#include "widget/widget.h"

#include <SDL.h>

#include <cstdint>

class HuePicker : public Widget {
public:
    // Needs a positive width and height.
    explicit HuePicker(const Rect& rect);

    // Moves the marker to hue's column; reports nothing.
    void set_hue(uint8_t hue);

    void on_motion(const MotionEvent& e) override;
    void on_button(const ButtonEvent& e) override;
    void on_enter() override;
    void on_leave() override;
    void draw(SDL_Surface* screen) override;

    // Hue of column x from the left edge; x is not limited, and beyond the
    // ends the hue wraps round (hue is circular).
    uint8_t hue_at(int x) const;

    int get_marker_x() const { return marker_x; }
    bool is_grabbed() const { return grabbed; }
    const SDL_Surface* get_surface() const { return surface.get(); }

private:
    // Marker at the raw pointer column x, and its hue to the panel.
    void pick(int x);

    SurfacePtr surface;
    bool grabbed;
    int marker_x;
};
