// The display surface. The client's start-up sets it once from SDL_SetVideoMode;
// the engine reads it to pick the display's channel order, the widget manager
// to draw. Null until then, and never freed.
#pragma once

#include <SDL.h>

extern SDL_Surface* screen;
