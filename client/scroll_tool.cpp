#include "client/scroll_tool.h"

#include "client/globals.h"
#include "client/screen_buffer.h"

namespace {

// Centre the view on start - (v - press): the picture follows the pointer.
Point dragged_center(const Point& start, const Point& press, const ToolEvent& e)
{
    return Point(start.x - (e.view_x - press.x), start.y - (e.view_y - press.y));
}

}  // namespace

ScrollTool::ScrollTool() : dragging(false) {}

void ScrollTool::on_press(const ToolEvent& e)
{
    press = Point(e.view_x, e.view_y);
    start = screen_buffer->get_center();
    dragging = true;
}

void ScrollTool::on_motion(const ToolEvent& e)
{
    if (!dragging)
        return;
    screen_buffer->scroll_to(dragged_center(start, press, e));
}

void ScrollTool::on_release(const ToolEvent& e)
{
    // A release outside the view never arrives, so the drag then goes on with
    // plain motion until a release on the view ends it.
    if (!dragging)
        return;
    screen_buffer->scroll_to(dragged_center(start, press, e));
    dragging = false;
}
