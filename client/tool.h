// The pointer tools of the canvas view: one per mouse button, fed with the
// pointer in canvas and view coordinates. The view creates and owns them; a
// tool never outlives it.
#pragma once

// A canvas point or a view position.
struct Point {
    int x;
    int y;
    Point() : x(0), y(0) {}
    Point(int x_, int y_) : x(x_), y(y_) {}
};

// One mouse event as a tool sees it. While the view holds the grab the pointer
// may be anywhere, so every field may lie outside the view and the canvas.
struct ToolEvent {
    int canvas_x;  // view x minus the view's horizontal scroll offset
    int canvas_y;
    int view_x;  // relative to the view's left edge
    int view_y;
};

class Tool {
public:
    virtual ~Tool() {}
    // Every tool gets every motion over the view, whatever buttons are held.
    virtual void on_motion(const ToolEvent& e) = 0;
    virtual void on_press(const ToolEvent& e) = 0;
    // The tool's button went up and the view received the event.
    virtual void on_release(const ToolEvent& e) = 0;
};
