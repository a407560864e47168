// Button 2 of the canvas view: drags the picture with the pointer. Works in
// view positions, which stay put while the view scrolls under the pointer.
#pragma once

#include "client/tool.h"

class ScrollTool : public Tool {
public:
    ScrollTool();

    void on_motion(const ToolEvent& e) override;
    void on_press(const ToolEvent& e) override;
    void on_release(const ToolEvent& e) override;

    bool is_dragging() const { return dragging; }

private:
    bool dragging;
    Point start;  // canvas point at the middle of the view at the press
    Point press;  // view position of the press
};
