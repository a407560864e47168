// Integer rectangles. Right and bottom are the first column and row outside;
// a rectangle with left >= right or top >= bottom is empty and is never normalised.
#pragma once

#include <SDL.h>

struct Rect {
    int left;
    int top;
    int right;
    int bottom;

    Rect() : left(0), top(0), right(0), bottom(0) {}
    Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return left >= right || top >= bottom; }

    // In place; the result may be empty.
    void intersect(const Rect& other);
};

inline bool operator==(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator!=(const Rect& a, const Rect& b)
{
    return !(a == b);
}

// In place on a; a width or height that is not positive is stored as 0.
void intersect_sdl_rect(SDL_Rect& a, const SDL_Rect& b);
