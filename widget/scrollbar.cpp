/*
 * Implements the display-only scroll bar. Its input handlers do nothing; set_position marks it
 * dirty, and draw fills the whole rectangle grey, then the thumb black. thumb_rect maps position
 * and page size linearly from the range onto the trough, which is the rectangle shrunk by 2 pixels
 * on each side.
 */
#include "widget/scrollbar.h"

#include "widget/sdl_rect.h"

#include <cstdint>

namespace {

constexpr int kTroughInset = 2;

}  // namespace

Scrollbar::Scrollbar(int min, int max, int page_size, int vertical, const Rect& rect)
    : Widget(rect), min(min), max(max), page_size(page_size), vertical(vertical),
      position(min + (max - min) / 2)
{}

Scrollbar::~Scrollbar() = default;

void Scrollbar::on_motion(const MotionEvent&) {}
void Scrollbar::on_button(const ButtonEvent&) {}
void Scrollbar::on_enter() {}
void Scrollbar::on_leave() {}

void Scrollbar::set_position(int value)
{
    // An unchanged value skips the redraw.
    if (value == position)
        return;
    position = value;
    set_dirty(true);
}

SDL_Rect Scrollbar::thumb_rect() const
{
    // start = inset + (position - min) * (length - 2 * inset) / (max - min), and
    // size = page_size * (length - 2 * inset) / (max - min), truncating; 64-bit
    // products so far-off positions cannot overflow.
    const int64_t range = int64_t(max) - min;
    const int64_t width = rect.width() - 2 * kTroughInset;
    const int64_t height = rect.height() - 2 * kTroughInset;
    const int64_t offset = int64_t(position) - min;
    const int64_t x = rect.left + kTroughInset;
    const int64_t y = rect.top + kTroughInset;
    if (range == 0)
        return to_sdl_rect(x, y, 0, 0);
    if (vertical == 0)
        return to_sdl_rect(x + offset * width / range, y, page_size * width / range, height);
    return to_sdl_rect(x, y + offset * height / range, width, page_size * height / range);
}

void Scrollbar::draw(SDL_Surface* surface)
{
    SDL_Rect bar = to_sdl_rect(rect.left, rect.top, rect.width(), rect.height());
    SDL_FillRect(surface, &bar, SDL_MapRGB(surface->format, 200, 200, 200));
    if (max == min)
        return;  // nothing is visible of an empty range
    SDL_Rect thumb = thumb_rect();
    SDL_FillRect(surface, &thumb, SDL_MapRGB(surface->format, 0, 0, 0));
}
