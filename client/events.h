// The first step of every main-loop pass: empties SDL's event queue. Keys act
// at once on the local brush, the canvas and the display; mouse events go to
// the widget manager. Escape and closing the window end the process here.
#pragma once

void handle_events();
