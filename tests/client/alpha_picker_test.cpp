/*
 * Tests AlphaPicker, a 128 by 24 strip that shows the brush colour fading in over an 8-pixel
 * checkerboard of black and grey 128. Across its columns it maps position to brush opacity, which
 * a button-1 drag writes through a pointer grab. The tests cover the strip's pixels, the
 * column-to-opacity mapping and its clamping, the drag, the buttons that do nothing, and the
 * marker drawn on screen. The panel variant checks the strip's place and how start-up and a hue
 * change affect it.
 */
#include "client/alpha_picker.h"

#include "client/controller.h"
#include "engine/brush.h"
#include "tests/client/picker_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class AlphaPickerTest : public PickerTest<AlphaPicker> {
protected:
    // The drag and marker tests rely on window column 20 being strip column 0 and window row 20
    // being strip row 0.
    AlphaPickerTest() : PickerTest(128, 24) {}
};

TEST_F(AlphaPickerTest, ConstructionPaintsYellowIntoTheBrushAndMarksItsOpacity)
{
    EXPECT_EQ(rgb(local_brush->color), (Rgb{255, 255, 0}));
    EXPECT_EQ(local_brush->opacity, 128);
    // Opacity 128 maps back to column 64: 128 * 128 / 255 = 64.25, rounded down.
    EXPECT_EQ(picker->get_marker_x(), 64);
    EXPECT_FALSE(picker->is_grabbed());
    // Column 127, a = 253, on a grey square: (k * 253 + 2 * 128) / 255.
    EXPECT_EQ(surface_pixel(picker->get_surface(), 127, 0), (Rgb{254, 254, 1}));
}

TEST_F(AlphaPickerTest, StripRunsFromTheCheckerboardToTheColour)
{
    // The flag is cleared first so that the following check shows set_color itself marks the
    // strip.
    picker->set_dirty(false);
    picker->set_color(Color(255, 255, 255));
    EXPECT_TRUE(picker->is_dirty());
    EXPECT_EQ(rgb(local_brush->color), kWhite);
    const SDL_Surface* s = picker->get_surface();
    for (int y = 0; y < 24; ++y) {
        // Squares are 8 pixels wide. Rows 8 to 15 begin with grey at column 0, the other rows with
        // black.
        const bool grey_row = y >= 8 && y < 16;
        const int g = grey_row ? 128 : 0;
        EXPECT_EQ(surface_pixel(s, 0, y), (Rgb{g, g, g})) << "row " << y;
        // Column 8 starts the next square: grey where column 0 is black.
        const int g8 = grey_row ? 0 : 128;
        // Column 8 has alpha 8 * 255 / 128 = 15. Over black that gives 15; over grey it gives
        // (3825 + 30720) / 255 = 135.
        const int v8 = (255 * 15 + 240 * g8) / 255;
        EXPECT_EQ(surface_pixel(s, 8, y), (Rgb{v8, v8, v8})) << "row " << y;
        // Column 127 lies in an odd square: grey in rows 0-7 and 16-23.
        const int v = grey_row ? 253 : 254;
        // Column 127 is square 15. In rows 8 to 15 that square is black, giving 255 * 253 / 255 =
        // 253. Elsewhere it is grey, giving (64515 + 256) / 255 = 254.
        EXPECT_EQ(surface_pixel(s, 127, y), (Rgb{v, v, v})) << "row " << y;
    }
    // Column 0 stays bare for any colour.
    picker->set_color(Color(10, 200, 90));
    EXPECT_EQ(surface_pixel(s, 0, 3), kBlack);
    EXPECT_EQ(surface_pixel(s, 0, 12), (Rgb{128, 128, 128}));
    // Column 64 has alpha 127 over black, so each channel is scaled by 127 / 255: 200 gives 99.
    EXPECT_EQ(surface_pixel(s, 64, 0), (Rgb{10 * 127 / 255, 200 * 127 / 255, 90 * 127 / 255}));
    // Column 64 is square 8, which is grey in row 8. That adds 128 times the remaining weight of
    // 255 - 127 = 128.
    EXPECT_EQ(surface_pixel(s, 64, 8),
              (Rgb{(10 * 127 + 128 * 128) / 255, (200 * 127 + 128 * 128) / 255,
                   (90 * 127 + 128 * 128) / 255}));
}

TEST_F(AlphaPickerTest, OpacityOfAColumnIsClampedAtTheEnds)
{
    struct Case {
        int x;
        int opacity;
    };
    // Inside the strip the values match x * 255 / 128 rounded down, so 127 gives 253.01, which
    // becomes 253. Columns before 0 or past 128 clamp to 0 and 255.
    for (const Case& c :
         {Case{0, 0}, Case{1, 1}, Case{64, 127}, Case{127, 253}, Case{128, 255}, Case{-1, 0},
          Case{-10, 0}, Case{-100000, 0}, Case{129, 255}, Case{100000, 255}})
        EXPECT_EQ(picker->opacity_at(c.x), c.opacity) << "x " << c.x;
}

TEST_F(AlphaPickerTest, PressAndDragWriteTheOpacityIntoTheBrush)
{
    // The press lands on strip column 0, so the opacity becomes 0 and the picker takes the grab
    // for the drag.
    press(1, 20, 30);
    EXPECT_EQ(local_brush->opacity, 0);
    EXPECT_TRUE(picker->is_grabbed());
    EXPECT_EQ(widget_manager->get_grabbed_widget(), picker);

    struct Case {
        int x;  // window column while the drag goes on
        int opacity;
    };
    // Overshooting either end holds the end's value.
    for (const Case& c : {Case{84, 127}, Case{19, 0}, Case{10, 0}, Case{-500, 0}, Case{148, 255},
                          Case{149, 255}, Case{300, 255}, Case{147, 253}}) {
        move(c.x, 200);
        EXPECT_EQ(local_brush->opacity, c.opacity) << "x " << c.x;
        // The marker follows the pointer without clamping (to -520 for window column -500), while
        // the opacity is clamped.
        EXPECT_EQ(picker->get_marker_x(), c.x - 20);
    }
    release(1, 147, 200);
    EXPECT_FALSE(picker->is_grabbed());
    EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr);

    // Motion without a press only marks the strip dirty.
    widget_manager->draw_dirty();
    move(40, 30);
    EXPECT_TRUE(picker->is_dirty());
    EXPECT_EQ(local_brush->opacity, 253);
    EXPECT_EQ(picker->get_marker_x(), 127);

    // An opacity set elsewhere leaves the marker where it is.
    local_brush->opacity = 10;
    move(41, 30);
    EXPECT_EQ(picker->get_marker_x(), 127);
    EXPECT_EQ(local_brush->opacity, 10);
}

TEST_F(AlphaPickerTest, OtherButtonsChangeNothing)
{
    // None of these buttons grabs or changes the opacity, and each press is released before the
    // next.
    for (int button : {2, 3, 4, 5}) {
        press(button, 40, 30);
        release(button, 40, 30);
        EXPECT_EQ(local_brush->opacity, 128) << "button " << button;
        EXPECT_FALSE(picker->is_grabbed());
        EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr);
        EXPECT_EQ(picker->get_marker_x(), 64);
    }
}

TEST_F(AlphaPickerTest, MarkerIsAWhiteLineBetweenBlackColumnsClippedToTheStrip)
{
    const SDL_Surface* s = picker->get_surface();
    struct Case {
        int press_x;  // relative end of a drag; the marker's columns, relative too
        // -100 never matches a compared column, because x runs from -2 to 129.
        int white;    // -100: none shown
        int black_left;
        int black_right;
    };
    // The first case is the marker before any press, at the brush's opacity 128.
    for (const Case& c : {Case{64, 64, 63, 65}, Case{0, 0, -100, 1}, Case{128, -100, 127, -100},
                          Case{-1, -100, -100, 0}, Case{30, 30, 29, 31}}) {
        // Every case but the first presses at strip column 5, then drags and releases at the
        // wanted column.
        if (c.press_x != 64) {
            press(1, 25, 30);
            move(20 + c.press_x, 30);
            release(1, 20 + c.press_x, 30);
        }
        redraw();
        for (int y : {20, 31, 43}) {
            for (int x = -2; x < 130; ++x) {
                // Inside the strip the screen must equal the surface except at the marker columns,
                // so the marker is drawn only on screen. Columns -2, -1, 128 and 129 must show the
                // backdrop: marker parts beyond the strip are not drawn.
                Rgb want = x < 0 || x >= 128 ? kBackdrop : surface_pixel(s, x, y - 20);
                if (x == c.white)
                    want = kWhite;
                if (x == c.black_left || x == c.black_right)
                    want = kBlack;
                ASSERT_EQ(screen_pixel(20 + x, y), want)
                    << "marker at " << c.press_x << ", column " << x << ", row " << y;
            }
        }
        // Rows 19 and 44 lie just outside the strip's 24 rows, so the marker is no taller than the
        // strip.
        EXPECT_EQ(screen_pixel(20 + c.press_x, 19), kBackdrop);
        EXPECT_EQ(screen_pixel(20 + c.press_x, 44), kBackdrop);
    }
}

// The panel's own start-up makes the brush black after the strip made it yellow.
using AlphaPickerPanelTest = PanelPickerTest<AlphaPicker, &Controller::alpha_picker>;

TEST_F(AlphaPickerPanelTest, StripStaysYellowUntilAPickAndTheBrushIsBlack)
{
    // The strip's right edge is at window column 800: 800 - 128 = 672.
    ASSERT_EQ(picker->get_rect(), Rect(672, 152, 800, 176));
    EXPECT_EQ(rgb(local_brush->color), kBlack);
    // Row 8 is black under column 127, so 253 is full yellow scaled by alpha 253, while the brush
    // itself is black.
    EXPECT_EQ(surface_pixel(picker->get_surface(), 127, 8), (Rgb{253, 253, 0}));

    press(1, 672, 160);
    EXPECT_EQ(local_brush->opacity, 0);
    // Dragging left past the strip's first column keeps the opacity at 0.
    move(600, 160);
    EXPECT_EQ(local_brush->opacity, 0);
    release(1, 600, 160);

    // The new hue recolours the strip in red at the same alpha, and the opacity stays 0.
    controller->set_hue(0);
    EXPECT_EQ(surface_pixel(picker->get_surface(), 127, 8), (Rgb{253, 0, 0}));
    EXPECT_EQ(local_brush->opacity, 0);
}

}  // namespace
