// A scratch SDL_Rect for one SDL call: the result points to a single static
// rectangle that the next call overwrites, so a caller must not keep it.
#pragma once

#include <SDL.h>

SDL_Rect* make_rect(Sint16 x, Sint16 y, Uint16 w, Uint16 h);
