// The canvas navigator: a point-sampled thumbnail of the whole canvas that
// centres the canvas view on the point under the pointer while button 1 is
// held on it. Owns its thumbnail surface. Needs the globals `canvas` and
// `screen_buffer`; the canvas calls update_thumbnail after each stroke.
#pragma once

#include <SDL.h>

#include "client/tool.h"
#include "engine/rect.h"
#include "engine/surface.h"
#include "widget/widget.h"

class Navigation : public Widget {
public:
    explicit Navigation(const Rect& rect);
    ~Navigation() override;

    // Rebuilds the thumbnail from the canvas and marks the navigator dirty.
    void update_thumbnail();

    void on_motion(const MotionEvent& e) override;
    void on_button(const ButtonEvent& e) override;
    void on_enter() override;
    void on_leave() override;
    void draw(SDL_Surface* screen) override;

    SDL_Surface* get_thumbnail() const { return thumbnail.get(); }
    bool is_dragging() const { return dragging; }
    // The canvas point that navigator position (x, y) stands for.
    Point canvas_point(int x, int y) const;

private:
    SurfacePtr thumbnail;  // 24-bit, the widget's size
    bool dragging;
};
