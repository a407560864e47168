/*
 * Draws the scrolling canvas view and routes mouse events to its three tools. Canvas changes
 * arrive through mark_dirty, which grows one rectangle in canvas coordinates. draw shifts that
 * rectangle by the scroll offset into window coordinates, clips it to the view, paints the canvas
 * and the local stroke there, and pushes that area to the display. Scrolling goes through
 * invalidate_all, which marks the whole visible area and asks for the checkerboard under it.
 */
#include "client/screen_buffer.h"

#include <algorithm>

#include "client/airbrush_tool.h"
#include "client/canvas.h"
#include "client/colorpicker_tool.h"
#include "client/globals.h"
#include "client/scroll_tool.h"
#include "engine/stroke_buffer.h"
#include "widget/scrollbar.h"

namespace {

const int checker_size = 32;
const int checker_dark = 100;
const int checker_light = 200;

// The grey squares start at the view's top-left corner; the clip rectangle
// cuts the last row and column of squares.
void draw_checkerboard(SDL_Surface* screen, const Rect& view)
{
    const Uint32 dark = SDL_MapRGB(screen->format, checker_dark, checker_dark, checker_dark);
    const Uint32 light = SDL_MapRGB(screen->format, checker_light, checker_light, checker_light);
    // square (x, y) is dark when (y / 32) mod 2 == (x / 32) mod 2, window coordinates
    for (int y = view.top; y < view.bottom; y += checker_size) {
        for (int x = view.left; x < view.right; x += checker_size) {
            SDL_Rect square = {static_cast<Sint16>(x), static_cast<Sint16>(y),
                               static_cast<Uint16>(checker_size),
                               static_cast<Uint16>(checker_size)};
            SDL_FillRect(screen, &square,
                         (y / checker_size) % 2 == (x / checker_size) % 2 ? dark : light);
        }
    }
}

// Canvas coordinates are view coordinates minus the scroll offset: with scroll_x 100, view x 150
// is canvas x 50.
ToolEvent tool_event(int x, int y, int scroll_x, int scroll_y)
{
    ToolEvent e;
    e.canvas_x = x - scroll_x;
    e.canvas_y = y - scroll_y;
    e.view_x = x;
    e.view_y = y;
    return e;
}

}  // namespace

ScreenBuffer::ScreenBuffer(const Rect& rect)
    : Widget(rect), dirty_rect(0, 0, 0, 0), full_redraw(false), scroll_x(0), scroll_y(0)
{
    // The order fixes the buttons, since on_button picks tools[button - 1]: 1 airbrush, 2 scroll,
    // 3 colour picker.
    tools.emplace_back(new AirbrushTool());
    tools.emplace_back(new ScrollTool());
    tools.emplace_back(new ColorpickerTool());
}

ScreenBuffer::~ScreenBuffer() {}

bool ScreenBuffer::wants_update()
{
    return false;
}

void ScreenBuffer::on_motion(const MotionEvent& e)
{
    const ToolEvent te = tool_event(e.x, e.y, scroll_x, scroll_y);
    for (auto& tool : tools)
        tool->on_motion(te);
}

void ScreenBuffer::on_button(const ButtonEvent& e)
{
    // Buttons outside 1 to 3, such as the wheel's 4 and 5, reach no tool; motion reaches all
    // three.
    if (e.button < 1 || e.button > static_cast<int>(tools.size()))
        return;
    const ToolEvent te = tool_event(e.x, e.y, scroll_x, scroll_y);
    Tool& tool = *tools[e.button - 1];
    if (e.state == SDL_PRESSED)
        tool.on_press(te);
    else if (e.state == SDL_RELEASED)
        tool.on_release(te);
}

void ScreenBuffer::on_enter() {}

void ScreenBuffer::on_leave() {}

void ScreenBuffer::mark_dirty(const Rect& r)
{
    mark_dirty(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void ScreenBuffer::mark_dirty(int x, int y, int w, int h)
{
    // Moved, not cut, at the top-left; cut at the canvas's right and bottom.
    // A mark beyond the canvas comes out inverted and so draws nothing.
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    const int cw = canvas->surface->w;
    const int ch = canvas->surface->h;
    if (x + w > cw)
        w = cw - x;
    if (y + h > ch)
        h = ch - y;
    // While dirty is clear, a mark starts the rectangle afresh. Later marks grow it to the
    // bounding box: (0,0,10,10) and then (20,5,5,5) give left 0, top 0, right 25, bottom 10.
    if (!dirty) {
        dirty_rect = Rect(x, y, x + w, y + h);
        dirty = true;
        return;
    }
    dirty_rect.left = std::min(dirty_rect.left, x);
    dirty_rect.top = std::min(dirty_rect.top, y);
    dirty_rect.right = std::max(dirty_rect.right, x + w);
    dirty_rect.bottom = std::max(dirty_rect.bottom, y + h);
}

void ScreenBuffer::invalidate_all()
{
    // The view's whole area in canvas coordinates: view position minus the scroll offset.
    mark_dirty(Rect(-scroll_x, -scroll_y, rect.width() - scroll_x, rect.height() - scroll_y));
    dirty = true;
    full_redraw = true;
}

void ScreenBuffer::scroll_to(const Point& p)
{
    // Puts canvas point p at the view's middle: width 400 and p.x 50 give scroll_x 150. get_center
    // inverts this.
    scroll_x = rect.width() / 2 - p.x;
    scroll_y = rect.height() / 2 - p.y;
    invalidate_all();
}

Point ScreenBuffer::get_center() const
{
    return Point(rect.width() / 2 - scroll_x, rect.height() / 2 - scroll_y);
}

void ScreenBuffer::draw(SDL_Surface* screen)
{
    // Window position of the canvas origin.
    const int ox = rect.left + scroll_x;
    const int oy = rect.top + scroll_y;
    Rect d(dirty_rect.left + ox, dirty_rect.top + oy, dirty_rect.right + ox,
           dirty_rect.bottom + oy);
    // Clipping keeps the repaint inside the view even when marks lie outside it.
    d.intersect(rect);

    // The bars stand after the view in the widget list: they show this one pass later.
    if (horizontal_scrollbar)
        horizontal_scrollbar->set_position(-scroll_x);
    if (vertical_scrollbar)
        vertical_scrollbar->set_position(-scroll_y);

    if (full_redraw)
        draw_checkerboard(screen, rect);

    // A rectangle left empty or inverted by clipping draws and pushes nothing.
    const bool has_area = d.left < d.right && d.top < d.bottom;
    if (has_area) {
        canvas->draw(screen, d, ox, oy);
        // A full repaint leaves the stroke in progress out until its next mark.
        if (!full_redraw)
            local_stroke_buffer->composite(screen, d, ox, oy);
    }

    // A full redraw pushes the whole view, checkerboard included. Otherwise only the clipped dirty
    // area is pushed.
    if (full_redraw)
        SDL_UpdateRect(screen, rect.left, rect.top, rect.width(), rect.height());
    else if (has_area)
        SDL_UpdateRect(screen, d.left, d.top, d.width(), d.height());
    // Only full_redraw is reset here; dirty_rect stays until a mark made while dirty is clear
    // replaces it.
    full_redraw = false;
}
