#include "client/brush_widget.h"

#include "widget/sdl_rect.h"

#include <algorithm>

BrushWidget::BrushWidget(const Rect& rect)
    : Widget(rect), surface(create_surface(rect.width(), rect.height()))
{}

void BrushWidget::set_mask(const GrayscaleBuffer& mask)
{
    SDL_Surface* s = surface.get();
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
    SDL_LockSurface(s);
    // Odd margins leave the extra pixel right and below; a side larger than
    // the preview starts at its edge.
    const int ox = std::max(0, (s->w - mask.width) / 2);
    const int oy = std::max(0, (s->h - mask.height) / 2);
    const int rows = std::min(mask.height, s->h);
    const int columns = std::min(mask.width, s->w);
    for (int y = 0; y < rows; ++y) {
        Uint8* row = static_cast<Uint8*>(s->pixels) + (oy + y) * s->pitch + ox * 3;
        // r = g = b = 255 - mask(x, y); 3 bytes per pixel from column ox of row oy + y
        for (int x = 0; x < columns; ++x) {
            const Uint8 v = static_cast<Uint8>(255 - mask.at(x, y));
            row[x * 3] = v;
            row[x * 3 + 1] = v;
            row[x * 3 + 2] = v;
        }
    }
    SDL_UnlockSurface(s);
    dirty = true;
}

void BrushWidget::on_motion(const MotionEvent&)
{
    dirty = true;
}

void BrushWidget::on_button(const ButtonEvent&) {}

void BrushWidget::on_enter() {}

void BrushWidget::on_leave() {}

void BrushWidget::draw(SDL_Surface* screen)
{
    SDL_Rect at = to_sdl_rect(rect.left, rect.top, 0, 0);
    SDL_BlitSurface(surface.get(), nullptr, screen, &at);
}
