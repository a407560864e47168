// The colour picker on button 3: its states idle and picking.
#include "client/colorpicker_tool.h"

#include <gtest/gtest.h>

#include "client/alpha_picker.h"
#include "client/color_display.h"
#include "client/saturation_value_picker.h"
#include "tests/client/client_fixture.h"

namespace {

class ColorpickerToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.ok) << SDL_GetError();
        ASSERT_TRUE(world.add_panel());
        tool = dynamic_cast<ColorpickerTool*>(screen_buffer->get_tool(2));
        ASSERT_NE(nullptr, tool);
        set_canvas_pixel(100, 100, Rgb{10, 20, 30});
        set_canvas_pixel(101, 100, Rgb{40, 50, 60});
        set_canvas_pixel(102, 100, Rgb{70, 80, 90});
        controller->set_color(Color(1, 1, 1));
    }

    // The swatch shows what the brush paints with.
    static Color swatch() { return controller->color_display->get_foreground(); }

    ClientWorld world;
    ColorpickerTool* tool = nullptr;
};

TEST_F(ColorpickerToolTest, PressMotionReleasePickEachTime)
{
    press(3, 138, 102);
    EXPECT_TRUE(tool->is_picking());
    EXPECT_EQ(Color(10, 20, 30), local_brush->color);
    EXPECT_EQ(nullptr, widget_manager->get_grabbed_widget()) << "no grab";
    move(139, 102);
    EXPECT_EQ(Color(40, 50, 60), local_brush->color);
    release(3, 140, 102);
    EXPECT_FALSE(tool->is_picking());
    EXPECT_EQ(Color(70, 80, 90), local_brush->color);
    EXPECT_EQ(Color(70, 80, 90), swatch());
}

// A pick changes the brush colour and the swatch only: the strip and the
// square keep what they show, the hue stays.
TEST_F(ColorpickerToolTest, PickLeavesThePickersAlone)
{
    controller->set_hue(40);
    widget_manager->draw_dirty();
    const Color brush_before = local_brush->color;
    press(3, 138, 102);
    release(3, 138, 102);
    EXPECT_EQ(Color(10, 20, 30), local_brush->color);
    EXPECT_NE(brush_before, local_brush->color);
    EXPECT_EQ(Color(10, 20, 30), swatch());
    EXPECT_TRUE(controller->color_display->is_dirty());
    EXPECT_FALSE(controller->alpha_picker->is_dirty());
    EXPECT_FALSE(controller->saturation_value_picker->is_dirty());
    EXPECT_EQ(40, controller->hue);
}

TEST_F(ColorpickerToolTest, MotionWhileIdlePicksNothing)
{
    move(138, 102);
    EXPECT_EQ(Color(1, 1, 1), local_brush->color);
}

TEST_F(ColorpickerToolTest, ReleaseWithoutPressStillPicks)
{
    release(3, 139, 102);
    EXPECT_EQ(Color(40, 50, 60), local_brush->color);
    EXPECT_FALSE(tool->is_picking());
}

TEST_F(ColorpickerToolTest, OutsideTheCanvasTheColourStays)
{
    screen_buffer->scroll_to(Point(-5000, -5000));  // the view shows checkerboard only
    press(3, 138, 102);
    move(139, 102);
    release(3, 140, 102);
    EXPECT_EQ(Color(1, 1, 1), local_brush->color);
    EXPECT_EQ(Color(1, 1, 1), swatch());
}

// The release outside the view does not arrive: plain motion keeps picking
// until a button-3 release on the view.
TEST_F(ColorpickerToolTest, ReleaseOutsideTheViewLeavesItPicking)
{
    press(3, 138, 102);
    release(3, 5, 300);
    EXPECT_TRUE(tool->is_picking());
    move(140, 102);
    EXPECT_EQ(Color(70, 80, 90), local_brush->color);
    release(3, 139, 102);
    move(138, 102);
    EXPECT_EQ(Color(40, 50, 60), local_brush->color);
}

// The local coverage is not part of the canvas: the colour beneath is picked.
TEST_F(ColorpickerToolTest, StrokeInProgressIsNotPicked)
{
    local_brush->color = Color(0, 0, 0);
    press(1, 138, 102);
    move(139, 102);
    press(3, 139, 102);
    EXPECT_EQ(Color(40, 50, 60), local_brush->color);
    release(3, 139, 102);
    release(1, 139, 102);
}

}  // namespace
