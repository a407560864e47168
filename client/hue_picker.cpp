#include "client/hue_picker.h"

#include "client/controller.h"
#include "client/globals.h"
#include "client/picker_grab.h"
#include "engine/color.h"
#include "widget/sdl_rect.h"

HuePicker::HuePicker(const Rect& rect)
    : Widget(rect), surface(create_surface(rect.width(), rect.height())), grabbed(false),
      marker_x(0)
{
    SDL_Surface* s = surface.get();
    const int width = s->w;
    SDL_LockSurface(s);
    for (int x = 0; x < width; ++x) {
        const Color c = hue_to_rgb(x * 255 / width);
        // pixel (x, y) = hue_to_rgb(x * 255 / width), truncating, in every row y;
        // 3 bytes r, g, b per pixel, row at pixels + y * pitch
        for (int y = 0; y < s->h; ++y) {
            Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 3;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    SDL_UnlockSurface(s);
}

void HuePicker::set_hue(uint8_t hue)
{
    marker_x = hue * rect.width() / 255;
    dirty = true;
}

uint8_t HuePicker::hue_at(int x) const
{
    // Low 8 bits: a drag past either end goes on round the hue circle.
    return static_cast<uint8_t>((x * 255 / rect.width()) & 0xff);
}

void HuePicker::pick(int x)
{
    marker_x = x;
    // Null only before start-up has stored the panel.
    if (controller)
        controller->set_hue(hue_at(x));
}

void HuePicker::on_motion(const MotionEvent& e)
{
    // Without a grab the bar stays as it was, not even dirty.
    if (picker_drag(*this, grabbed))
        pick(e.x);
}

void HuePicker::on_button(const ButtonEvent& e)
{
    if (picker_press(*this, grabbed, e))
        pick(e.x);
}

void HuePicker::on_enter() {}

void HuePicker::on_leave() {}

void HuePicker::draw(SDL_Surface* screen)
{
    SDL_Rect at = to_sdl_rect(rect.left, rect.top, 0, 0);
    SDL_BlitSurface(surface.get(), nullptr, screen, &at);
    SDL_Rect marker = to_sdl_rect(int64_t(rect.left) + marker_x, rect.top, 1, rect.height());
    SDL_FillRect(screen, &marker, SDL_MapRGB(screen->format, 0, 0, 0));
}
