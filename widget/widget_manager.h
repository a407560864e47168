// Owns every widget of the window: routes mouse events to the widget under the
// pointer (or to the one holding the grab), sends enter and leave, and redraws
// dirty widgets once per pass. Widgets are never removed; the first added is
// the topmost. At most one widget holds the grab at a time.
#pragma once

#include "widget/widget.h"

#include <list>

class WidgetManager {
public:
    WidgetManager();
    ~WidgetManager();  // deletes every widget, in the order they were added
    WidgetManager(const WidgetManager&) = delete;
    WidgetManager& operator=(const WidgetManager&) = delete;

    // Takes ownership; marks the widget dirty. widget must not be null.
    void add(Widget* widget);
    // Every mouse event goes to widget until release(). Grabbing again by the
    // holder keeps the grab; a grab by another widget is a fatal error.
    void grab(Widget* widget);
    // Ends any grab, whoever asks.
    void release(Widget* widget);

    // Events in window coordinates.
    void on_button(const ButtonEvent& e);
    void on_motion(const MotionEvent& e);
    // Draws the dirty widgets into the display surface `screen`, last added first.
    void draw_dirty();

    const std::list<Widget*>& get_widgets() const { return widgets; }
    Widget* get_grabbed_widget() const { return grabbed_widget; }
    Widget* get_hovered_widget() const { return hovered_widget; }

private:
    std::list<Widget*> widgets;
    Widget* grabbed_widget;
    Widget* hovered_widget;
};

// Set once by the client's start-up; buttons and sliders grab and release through it.
extern WidgetManager* widget_manager;
