/*
 * Checks the two-square colour swatch in two settings. Alone on a 32-bit dummy display with no
 * panel, it is checked for its starting colours and its exact pixels. Inside the full client
 * panel, a press of any button swaps foreground and background, gives the local brush the new
 * foreground and writes one "Colors swapped" console line, while releases, motion and entering or
 * leaving change nothing. Before each pixel check the screen is filled with a backdrop, so any
 * pixel the swatch does not paint keeps that colour.
 */
#include "client/color_display.h"

#include "client/alpha_picker.h"
#include "client/controller.h"
#include "client/saturation_value_picker.h"
#include "tests/client/client_fixture.h"
#include "widget/text_view.h"
#include "widget/tty.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Pixels the swatch leaves unpainted keep kBackdrop; kGrey is the colour expected on the squares'
// borders.
const Rgb kBackdrop{10, 20, 30};
const Rgb kGrey{128, 128, 128};

// A 32-bit display and a manager with no panel: `controller` stays null.
class ColorDisplayTest : public DisplayTest {
protected:
    ColorDisplay* add(const Rect& rect)
    {
        ColorDisplay* swatch = new ColorDisplay(rect);
        widget_manager->add(swatch);
        // Filled after the swatch is added and before drawing, so only the swatch's own pixels
        // stop being backdrop.
        fill_screen(kBackdrop);
        widget_manager->draw_dirty();
        return swatch;
    }
};

TEST_F(ColorDisplayTest, StartsMagentaOverOlive)
{
    ColorDisplay* swatch = add(Rect(10, 10, 44, 44));
    EXPECT_EQ(rgb(swatch->get_foreground()), (Rgb{255, 0, 255}));
    EXPECT_EQ(rgb(swatch->get_background()), (Rgb{100, 100, 0}));
}

TEST_F(ColorDisplayTest, PanelSwatchPaintsTwoBorderedSquares)
{
    ColorDisplay* swatch = add(Rect(10, 10, 44, 44));
    swatch->set_color(Color(0, 0, 0));
    fill_screen(kBackdrop);
    widget_manager->draw_dirty();
    const Rgb fg{0, 0, 0};
    const Rgb bg{100, 100, 0};
    struct Case {
        int x, y;  // relative to the swatch
        Rgb want;
    };
    // Rect takes left, top, right, bottom, so this swatch is 34 × 34. The front square spans 0..21
    // and the back square 11..32, which leaves column and row 33 as backdrop. Where they overlap,
    // the back square covers the front one's border but the front fill lies on top: (21, 15) is bg
    // and (20, 20) is fg.
    for (const Case& c : {Case{33, 33, kBackdrop}, Case{25, 5, kBackdrop}, Case{5, 25, kBackdrop},
                          Case{0, 0, kGrey}, Case{21, 5, kGrey}, Case{32, 32, kGrey},
                          Case{11, 32, kGrey}, Case{1, 1, fg}, Case{11, 11, fg}, Case{20, 20, fg},
                          Case{21, 15, bg}, Case{15, 21, bg}, Case{31, 31, bg}, Case{12, 31, bg}})
        EXPECT_EQ(screen_pixel(10 + c.x, 10 + c.y), c.want) << "(" << c.x << ", " << c.y << ")";
}

TEST_F(ColorDisplayTest, SquareSideIsTwoThirdsOfTheWholeSide)
{
    // 35 x 20: w3 = 11, h3 = 6, W = 23 (not 2 * 11) and H = 13.
    add(Rect(100, 100, 135, 120));
    const Rgb fg{255, 0, 255};
    const Rgb bg{100, 100, 0};
    struct Case {
        int x, y;
        Rgb want;
    };
    // The back square starts at (w3, h3) = (11, 6), so its far border is at column 11 + 22 = 33
    // and row 6 + 12 = 18. (22, 10) is the front square's border, hidden under the back fill.
    for (const Case& c :
         {Case{22, 0, kGrey}, Case{23, 0, kBackdrop}, Case{21, 1, fg}, Case{22, 1, kGrey},
          Case{0, 12, kGrey}, Case{0, 13, kBackdrop}, Case{33, 18, kGrey}, Case{32, 17, bg},
          Case{34, 18, kBackdrop}, Case{11, 18, kGrey}, Case{12, 17, bg}, Case{22, 10, bg},
          Case{15, 10, fg}})
        EXPECT_EQ(screen_pixel(100 + c.x, 100 + c.y), c.want) << "(" << c.x << ", " << c.y << ")";
}

TEST_F(ColorDisplayTest, SetColorChangesOnlyTheForeground)
{
    ColorDisplay* swatch = add(Rect(10, 10, 44, 44));
    swatch->set_color(Color(1, 2, 3));
    EXPECT_TRUE(swatch->is_dirty());
    EXPECT_EQ(rgb(swatch->get_foreground()), (Rgb{1, 2, 3}));
    EXPECT_EQ(rgb(swatch->get_background()), (Rgb{100, 100, 0}));
    widget_manager->draw_dirty();
    // (11, 11) lies inside the front square's fill, so the redraw shows the new foreground there.
    EXPECT_EQ(screen_pixel(11, 11), (Rgb{1, 2, 3}));
}

// Reads row `row` as it is stored in tty->lines, ignoring the tty's origin, up to its first zero
// cell.
std::string console_line(const TTY* tty, int row)
{
    std::string line;
    for (int x = 0; x < tty->cols && tty->lines[row][x] != 0; ++x)
        line += static_cast<char>(tty->lines[row][x]);
    return line;
}

int count_console_lines(const TTY* tty, const std::string& text)
{
    int n = 0;
    for (int row = 0; row < tty->rows; ++row)
        n += console_line(tty, row) == text;
    return n;
}

// The whole client panel, its swatch at (0, 566, 34, 600).
class ColorDisplayPanelTest : public ClientPanelTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ClientPanelTest::SetUp());
        swatch = controller->color_display;
        ASSERT_NE(controller->text_view->get_tty(), nullptr);
    }

    int swapped_lines() const
    {
        return count_console_lines(controller->text_view->get_tty(), "Colors swapped");
    }

    ColorDisplay* swatch = nullptr;
};

TEST_F(ColorDisplayPanelTest, AnyPressSwapsAndPaintsWithTheFormerBackground)
{
    // The panel's swatch starts black, like the local brush, not magenta as a bare swatch does.
    ASSERT_EQ(swatch->get_rect(), Rect(0, 566, 34, 600));
    EXPECT_EQ(rgb(swatch->get_foreground()), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgb(local_brush->color), (Rgb{0, 0, 0}));
    widget_manager->draw_dirty();

    press(1, 10, 580);
    EXPECT_EQ(rgb(swatch->get_foreground()), (Rgb{100, 100, 0}));
    EXPECT_EQ(rgb(swatch->get_background()), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgb(local_brush->color), (Rgb{100, 100, 0}));
    EXPECT_TRUE(swatch->is_dirty());
    EXPECT_EQ(swapped_lines(), 1);
    // The swap happens on the press itself, and the press leaves no widget grabbed.
    EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr);

    // A release, motion, entering and leaving change nothing.
    release(1, 10, 580);
    move(20, 590);
    move(300, 300);
    swatch->on_enter();
    swatch->on_leave();
    EXPECT_EQ(rgb(local_brush->color), (Rgb{100, 100, 0}));
    EXPECT_EQ(swapped_lines(), 1);

    // The wheel is a press too; the second swap restores both colours.
    press(4, 10, 580);
    EXPECT_EQ(rgb(swatch->get_foreground()), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgb(swatch->get_background()), (Rgb{100, 100, 0}));
    EXPECT_EQ(rgb(local_brush->color), (Rgb{0, 0, 0}));
    EXPECT_EQ(swapped_lines(), 2);

    press(3, 10, 580);
    release(3, 10, 580);
    EXPECT_EQ(rgb(local_brush->color), (Rgb{100, 100, 0}));
    EXPECT_EQ(swapped_lines(), 3);
}

TEST_F(ColorDisplayPanelTest, SwapLeavesTheStripAndTheSquareAsTheyWere)
{
    widget_manager->draw_dirty();
    press(1, 10, 580);
    EXPECT_FALSE(controller->alpha_picker->is_dirty());
    EXPECT_FALSE(controller->saturation_value_picker->is_dirty());
    // Column 127, row 8 of the strip: still the yellow of its construction.
    const SDL_Surface* s = controller->alpha_picker->get_surface();
    // The strip keeps its pixels from construction, so the press redrew nothing there.
    EXPECT_EQ(surface_pixel(s, 127, 8), (Rgb{253, 253, 0}));
}

}  // namespace
