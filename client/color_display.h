// The colour swatch: the current painting colour as a square over a second,
// background colour. Any press swaps the two through the global `controller`.
// The swatch paints straight onto the display and owns no surface.
#pragma once

#include "engine/color.h"
#include "widget/widget.h"

#include <SDL.h>

class ColorDisplay : public Widget {
public:
    explicit ColorDisplay(const Rect& rect);

    // Shows color as the foreground; only the panel's set_color calls this.
    void set_color(const Color& color);

    void on_motion(const MotionEvent& e) override;
    void on_button(const ButtonEvent& e) override;
    void on_enter() override;
    void on_leave() override;
    void draw(SDL_Surface* screen) override;

    const Color& get_foreground() const { return foreground; }
    const Color& get_background() const { return background; }

private:
    Color foreground;
    Color background;
};
