// A 32-bit display surface on SDL's dummy driver, set as `screen`, with a
// fresh `widget_manager`, both gone after each test; and the pixel helpers
// that read the display and widgets' own surfaces.
#pragma once

#include "engine/color.h"
#include "engine/display.h"
#include "widget/widget.h"
#include "widget/widget_manager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

inline Rgb rgb(const Color& c)
{
    return Rgb{c.r, c.g, c.b};
}

// Sets `screen`; null when SDL fails, with SDL_GetError() saying why.
inline SDL_Surface* open_dummy_display(int width, int height)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return nullptr;
    screen = SDL_SetVideoMode(width, height, 32, SDL_SWSURFACE);
    return screen;
}

inline void fill_screen(Rgb c)
{
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, Uint8(c.r), Uint8(c.g), Uint8(c.b)));
}

inline Rgb screen_pixel(int x, int y)
{
    // 32 bits per pixel, row at pixels + y * pitch
    const Uint8* row = static_cast<const Uint8*>(screen->pixels) + y * screen->pitch;
    Uint32 value;
    std::memcpy(&value, row + x * 4, 4);
    Uint8 r, g, b;
    SDL_GetRGB(value, screen->format, &r, &g, &b);
    return Rgb{r, g, b};
}

// A widget's own 24-bit surface: red, green, blue in memory.
inline Rgb surface_pixel(const SDL_Surface* s, int x, int y)
{
    // 3 bytes r, g, b per pixel, row at pixels + y * pitch
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 3;
    return Rgb{p[0], p[1], p[2]};
}

// The backdrop over the whole display, then widget drawn afresh over it.
inline void redraw_over(Rgb backdrop, Widget* widget)
{
    fill_screen(backdrop);
    widget->set_dirty(true);
    widget_manager->draw_dirty();
}

// The display alone: no client objects, so `controller` and the like stay null.
class DisplayTest : public ::testing::Test {
protected:
    // Small by default: widgets under test stand near the top left.
    explicit DisplayTest(int width = 320, int height = 240) : width_(width), height_(height) {}

    void SetUp() override
    {
        ASSERT_NE(open_dummy_display(width_, height_), nullptr) << SDL_GetError();
        ASSERT_EQ(screen->format->BitsPerPixel, 32);
        widget_manager = new WidgetManager();
    }

    void TearDown() override
    {
        delete widget_manager;
        widget_manager = nullptr;
        screen = nullptr;
        SDL_Quit();
    }

private:
    const int width_;
    const int height_;
};
