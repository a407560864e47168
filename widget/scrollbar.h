// A display-only scroll bar: a grey trough with a black thumb showing which part
// [position, position + page_size) of the range [min, max) is visible. It takes
// no input; its owner moves it. An empty range (max == min) shows no thumb.
#pragma once

#include "widget/widget.h"

class Scrollbar : public Widget {
public:
    // vertical 0: the thumb moves along x; any other value: along y.
    // Starts at the middle of the range.
    Scrollbar(int min, int max, int page_size, int vertical, const Rect& rect);
    ~Scrollbar() override;

    void on_motion(const MotionEvent& e) override;
    void on_button(const ButtonEvent& e) override;
    void on_enter() override;
    void on_leave() override;
    void draw(SDL_Surface* surface) override;

    // Not clamped: a thumb outside the trough is cut at the bar's edges.
    void set_position(int position);
    int get_position() const { return position; }

    // The thumb for the current position, in window pixels.
    SDL_Rect thumb_rect() const;

private:
    int min;
    int max;
    int page_size;
    int vertical;
    int position;
};
