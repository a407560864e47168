// The scrolling canvas view: shows the canvas at the scroll offset with the
// local stroke in progress over it, and a checkerboard where no canvas lies.
// Owns its three pointer tools. The global `canvas` must exist before the
// first mark_dirty; the scroll bars are read only while drawing.
#pragma once

#include <memory>
#include <vector>

#include <SDL.h>

#include "client/tool.h"
#include "engine/rect.h"
#include "widget/widget.h"

class ScreenBuffer : public Widget {
public:
    explicit ScreenBuffer(const Rect& rect);
    ~ScreenBuffer() override;

    // False: draw pushes its own rectangles to the display.
    bool wants_update() override;
    void on_motion(const MotionEvent& e) override;
    void on_button(const ButtonEvent& e) override;
    void on_enter() override;
    void on_leave() override;
    void draw(SDL_Surface* screen) override;

    // Canvas coordinates; the rectangle is cut to the canvas and added to the
    // one dirty rectangle drawn by the next redraw.
    void mark_dirty(const Rect& r);
    void mark_dirty(int x, int y, int w, int h);
    // The next redraw repaints the whole view.
    void invalidate_all();
    // Centre the view on canvas point p; no limits.
    void scroll_to(const Point& p);
    // The canvas point at the middle of the view.
    Point get_center() const;

    int get_scroll_x() const { return scroll_x; }
    int get_scroll_y() const { return scroll_y; }
    const Rect& get_dirty_rect() const { return dirty_rect; }
    bool is_full_redraw() const { return full_redraw; }
    // The tool serving mouse button i + 1.
    Tool* get_tool(int i) const { return tools[i].get(); }

private:
    Rect dirty_rect;
    bool full_redraw;
    int scroll_x;
    int scroll_y;
    std::vector<std::unique_ptr<Tool>> tools;  // index i serves button i + 1
};
