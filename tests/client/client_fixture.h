// The client's single objects, made as start-up makes them (offline, the
// panel only on request) on SDL's dummy display, and torn down again so each
// test starts afresh. Tests reach them through the client's globals; the
// panel's tests start from ClientPanelTest.
#pragma once

#include <SDL.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "client/canvas.h"
#include "client/controller.h"
#include "client/globals.h"
#include "client/navigation.h"
#include "client/network_client.h"
#include "client/screen_buffer.h"
#include "client/window_layout.h"
#include "engine/brush.h"
#include "engine/stroke_buffer.h"
#include "tests/support/display.h"
#include "widget/scrollbar.h"
#include "widget/text_view.h"
#include "widget/tty.h"
#include "widget/widget_manager.h"

class ClientWorld {
public:
    // Panel::at_start_up makes the panel where start-up does, so its widgets
    // come first in the widget list; otherwise add_panel() may add it later.
    enum class Panel { none, at_start_up };

    // An 800 x 600 window gives the view (38, 2, 650, 542): 612 x 540.
    ClientWorld(int canvas_width = 2048, int canvas_height = 2048, int window_width = 800,
                int window_height = 600, Panel with = Panel::none)
    {
        ok = open_dummy_display(window_width, window_height) != nullptr;
        if (!ok)
            return;
        const WindowLayout layout = window_layout(screen->w, screen->h);
        screen_buffer = new ScreenBuffer(layout.screen_buffer);
        canvas = new Canvas(canvas_width, canvas_height);
        local_stroke_buffer = new StrokeBuffer(canvas_width, canvas_height);
        canvas->clear();
        local_brush = new Brush();
        local_stroke_buffer->set_brush(local_brush);
        network_client = new NetworkClient();
        widget_manager = new WidgetManager();
        if (with == Panel::at_start_up && !make_panel()) {
            ok = false;
            return;
        }
        navigation = new Navigation(layout.navigation);
        widget_manager->add(navigation);
        widget_manager->add(screen_buffer);
        const Rect& view = layout.screen_buffer;
        vertical_scrollbar =
            new Scrollbar(0, canvas_height, view.height(), 1, layout.vertical_scrollbar);
        widget_manager->add(vertical_scrollbar);
        horizontal_scrollbar =
            new Scrollbar(0, canvas_width, view.width(), 0, layout.horizontal_scrollbar);
        widget_manager->add(horizontal_scrollbar);
    }

    ~ClientWorld()
    {
        delete widget_manager;  // and the widgets it owns
        widget_manager = nullptr;
        screen_buffer = nullptr;
        navigation = nullptr;
        vertical_scrollbar = nullptr;
        horizontal_scrollbar = nullptr;
        if (panel) {
            delete panel;  // its cursor, before SDL goes
            if (controller == panel)
                controller = nullptr;
        }
        delete network_client;
        network_client = nullptr;
        delete local_brush;
        local_brush = nullptr;
        delete local_stroke_buffer;
        local_stroke_buffer = nullptr;
        delete canvas;
        canvas = nullptr;
        screen = nullptr;
        SDL_Quit();
    }

    ClientWorld(const ClientWorld&) = delete;
    ClientWorld& operator=(const ClientWorld&) = delete;

    // The panel, into `controller`, after the objects already made. Its
    // widgets lie beside the view, the scrollbars and the navigator, so that
    // they come after them in the list changes no hit.
    bool add_panel() { return ok && !panel && make_panel(); }

    bool ok = false;
    // SDL's own cursor, current until the panel made its first.
    SDL_Cursor* default_cursor = nullptr;

private:
    // Built in the source tree so that the icons and the console font load.
    bool make_panel()
    {
        char here[PATH_MAX];
        if (!getcwd(here, sizeof here) || chdir(TINTWELL_SOURCE_DIR) != 0)
            return false;
        default_cursor = SDL_GetCursor();
        // As start-up: the global is set once the constructor has returned.
        panel = new Controller();
        controller = panel;
        return chdir(here) == 0;
    }

    Controller* panel = nullptr;
};

// A client with its panel, as start-up makes them, for each test.
class ClientPanelTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    void SetUp() override { ASSERT_TRUE(world.ok) << SDL_GetError(); }

    ClientWorld world{2048, 2048, kWidth, kHeight, ClientWorld::Panel::at_start_up};
};

// The console's lines as shown, top first, each up to its first empty cell;
// the empty rows below the last line are left out.
inline std::vector<std::string> console_lines()
{
    std::vector<std::string> lines;
    const TTY* tty = controller ? controller->text_view->get_tty() : nullptr;
    if (!tty)
        return lines;
    for (int row = 0; row < tty->rows; ++row) {
        const unsigned char* cells = tty->lines[TTY_Modulo(tty->origin_y + row, tty->rows)];
        std::string text;
        for (int col = 0; col < tty->cols; ++col) {
            const unsigned char c = cells[TTY_Modulo(tty->origin_x + col, tty->cols)];
            if (c == 0)
                break;
            text += static_cast<char>(c);
        }
        lines.push_back(text);
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// Row `row` of the console as shown, top first, up to its first empty cell.
inline std::string console_row(int row)
{
    const std::vector<std::string> lines = console_lines();
    return row < static_cast<int>(lines.size()) ? lines[row] : std::string();
}

inline std::ostream& operator<<(std::ostream& os, const Color& c)
{
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

// The canvas is 24-bit RGB.
inline void set_canvas_pixel(int x, int y, Rgb c)
{
    SDL_Surface* s = canvas->surface.get();
    uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 3;
    p[0] = static_cast<uint8_t>(c.r);
    p[1] = static_cast<uint8_t>(c.g);
    p[2] = static_cast<uint8_t>(c.b);
}

inline Rgb canvas_pixel(int x, int y)
{
    SDL_Surface* s = canvas->surface.get();
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 3;
    return Rgb{p[0], p[1], p[2]};
}

// Mouse events as the event loop hands them to the manager, in window pixels.
inline void press(int button, int x, int y)
{
    widget_manager->on_button(ButtonEvent{button, 1, x, y});
}

inline void release(int button, int x, int y)
{
    widget_manager->on_button(ButtonEvent{button, 0, x, y});
}

inline void move(int x, int y)
{
    widget_manager->on_motion(MotionEvent{x, y, 0, 0});
}

// Window position of canvas point p with the view's current offsets.
inline void window_of(int cx, int cy, int& wx, int& wy)
{
    const Rect& view = screen_buffer->get_rect();
    wx = view.left + screen_buffer->get_scroll_x() + cx;
    wy = view.top + screen_buffer->get_scroll_y() + cy;
}
