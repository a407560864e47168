// The brush preview: the local brush's mask as a grey picture, full coverage
// black on a white ground, copied into the widget's own surface. It keeps no
// reference to the mask and takes no input.
#pragma once

#include "engine/grayscale_buffer.h"
#include "engine/surface.h"
#include "widget/widget.h"

#include <SDL.h>

class BrushWidget : public Widget {
public:
    // Needs a positive width and height; the picture is painted by the first set_mask.
    explicit BrushWidget(const Rect& rect);

    // Shows mask centred; a side larger than the preview is shown from its
    // start, not scaled.
    void set_mask(const GrayscaleBuffer& mask);

    void on_motion(const MotionEvent& e) override;
    void on_button(const ButtonEvent& e) override;
    void on_enter() override;
    void on_leave() override;
    void draw(SDL_Surface* screen) override;

    const SDL_Surface* get_surface() const { return surface.get(); }

private:
    SurfacePtr surface;
};
