/*
 * Tests the hue bar, alone at 128x24 and as the client panel's bar. Each check covers one part of
 * the column-to-hue mapping, the marker position or the press-and-drag handling. Every expected
 * hue fits column*255/128, truncated toward zero, then wrapped into 0..255.
 */
#include "client/hue_picker.h"

#include "client/controller.h"
#include "engine/color.h"
#include "tests/client/picker_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class HuePickerTest : public PickerTest<HuePicker> {
protected:
    HuePickerTest() : PickerTest(128, 24) {}
};

// The whole client panel's bar.
using HuePickerPanelTest = PanelPickerTest<HuePicker, &Controller::hue_picker>;

TEST_F(HuePickerTest, EveryRowOfAColumnCarriesTheColumnsHue)
{
    const SDL_Surface* s = picker->get_surface();
    ASSERT_EQ(s->w, 128);
    ASSERT_EQ(s->h, 24);
    struct Case {
        int column;
        int hue;
    };
    // Each hue is column*255/128 truncated: 42*255/128 = 83.67 gives 83, and 127 gives 253, so the
    // last column never reaches 255.
    for (const Case& c :
         {Case{0, 0}, Case{1, 1}, Case{2, 3}, Case{42, 83}, Case{64, 127}, Case{127, 253}}) {
        for (int y : {0, 11, 23})
            EXPECT_EQ(surface_pixel(s, c.column, y), rgb(hue_to_rgb(c.hue)))
                << "column " << c.column << " row " << y;
    }
    EXPECT_EQ(surface_pixel(s, 0, 0), (Rgb{255, 0, 0}));
}

TEST_F(HuePickerTest, HueOfAColumnWrapsBeyondTheEnds)
{
    struct Case {
        int x;
        int hue;
    };
    // Outside the bar the same formula wraps: -10*255/128 = -19.9 truncates to -19, which wraps to
    // 237, and 130 gives 258, which wraps to 2.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{64, 127}, Case{127, 253}, Case{128, 255},
                          Case{-1, 255}, Case{-10, 237}, Case{129, 0}, Case{130, 2}})
        EXPECT_EQ(picker->hue_at(c.x), c.hue) << "x " << c.x;
}

TEST_F(HuePickerTest, SetHueMovesTheMarkerOnly)
{
    struct Case {
        int hue;
        int x;
    };
    // The marker goes back with hue*128/255 truncated, so 1 maps to 0, 127 to 63 and 255 to 128,
    // one past the last drawn column.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{127, 63}, Case{255, 128}}) {
        // The flag is cleared first, so the check below shows that set_hue alone marked the bar
        // for redraw.
        picker->set_dirty(false);
        picker->set_hue(static_cast<uint8_t>(c.hue));
        EXPECT_EQ(picker->get_marker_x(), c.x) << "hue " << c.hue;
        EXPECT_TRUE(picker->is_dirty());
        EXPECT_FALSE(picker->is_grabbed());
    }
}

TEST_F(HuePickerTest, IdleMotionAndOtherButtonsChangeNothing)
{
    // Drawing once leaves the bar clean, so any dirty flag after the motion would come from the
    // motion.
    widget_manager->draw_dirty();
    move(84, 30);
    EXPECT_FALSE(picker->is_dirty());
    EXPECT_EQ(picker->get_marker_x(), 0);
    for (int button : {2, 3, 4, 5}) {
        press(button, 84, 30);
        release(button, 84, 30);
        EXPECT_FALSE(picker->is_dirty()) << "button " << button;
        EXPECT_FALSE(picker->is_grabbed());
        EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr);
        EXPECT_EQ(picker->get_marker_x(), 0);
    }
}

TEST_F(HuePickerTest, MarkerIsOneBlackColumnClippedToTheBar)
{
    // Before any press the marker stands at the panel's starting hue 0.
    redraw();
    // The bar's top-left corner is at screen (20,20), so the marker covers all 24 rows, 20 to 43,
    // and nothing above, below or to the left.
    for (int y = 20; y < 44; ++y)
        EXPECT_EQ(screen_pixel(20, y), kBlack) << "row " << y;
    EXPECT_EQ(screen_pixel(21, 30), rgb(hue_to_rgb(1)));
    EXPECT_EQ(screen_pixel(20, 19), kBackdrop);
    EXPECT_EQ(screen_pixel(20, 44), kBackdrop);
    EXPECT_EQ(screen_pixel(19, 30), kBackdrop);

    // A press at screen 84 is local column 64, where the marker now stands, and column 0 shows its
    // plain hue again.
    press(1, 84, 30);
    release(1, 84, 30);
    redraw();
    EXPECT_EQ(screen_pixel(84, 43), kBlack);
    EXPECT_EQ(screen_pixel(20, 30), rgb(hue_to_rgb(0)));
    EXPECT_EQ(screen_pixel(83, 30), rgb(hue_to_rgb(63 * 255 / 128)));

    // x = width: the inclusive hit test lets it in; the marker lies outside.
    press(1, 148, 30);
    EXPECT_EQ(picker->get_marker_x(), 128);
    redraw();
    EXPECT_EQ(screen_pixel(147, 30), rgb(hue_to_rgb(253)));
    EXPECT_EQ(screen_pixel(148, 30), kBackdrop);

    // While the button is held, motion keeps moving the marker even past the left edge. The column
    // outside the bar stays backdrop.
    move(19, 30);
    EXPECT_EQ(picker->get_marker_x(), -1);
    redraw();
    EXPECT_EQ(screen_pixel(19, 30), kBackdrop);
    EXPECT_EQ(screen_pixel(20, 30), rgb(hue_to_rgb(0)));
    release(1, 19, 30);
}

TEST_F(HuePickerPanelTest, PressAndDragReportTheRawColumnsHue)
{
    ASSERT_EQ(picker->get_rect(), Rect(672, 128, 800, 152));
    press(1, 672, 140);
    EXPECT_TRUE(picker->is_grabbed());
    EXPECT_EQ(widget_manager->get_grabbed_widget(), picker);
    EXPECT_EQ(controller->hue, 0);
    EXPECT_EQ(rgb(local_brush->color), (Rgb{255, 0, 0}));

    struct Case {
        int x;  // window column
        int hue;
    };
    // Past the left end and far off the bar the drag keeps reporting, wrapped.
    for (const Case& c : {Case{736, 127}, Case{671, 255}, Case{662, 237}, Case{801, 0},
                          Case{800, 255}, Case{700, 55}, Case{600, 113}}) {
        move(c.x, 300);
        EXPECT_EQ(controller->hue, c.hue) << "x " << c.x;
        EXPECT_EQ(picker->get_marker_x(), c.x - 672);
        EXPECT_EQ(rgb(local_brush->color), rgb(hue_to_rgb(c.hue))) << "x " << c.x;
    }

    release(1, 600, 300);
    EXPECT_FALSE(picker->is_grabbed());
    EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr);
    // After the release, motion over the bar changes neither the hue nor the marker.
    move(740, 140);
    EXPECT_EQ(controller->hue, 113);
    EXPECT_EQ(picker->get_marker_x(), -72);
}

TEST_F(HuePickerPanelTest, PressAtTheRightEdgeGivesTheLastHue)
{
    // The display's last column is relative 127; one more is what the hit test allows.
    press(1, 799, 140);
    EXPECT_EQ(controller->hue, 253);
    release(1, 799, 140);
    // A direct event at column 128 gets past the hit test: 128*255/128 = 255 is a hue that no
    // drawn column shows.
    picker->on_button(ButtonEvent{1, 1, 128, 5});
    EXPECT_EQ(controller->hue, 255);
    EXPECT_EQ(rgb(local_brush->color), rgb(hue_to_rgb(255)));
    picker->on_button(ButtonEvent{1, 0, 128, 5});
    EXPECT_FALSE(picker->is_grabbed());
}

}  // namespace
