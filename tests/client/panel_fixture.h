// The client's objects as start-up makes them up to the panel: an 800 x 600
// 32-bit display on SDL's dummy driver, the canvas, `local_brush`,
// `widget_manager` and `controller`, run from the source tree so that the
// icons and the font load. Torn down again after each test.
#pragma once

#include "client/canvas.h"
#include "client/controller.h"
#include "client/globals.h"
#include "engine/brush.h"
#include "widget/text_view.h"
#include "widget/tty.h"
#include "widget/widget_manager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

class PanelTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    void SetUp() override
    {
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        old_cwd = here;
        ASSERT_EQ(chdir(TINTWELL_SOURCE_DIR), 0);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        screen = SDL_SetVideoMode(kWidth, kHeight, 32, SDL_SWSURFACE);
        ASSERT_NE(screen, nullptr) << SDL_GetError();
        ASSERT_EQ(screen->format->BitsPerPixel, 32);
        canvas = new Canvas(64, 64);
        canvas->clear();
        local_brush = new Brush();
        widget_manager = new WidgetManager();
        default_cursor = SDL_GetCursor();
        // As start-up: the global is set once the constructor has returned.
        Controller* made = new Controller();
        controller = made;
    }

    void TearDown() override
    {
        delete widget_manager;  // the panel's widgets
        widget_manager = nullptr;
        delete controller;  // the cursor, before SDL goes
        controller = nullptr;
        delete local_brush;
        local_brush = nullptr;
        delete canvas;
        canvas = nullptr;
        screen = nullptr;
        SDL_Quit();
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    }

    // Mouse events in window pixels, as the event loop hands them on.
    static void press(int button, int x, int y)
    {
        widget_manager->on_button(ButtonEvent{button, 1, x, y});
    }
    static void release(int button, int x, int y)
    {
        widget_manager->on_button(ButtonEvent{button, 0, x, y});
    }
    static void move(int x, int y) { widget_manager->on_motion(MotionEvent{x, y, 0, 0}); }

    // Row `row` of the console as shown, top first, up to its first empty cell.
    static std::string console_row(int row)
    {
        const TTY* tty = controller->text_view->get_tty();
        std::string text;
        if (!tty)
            return text;
        const int ring_row = TTY_Modulo(tty->origin_y + row, tty->rows);
        for (int col = 0; col < tty->cols; ++col) {
            const unsigned char c =
                tty->lines[ring_row][TTY_Modulo(tty->origin_x + col, tty->cols)];
            if (c == 0)
                break;
            text += static_cast<char>(c);
        }
        return text;
    }

    // Pixel of a widget's own 24-bit surface: red, green, blue in memory.
    static Color surface_pixel(const SDL_Surface* s, int x, int y)
    {
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 3;
        return Color(p[0], p[1], p[2]);
    }

    SDL_Cursor* default_cursor = nullptr;
    std::string old_cwd;
};

inline std::ostream& operator<<(std::ostream& os, const Color& c)
{
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}
