#include "client/navigation.h"

#include <cstdint>

#include "client/canvas.h"
#include "client/globals.h"
#include "client/screen_buffer.h"

namespace {

const int left_button = 1;

}  // namespace

Navigation::Navigation(const Rect& rect)
    : Widget(rect), thumbnail(create_surface(rect.width(), rect.height())), dragging(false)
{}

Navigation::~Navigation() {}

Point Navigation::canvas_point(int x, int y) const
{
    // product first, then a truncating division; the right and bottom edges
    // map one past the last canvas column and row
    const SDL_Surface* source = canvas->surface.get();
    return Point(source->w * x / rect.width(), source->h * y / rect.height());
}

void Navigation::update_thumbnail()
{
    SDL_Surface* source = canvas->surface.get();
    SDL_Surface* target = thumbnail.get();
    SDL_LockSurface(source);
    SDL_LockSurface(target);
    const int tw = target->w;
    const int th = target->h;
    const int kx = source->w / tw;
    const int ky = source->h / th;
    const uint8_t* src_pixels = static_cast<const uint8_t*>(source->pixels);
    uint8_t* dst_pixels = static_cast<uint8_t*>(target->pixels);
    // thumb(j, i) = canvas(j * kx, i * ky), point sampled; 3 bytes RGB per
    // pixel on both surfaces, each row at pixels + y * its own pitch
    for (int i = 0; i < th; ++i) {
        const uint8_t* src_row = src_pixels + i * ky * source->pitch;
        uint8_t* dst_row = dst_pixels + i * target->pitch;
        for (int j = 0; j < tw; ++j) {
            const uint8_t* s = src_row + j * kx * 3;
            uint8_t* d = dst_row + j * 3;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    SDL_UnlockSurface(target);
    SDL_UnlockSurface(source);
    set_dirty(true);
}

void Navigation::draw(SDL_Surface* screen)
{
    SDL_Rect at = {static_cast<Sint16>(rect.left), static_cast<Sint16>(rect.top), 0, 0};
    SDL_BlitSurface(thumbnail.get(), nullptr, screen, &at);
}

void Navigation::on_motion(const MotionEvent& e)
{
    // Stays set after a release elsewhere: plain motion over the thumbnail
    // keeps scrolling until a button-1 release here.
    if (dragging)
        screen_buffer->scroll_to(canvas_point(e.x, e.y));
}

void Navigation::on_button(const ButtonEvent& e)
{
    if (e.button != left_button)
        return;
    if (e.state == SDL_PRESSED) {
        screen_buffer->scroll_to(canvas_point(e.x, e.y));
        dragging = true;
    } else if (e.state == SDL_RELEASED) {
        screen_buffer->scroll_to(canvas_point(e.x, e.y));
        dragging = false;
    }
}

void Navigation::on_enter() {}

void Navigation::on_leave() {}
