// The press-drag-grab of the panel's pickers (hue bar, colour square, opacity
// strip): a button-1 press grabs the mouse through `widget_manager` and picks,
// motion while grabbed picks again, the button-1 release lets go, and other
// buttons do nothing. Each picker keeps its own `grabbed` flag and says what
// a pick does; these only tell it when.
#pragma once

#include "widget/widget.h"

// True on a button-1 press, after which the picker must pick at (e.x, e.y):
// it is then grabbed, dirty and holds the mouse. A button-1 release ends the
// grab; any other event changes nothing. False but for the press.
bool picker_press(Widget& picker, bool& grabbed, const ButtonEvent& e);

// True while grabbed, after marking the picker dirty: it must pick at the
// motion's (x, y). Motion without a grab changes nothing here.
bool picker_drag(Widget& picker, bool grabbed);
