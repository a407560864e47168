// The base of every element of the client's window: a fixed rectangle in window
// pixels, a dirty flag and the mouse and drawing operations the widget manager
// calls. Widgets draw only inside draw(); elsewhere they mark themselves dirty.
#pragma once

#include "engine/rect.h"

#include <SDL.h>

// x and y are window pixels at the manager and relative to the receiving
// widget's left and top edges inside the widget.
struct MotionEvent {
    int x;
    int y;
    int xrel;
    int yrel;
};

// button: 1 left, 2 middle, 3 right, 4 and 5 the wheel. state: 1 pressed, 0 released.
struct ButtonEvent {
    int button;
    int state;
    int x;
    int y;
};

class Widget {
public:
    explicit Widget(const Rect& rect) : rect(rect), dirty(false) {}
    virtual ~Widget() = default;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    void set_dirty(bool value) { dirty = value; }
    bool is_dirty() const { return dirty; }
    const Rect& get_rect() const { return rect; }

    // False keeps the manager from pushing the widget's rectangle to the display
    // after drawing it; the widget then updates the display itself.
    virtual bool wants_update() { return true; }
    virtual void on_motion(const MotionEvent& e) = 0;
    virtual void on_button(const ButtonEvent& e) = 0;
    virtual void on_enter() = 0;
    virtual void on_leave() = 0;
    // The clip rectangle of surface is the widget's rectangle while this runs.
    virtual void draw(SDL_Surface* surface) = 0;

protected:
    Rect rect;
    bool dirty;
};
