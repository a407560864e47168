/*
 * Defines the client's single-object pointers, all null until main creates each object.
 */
#include "client/globals.h"

ScreenBuffer* screen_buffer = nullptr;
Canvas* canvas = nullptr;
StrokeBuffer* local_stroke_buffer = nullptr;
Brush* local_brush = nullptr;
NetworkClient* network_client = nullptr;
Controller* controller = nullptr;
Navigation* navigation = nullptr;
Scrollbar* vertical_scrollbar = nullptr;
Scrollbar* horizontal_scrollbar = nullptr;
