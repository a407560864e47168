#include "client/color_display.h"

#include "client/controller.h"
#include "client/globals.h"
#include "widget/sdl_rect.h"

#include <utility>

ColorDisplay::ColorDisplay(const Rect& rect)
    : Widget(rect), foreground(255, 0, 255), background(100, 100, 0)
{}

void ColorDisplay::set_color(const Color& color)
{
    foreground = color;
    dirty = true;
}

void ColorDisplay::on_motion(const MotionEvent&) {}

void ColorDisplay::on_button(const ButtonEvent& e)
{
    if (e.state != 1)
        return;
    std::swap(foreground, background);
    // Null only before start-up has stored the panel.
    if (controller)
        controller->set_color(foreground);
    dirty = true;
    if (controller)
        controller->print("Colors swapped");
}

void ColorDisplay::on_enter() {}

void ColorDisplay::on_leave() {}

void ColorDisplay::draw(SDL_Surface* screen)
{
    const int width = rect.width();
    const int height = rect.height();
    const int w3 = width / 3;
    const int h3 = height / 3;
    // From twice the side, not twice the third: 22 on a 34-pixel swatch.
    const int w = 2 * width / 3;
    const int h = 2 * height / 3;
    const Uint32 grey = SDL_MapRGB(screen->format, 128, 128, 128);
    const int64_t left = rect.left;
    const int64_t top = rect.top;

    // Both borders before either colour, so the lower square's colour covers
    // the upper border where they overlap.
    SDL_Rect lower_border = to_sdl_rect(left + w3, top + h3, w, h);
    SDL_FillRect(screen, &lower_border, grey);
    SDL_Rect upper_border = to_sdl_rect(left, top, w, h);
    SDL_FillRect(screen, &upper_border, grey);
    SDL_Rect lower = to_sdl_rect(left + w3 + 1, top + h3 + 1, w - 2, h - 2);
    SDL_FillRect(screen, &lower,
                 SDL_MapRGB(screen->format, background.r, background.g, background.b));
    SDL_Rect upper = to_sdl_rect(left + 1, top + 1, w - 2, h - 2);
    SDL_FillRect(screen, &upper,
                 SDL_MapRGB(screen->format, foreground.r, foreground.g, foreground.b));
}
