// SDL 1.2 rectangles hold x and y as signed and w and h as unsigned 16-bit values.
// Values outside those ranges are saturated rather than wrapped, so a far-off
// rectangle stays far off instead of reappearing on screen.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>

inline SDL_Rect to_sdl_rect(int64_t x, int64_t y, int64_t w, int64_t h)
{
    SDL_Rect r;
    r.x = static_cast<Sint16>(std::clamp<int64_t>(x, INT16_MIN, INT16_MAX));
    r.y = static_cast<Sint16>(std::clamp<int64_t>(y, INT16_MIN, INT16_MAX));
    r.w = static_cast<Uint16>(std::clamp<int64_t>(w, 0, UINT16_MAX));
    r.h = static_cast<Uint16>(std::clamp<int64_t>(h, 0, UINT16_MAX));
    return r;
}
