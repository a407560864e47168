// The client's single objects. `main` sets each pointer once, in start-up
// order, when its constructor has returned; none is changed or freed before
// the process ends. Before that a pointer is null: code that may run earlier
// (start-up itself, tests) must not reach through it.
#pragma once

#include "engine/display.h"         // SDL_Surface* screen
#include "widget/widget_manager.h"  // WidgetManager* widget_manager

class ScreenBuffer;
class Canvas;
class StrokeBuffer;
class Brush;
class NetworkClient;
class Controller;
class Navigation;
class Scrollbar;

extern ScreenBuffer* screen_buffer;
extern Canvas* canvas;
extern StrokeBuffer* local_stroke_buffer;
extern Brush* local_brush;
extern NetworkClient* network_client;
extern Controller* controller;
extern Navigation* navigation;
extern Scrollbar* vertical_scrollbar;
extern Scrollbar* horizontal_scrollbar;
