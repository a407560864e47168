// A push button: a background showing up, down or hovered, with an icon over it.
// The button loads and frees its own three backgrounds; the icon and the
// callback stay the caller's and must outlive the button. A callback is required.
#pragma once

#include "engine/surface.h"
#include "widget/widget.h"

#include <SDL.h>

class Button;

// Hears every press and release of the left mouse button on a button.
class ButtonCallback {
public:
    virtual ~ButtonCallback() = default;
    virtual void on_press(Button* button) = 0;
    // The pointer may be anywhere: the press grabbed the mouse.
    virtual void on_release(Button* button) = 0;
    // Right after every on_release.
    virtual void on_click(Button* button) = 0;
};

class Button : public Widget {
public:
    // Loads "data/icons/up.png", "data/icons/down.png" and "data/icons/hover.png"
    // from the working directory; a file that cannot be loaded shows no background.
    Button(SDL_Surface* icon, const Rect& rect, ButtonCallback* callback);
    ~Button() override;

    void on_motion(const MotionEvent& e) override;
    void on_button(const ButtonEvent& e) override;
    void on_enter() override;
    void on_leave() override;
    void draw(SDL_Surface* surface) override;

    int get_state() const { return state; }  // 0 up, 1 down
    bool is_hovered() const { return hover; }

private:
    ButtonCallback* callback;
    int state;
    bool hover;
    SurfacePtr image_up;
    SurfacePtr image_down;
    SurfacePtr image_hover;
    SDL_Surface* icon;
};
