/*
 * Clips rectangles to one another, for the engine's own Rect type and for SDL_Rect.
 */
#include "engine/rect.h"

#include <algorithm>

void Rect::intersect(const Rect& other)
{
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::min(right, other.right);
    bottom = std::min(bottom, other.bottom);
}

void intersect_sdl_rect(SDL_Rect& a, const SDL_Rect& b)
{
    // SDL's fields are 16 bits wide; the sums are worked out in int.
    const int x = std::max<int>(a.x, b.x);
    const int y = std::max<int>(a.y, b.y);
    // For a at x 0, width 10 against b at x 20, width 5: x is 20 and w is min(10, 25) - 20 = -10,
    // which is stored as 0.
    const int w = std::min<int>(a.x + a.w, b.x + b.w) - x;
    const int h = std::min<int>(a.y + a.h, b.y + b.h) - y;
    a.x = static_cast<Sint16>(x);
    a.y = static_cast<Sint16>(y);
    a.w = static_cast<Uint16>(w > 0 ? w : 0);
    a.h = static_cast<Uint16>(h > 0 ? h : 0);
}
