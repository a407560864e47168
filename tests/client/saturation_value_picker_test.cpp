/*
 * Tests of the 128 x 128 colour square, on its own at (20, 20) through SquareTest and as the
 * panel's own at (672, 0) through SquarePanelTest. They check the pixels it paints for a hue
 * colour, color_at, where the crosshair starts, goes and is drawn, and which buttons and drags
 * move it. On the panel they also check that a click or drag sets the controller's shade and tint,
 * and sets the local brush to the pixel under the crosshair.
 */
#include "client/saturation_value_picker.h"

#include "client/controller.h"
#include "engine/color.h"
#include "tests/client/picker_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class SquareTest : public PickerTest<SaturationValuePicker> {
protected:
    // 128 x 128 is the size the panel square has, Rect(672, 0, 800, 128).
    SquareTest() : PickerTest(128, 128) {}
};

// The whole client panel's square.
using SquarePanelTest =
    PanelPickerTest<SaturationValuePicker, &Controller::saturation_value_picker>;

// The small 30 x 20 square shows that the starting marker of 64, 64 does not follow from the rect.
TEST_F(SquareTest, StartsBlackWithTheCrosshairAt64WhateverTheSize)
{
    EXPECT_EQ(rgb(picker->get_hue_color()), kBlack);
    EXPECT_EQ(picker->get_marker_x(), 64);
    EXPECT_EQ(picker->get_marker_y(), 64);
    SaturationValuePicker small(Rect(0, 0, 30, 20));
    EXPECT_EQ(small.get_marker_x(), 64);
    EXPECT_EQ(small.get_marker_y(), 64);
    EXPECT_FALSE(small.is_grabbed());
}

TEST_F(SquareTest, AlmostBlackHuePaintsAGreyRamp)
{
    // The flag is cleared first, so that is_dirty afterwards shows set_hue_color marked it.
    picker->set_dirty(false);
    picker->set_hue_color(Color(1, 0, 0));
    EXPECT_TRUE(picker->is_dirty());
    const SDL_Surface* s = picker->get_surface();
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // Each axis scales its pixel index by 255/128 with integer division. At (127, 127)
            // that is 253 and 253, and 253 * 253 / 255 = 251, the corner checked below; row 0 and
            // column 0 give 0, so those edges are black.
            const int v = (x * 255 / 128) * (y * 255 / 128) / 255;
            ASSERT_EQ(surface_pixel(s, x, y), (Rgb{v, v, v})) << "(" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(surface_pixel(s, 127, 0), kBlack);
    EXPECT_EQ(surface_pixel(s, 0, 127), kBlack);
    EXPECT_EQ(surface_pixel(s, 127, 127), (Rgb{251, 251, 251}));
}

TEST_F(SquareTest, RowsMixTowardWhiteAndColumnsTowardBlack)
{
    picker->set_hue_color(Color(200, 100, 30));
    const SDL_Surface* s = picker->get_surface();
    // Column 127 has s = 253; row 64 has t = 127.
    EXPECT_EQ(surface_pixel(s, 127, 0), (Rgb{198, 99, 29}));
    // These values fit mixing toward white by t/255 and then scaling by s/255. For red, 200 + 55 *
    // 127 / 255 = 227, and 227 * 253 / 255 = 225. At (64, 0) column 64 has s = 127, and 200 * 127
    // / 255 gives 99.
    EXPECT_EQ(surface_pixel(s, 127, 64), (Rgb{225, 175, 140}));
    EXPECT_EQ(surface_pixel(s, 64, 0), (Rgb{99, 49, 14}));
    EXPECT_EQ(surface_pixel(s, 0, 64), kBlack);
}

TEST_F(SquareTest, ColorAtMixesTheHueColour)
{
    const Color hue(200, 100, 30);
    picker->set_hue_color(hue);
    EXPECT_EQ(rgb(picker->color_at(0, 0)), rgb(hue));
    EXPECT_EQ(rgb(picker->color_at(0, 255)), (Rgb{255, 255, 255}));
    for (int t : {0, 1, 100, 254, 255})
        EXPECT_EQ(rgb(picker->color_at(255, static_cast<uint8_t>(t))), kBlack) << "tint " << t;
    // Shade 2 is 255 minus column 127's s of 253, and tint 127 is row 64's t, so this is the pixel
    // at (127, 64) checked above.
    EXPECT_EQ(rgb(picker->color_at(2, 127)), (Rgb{225, 175, 140}));
}

TEST_F(SquareTest, CrosshairCrossesTheSquareAndIsClippedToIt)
{
    picker->set_hue_color(Color(200, 100, 30));
    const SDL_Surface* s = picker->get_surface();
    redraw();
    // The crosshair sits at 20 + 64 = 84 on both axes and spans x and y from 20 to 147, the
    // square's own pixels.
    for (int i = 20; i < 148; ++i) {
        EXPECT_EQ(screen_pixel(i, 84), kBlack) << "row at x " << i;
        EXPECT_EQ(screen_pixel(84, i), kBlack) << "column at y " << i;
    }
    EXPECT_EQ(screen_pixel(100, 100), surface_pixel(s, 80, 80));
    EXPECT_EQ(screen_pixel(19, 84), kBackdrop);
    EXPECT_EQ(screen_pixel(148, 84), kBackdrop);
    EXPECT_EQ(screen_pixel(84, 148), kBackdrop);

    // At relative (width, height) both lines fall outside.
    press(1, 148, 148);
    release(1, 148, 148);
    // The marker reaches 128, one past the last pixel, so neither line is drawn.
    EXPECT_EQ(picker->get_marker_x(), 128);
    EXPECT_EQ(picker->get_marker_y(), 128);
    redraw();
    for (int i = 20; i < 148; ++i) {
        EXPECT_EQ(screen_pixel(i, 147), surface_pixel(s, i - 20, 127)) << "x " << i;
        EXPECT_EQ(screen_pixel(147, i), surface_pixel(s, 127, i - 20)) << "y " << i;
    }
    EXPECT_EQ(screen_pixel(100, 148), kBackdrop);
    EXPECT_EQ(screen_pixel(148, 100), kBackdrop);
}

TEST_F(SquareTest, MotionMarksDirtyButOnlyADragMovesTheCrosshair)
{
    widget_manager->draw_dirty();
    move(30, 40);
    EXPECT_TRUE(picker->is_dirty());
    EXPECT_EQ(picker->get_marker_x(), 64);
    for (int button : {2, 3, 4, 5}) {
        press(button, 30, 40);
        release(button, 30, 40);
        EXPECT_FALSE(picker->is_grabbed()) << "button " << button;
        EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr);
        EXPECT_EQ(picker->get_marker_x(), 64);
        EXPECT_EQ(picker->get_marker_y(), 64);
    }
    // Only button 1 grabs; while it is held, motion far outside clamps the marker to the 0 to 128
    // range.
    press(1, 30, 40);
    EXPECT_EQ(widget_manager->get_grabbed_widget(), picker);
    move(300, -50);
    EXPECT_EQ(picker->get_marker_x(), 128);
    EXPECT_EQ(picker->get_marker_y(), 0);
    release(1, 300, -50);
    EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr);
    move(30, 40);
    EXPECT_EQ(picker->get_marker_x(), 128);
    EXPECT_EQ(picker->get_marker_y(), 0);
}

TEST_F(SquarePanelTest, BrushColourIsThePixelUnderTheCrosshair)
{
    ASSERT_EQ(picker->get_rect(), Rect(672, 0, 800, 128));
    for (int hue : {0, 20, 63, 100, 150, 200, 251, 255}) {
        controller->set_hue(static_cast<uint8_t>(hue));
        ASSERT_EQ(rgb(picker->get_hue_color()), rgb(hue_to_rgb(hue)));
        const SDL_Surface* s = picker->get_surface();
        for (int y = 0; y < 128; y += 9) {
            for (int x = 0; x < 128; x += 7) {
                press(1, 672 + x, y);
                release(1, 672 + x, y);
                // The controller's shade and tint must name the same colour the square shows under
                // the click.
                ASSERT_EQ(rgb(local_brush->color), surface_pixel(s, x, y))
                    << "hue " << hue << " at (" << x << ", " << y << ")";
                ASSERT_EQ(rgb(local_brush->color),
                          rgb(picker->color_at(controller->shade, controller->tint)));
            }
        }
        // The move comes first and the check is made while the button is still down.
        move(672 + 127, 127);
        press(1, 672 + 127, 127);
        EXPECT_EQ(rgb(local_brush->color), surface_pixel(s, 127, 127)) << "hue " << hue;
        release(1, 672 + 127, 127);
    }
}

TEST_F(SquarePanelTest, CornersAndDragsOutsideReportTheBorder)
{
    controller->set_hue(100);
    press(1, 672, 0);
    EXPECT_EQ(controller->shade, 255);
    EXPECT_EQ(controller->tint, 0);
    EXPECT_EQ(rgb(local_brush->color), kBlack);

    struct Case {
        int x, y;  // window pixels while the drag goes on
        int marker_x, marker_y;
        int shade, tint;
    };
    // The table fits shade = 255 - marker_x * 255 / 128 and tint = marker_y * 255 / 128. A marker
    // of 64 gives shade 128 and tint 127; a marker of 128 gives shade 0 and tint 255.
    for (const Case& c : {Case{800, 128, 128, 128, 0, 255}, Case{2000, 900, 128, 128, 0, 255},
                          Case{-300, 64, 0, 64, 255, 127}, Case{736, -40, 64, 0, 128, 0},
                          Case{736, 64, 64, 64, 128, 127}}) {
        move(c.x, c.y);
        EXPECT_EQ(picker->get_marker_x(), c.marker_x) << c.x << ", " << c.y;
        EXPECT_EQ(picker->get_marker_y(), c.marker_y) << c.x << ", " << c.y;
        EXPECT_EQ(controller->shade, c.shade) << c.x << ", " << c.y;
        EXPECT_EQ(controller->tint, c.tint) << c.x << ", " << c.y;
    }
    move(800, 128);
    EXPECT_EQ(rgb(local_brush->color), (Rgb{255, 255, 255}));
    release(1, 800, 128);
    EXPECT_FALSE(picker->is_grabbed());
}

}  // namespace
