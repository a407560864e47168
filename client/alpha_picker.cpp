/*
 * Paints an opacity strip in which the brush colour blends over a grey-and-black checkerboard,
 * from transparent at the left to opaque at the right, and turns pointer columns into opacity
 * written to `local_brush`. The constructor places the marker from the brush's opacity before
 * painting the strip yellow. Press and drag go through picker_press and picker_drag, which get the
 * `grabbed` flag; when they return true, pick moves the marker and sets the opacity. Draw blits
 * the strip, then the marker over it.
 */
#include "client/alpha_picker.h"

#include "client/globals.h"
#include "client/picker_grab.h"
#include "engine/brush.h"
#include "engine/fatal_assert.h"
#include "widget/sdl_rect.h"

namespace {

constexpr int kCheckerSide = 8;
constexpr int kCheckerGrey = 128;

}  // namespace

AlphaPicker::AlphaPicker(const Rect& rect)
    : Widget(rect), surface(create_surface(rect.width(), rect.height())), grabbed(false),
      marker_x(0)
{
    FATAL_ASSERT(local_brush != nullptr);
    // Until the first press the marker shows the brush's opacity.
    marker_x = local_brush->opacity * rect.width() / 255;
    set_color(Color(255, 255, 0));
}

void AlphaPicker::set_color(const Color& color)
{
    local_brush->color = color;
    SDL_Surface* s = surface.get();
    const int width = s->w;
    const int k[3] = {color.r, color.g, color.b};
    // Locked so that the direct writes to pixels are allowed.
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const int row_square = (y / kCheckerSide) % 2;
        Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        // channel = (k * a + (255 - a) * g) / 255 with a = x * 255 / width and g the
        // checkerboard's 0 or 128, truncating; 3 bytes r, g, b per pixel
        for (int x = 0; x < width; ++x) {
            // Worked example: width 200 and x 100 give a = 127; channel 255 over grey 128 gives
            // (32385 + 16384) / 255 = 191.
            const int a = x * 255 / width;
            const int g = (x / kCheckerSide) % 2 != row_square ? kCheckerGrey : 0;
            Uint8* p = row + x * 3;
            p[0] = static_cast<Uint8>((k[0] * a + (255 - a) * g) / 255);
            p[1] = static_cast<Uint8>((k[1] * a + (255 - a) * g) / 255);
            p[2] = static_cast<Uint8>((k[2] * a + (255 - a) * g) / 255);
        }
    }
    SDL_UnlockSurface(s);
    dirty = true;
}

uint8_t AlphaPicker::opacity_at(int x) const
{
    // Clamped, not wrapped: overshooting the left end while dragging to
    // transparent must not give full opacity.
    const int width = rect.width();
    if (x <= 0)
        return 0;
    if (x >= width)
        return 255;
    // For example, width 200 and x 50 give 12750 / 200 = 63.
    return static_cast<uint8_t>(x * 255 / width);
}

void AlphaPicker::pick(int x)
{
    marker_x = x;
    local_brush->opacity = opacity_at(x);
}

void AlphaPicker::on_motion(const MotionEvent& e)
{
    // Set on every motion, grabbed or not.
    dirty = true;
    if (picker_drag(*this, grabbed))
        pick(e.x);
}

void AlphaPicker::on_button(const ButtonEvent& e)
{
    if (picker_press(*this, grabbed, e))
        pick(e.x);
}

void AlphaPicker::on_enter() {}

void AlphaPicker::on_leave() {}

void AlphaPicker::draw(SDL_Surface* screen)
{
    SDL_Rect at = to_sdl_rect(rect.left, rect.top, 0, 0);
    SDL_BlitSurface(surface.get(), nullptr, screen, &at);
    // Computed in 64 bits, so the sum cannot overflow an int.
    const int64_t x = int64_t(rect.left) + marker_x;
    // The black bar is three pixels wide; the white line drawn after it covers its middle column.
    SDL_Rect sides = to_sdl_rect(x - 1, rect.top, 3, rect.height());
    SDL_FillRect(screen, &sides, SDL_MapRGB(screen->format, 0, 0, 0));
    SDL_Rect line = to_sdl_rect(x, rect.top, 1, rect.height());
    SDL_FillRect(screen, &line, SDL_MapRGB(screen->format, 255, 255, 255));
}
