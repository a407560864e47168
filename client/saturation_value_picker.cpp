/*
 * Paints the colour square into the widget's own surface at each new hue, and turns left presses
 * and drags into a crosshair position and a shade and tint handed to the controller. picker_press
 * and picker_drag decide, through the grabbed flag, whether an event picks. pick then clamps the
 * pointer and reports the mix. draw blits the painted surface and lays the black crosshair over
 * it.
 */
#include "client/saturation_value_picker.h"

#include "client/controller.h"
#include "client/globals.h"
#include "client/picker_grab.h"
#include "widget/sdl_rect.h"

#include <algorithm>

namespace {

// Centre of the panel's 128-pixel square, whatever the square's size.
constexpr int kStartMarker = 64;

}  // namespace

SaturationValuePicker::SaturationValuePicker(const Rect& rect)
    : Widget(rect), hue_color(0, 0, 0), surface(create_surface(rect.width(), rect.height())),
      grabbed(false), marker_x(kStartMarker), marker_y(kStartMarker)
{}

void SaturationValuePicker::set_hue_color(const Color& color)
{
    hue_color = color;
    SDL_Surface* s = surface.get();
    const int width = s->w;
    const int height = s->h;
    const int k[3] = {color.r, color.g, color.b};
    SDL_LockSurface(s);
    for (int y = 0; y < height; ++y) {
        // t runs from 0 on the top row toward 255 at the bottom without reaching it: with height
        // 128, row 127 gives 127 * 255 / 128 = 253.
        const int t = y * 255 / height;
        // Channel k of hue_color mixed toward white by t, per row.
        int mixed[3];
        for (int i = 0; i < 3; ++i)
            mixed[i] = (t * 255 + k[i] * (255 - t)) / 255;
        Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        // channel = s * ((t * 255 + k * (255 - t)) / 255) / 255 with s = x * 255 / width,
        // truncating; 3 bytes r, g, b per pixel
        for (int x = 0; x < width; ++x) {
            // sv is 0 in the left column, so that column is black, and it rises toward 255 at the
            // right edge.
            const int sv = x * 255 / width;
            Uint8* p = row + x * 3;
            p[0] = static_cast<Uint8>(sv * mixed[0] / 255);
            p[1] = static_cast<Uint8>(sv * mixed[1] / 255);
            p[2] = static_cast<Uint8>(sv * mixed[2] / 255);
        }
    }
    SDL_UnlockSurface(s);
    // The new pixels only reach the screen through the widget's next draw.
    dirty = true;
}

Color SaturationValuePicker::color_at(uint8_t shade, uint8_t tint) const
{
    Color c = hue_color;
    c.tint_and_shade(shade, tint);
    return c;
}

void SaturationValuePicker::pick(int x, int y)
{
    const int width = rect.width();
    const int height = rect.height();
    marker_x = std::clamp(x, 0, width);
    marker_y = std::clamp(y, 0, height);
    // Shade rises as the crosshair moves left: with width 128, x = 64 gives 255 - 127 = 128. x = 0
    // gives 255 and x = width gives 0.
    const uint8_t shade = static_cast<uint8_t>(255 - marker_x * 255 / width);
    const uint8_t tint = static_cast<uint8_t>(marker_y * 255 / height);
    // Null only before start-up has stored the panel.
    if (controller)
        controller->set_saturation_value(shade, tint);
}

void SaturationValuePicker::on_motion(const MotionEvent& e)
{
    // The widget is marked for redrawing on every motion, picking or not.
    dirty = true;
    if (picker_drag(*this, grabbed))
        pick(e.x, e.y);
}

void SaturationValuePicker::on_button(const ButtonEvent& e)
{
    if (picker_press(*this, grabbed, e))
        pick(e.x, e.y);
}

void SaturationValuePicker::on_enter() {}

void SaturationValuePicker::on_leave() {}

void SaturationValuePicker::draw(SDL_Surface* screen)
{
    SDL_Rect at = to_sdl_rect(rect.left, rect.top, 0, 0);
    SDL_BlitSurface(surface.get(), nullptr, screen, &at);
    const Uint32 black = SDL_MapRGB(screen->format, 0, 0, 0);
    SDL_Rect row = to_sdl_rect(rect.left, int64_t(rect.top) + marker_y, rect.width(), 1);
    SDL_FillRect(screen, &row, black);
    SDL_Rect column = to_sdl_rect(int64_t(rect.left) + marker_x, rect.top, 1, rect.height());
    SDL_FillRect(screen, &column, black);
}
