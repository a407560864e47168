// A real 32-bit display surface on SDL's dummy driver, set as `screen`, and a
// fresh `widget_manager`, both gone after each test.
#pragma once

#include "engine/display.h"
#include "widget/widget_manager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class DisplayFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        screen = SDL_SetVideoMode(kWidth, kHeight, 32, SDL_SWSURFACE);
        ASSERT_NE(screen, nullptr) << SDL_GetError();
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

    static void fill_screen(Rgb c)
    {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, Uint8(c.r), Uint8(c.g), Uint8(c.b)));
    }

    static Rgb pixel(int x, int y)
    {
        // 32 bits per pixel, row at pixels + y * pitch
        const Uint8* row = static_cast<const Uint8*>(screen->pixels) + y * screen->pitch;
        Uint32 value;
        std::memcpy(&value, row + x * 4, 4);
        Uint8 r, g, b;
        SDL_GetRGB(value, screen->format, &r, &g, &b);
        return {r, g, b};
    }
};
