/*
 * Writes the four values into the one static rectangle and returns its address.
 */
#include "client/make_rect.h"

SDL_Rect* make_rect(Sint16 x, Sint16 y, Uint16 w, Uint16 h)
{
    static SDL_Rect rect;
    rect.x = x;
    rect.y = y;
    rect.w = w;
    rect.h = h;
    return &rect;
}
