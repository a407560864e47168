#include "widget/widget_manager.h"

#include "engine/display.h"
#include "engine/fatal_assert.h"
#include "widget/sdl_rect.h"

WidgetManager* widget_manager = nullptr;

namespace {

// All four bounds inclusive: the right column and bottom row, which the
// widgets' pixel loops leave unpainted, still route events to the widget.
bool contains(const Widget* widget, int x, int y)
{
    const Rect& r = widget->get_rect();
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

MotionEvent relative_to(const Widget* widget, MotionEvent e)
{
    e.x -= widget->get_rect().left;
    e.y -= widget->get_rect().top;
    return e;
}

ButtonEvent relative_to(const Widget* widget, ButtonEvent e)
{
    e.x -= widget->get_rect().left;
    e.y -= widget->get_rect().top;
    return e;
}

// The part of area that lies on the display. SDL_UpdateRect would push the whole
// display for a zero width and height, and nothing at all for a rectangle
// reaching past the display's edge.
bool visible_part(const SDL_Rect& area, SDL_Rect& out)
{
    SDL_Rect display = to_sdl_rect(0, 0, screen->w, screen->h);
    out = area;
    intersect_sdl_rect(out, display);
    return out.w > 0 && out.h > 0;
}

}  // namespace

WidgetManager::WidgetManager() : grabbed_widget(nullptr), hovered_widget(nullptr) {}

WidgetManager::~WidgetManager()
{
    for (Widget* widget : widgets)
        delete widget;
}

void WidgetManager::add(Widget* widget)
{
    FATAL_ASSERT(widget != nullptr);
    widget->set_dirty(true);
    widgets.push_back(widget);
}

void WidgetManager::grab(Widget* widget)
{
    // The holder grabbing again happens when its release was lost outside the window.
    if (grabbed_widget == widget)
        return;
    FATAL_ASSERT(grabbed_widget == 0);
    grabbed_widget = widget;
}

void WidgetManager::release(Widget*)
{
    grabbed_widget = nullptr;
}

void WidgetManager::on_button(const ButtonEvent& e)
{
    Widget* target = grabbed_widget;
    if (!target) {
        for (Widget* widget : widgets) {
            if (contains(widget, e.x, e.y)) {
                target = widget;
                break;
            }
        }
    }
    if (target)
        target->on_button(relative_to(target, e));
}

void WidgetManager::on_motion(const MotionEvent& e)
{
    if (grabbed_widget) {
        grabbed_widget->on_motion(relative_to(grabbed_widget, e));
        return;
    }

    Widget* previous = hovered_widget;
    hovered_widget = nullptr;
    for (Widget* widget : widgets) {
        if (contains(widget, e.x, e.y)) {
            hovered_widget = widget;
            widget->on_motion(relative_to(widget, e));
            break;
        }
    }
    // A widget that grabbed from its motion handler hears no enter or leave.
    if (grabbed_widget) {
        hovered_widget = grabbed_widget;
        return;
    }
    if (hovered_widget == previous)
        return;
    if (previous)
        previous->on_leave();
    if (hovered_widget)
        hovered_widget->on_enter();
}

void WidgetManager::draw_dirty()
{
    // Last to first, so the first widget is painted over any it overlaps.
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        Widget* widget = *it;
        if (!widget->is_dirty())
            continue;
        FATAL_ASSERT(screen != nullptr);
        const Rect& r = widget->get_rect();
        SDL_Rect area = to_sdl_rect(r.left, r.top, r.width(), r.height());
        SDL_SetClipRect(screen, &area);
        widget->draw(screen);
        SDL_SetClipRect(screen, nullptr);
        SDL_Rect update;
        if (widget->wants_update() && visible_part(area, update))
            SDL_UpdateRect(screen, update.x, update.y, update.w, update.h);
        widget->set_dirty(false);
    }
}
