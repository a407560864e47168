// The airbrush tool on button 1: its states idle and stroking, offline.
#include "client/airbrush_tool.h"

#include <gtest/gtest.h>

#include "tests/client/client_fixture.h"

namespace {

const Rgb white{255, 255, 255};

class AirbrushToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.ok) << SDL_GetError();
        widget_manager->draw_dirty();
        tool = dynamic_cast<AirbrushTool*>(screen_buffer->get_tool(0));
        ASSERT_NE(nullptr, tool);
        local_brush->color = Color(0, 0, 0);
        local_brush->opacity = 255;
        half = local_brush->size() / 2;
        ASSERT_GT(half, 0);
    }

    bool coverage_empty() const
    {
        const GrayscaleBuffer& c = local_stroke_buffer->coverage_buffer();
        for (int i = 0; i < c.width * c.height; ++i)
            if (c.data[i] != 0)
                return false;
        return true;
    }

    ClientWorld world;
    AirbrushTool* tool = nullptr;
    int half = 0;
};

TEST_F(AirbrushToolTest, IdlePressOpensAStrokeAndGrabsForTheView)
{
    press(1, 138, 102);
    ASSERT_NE(nullptr, tool->get_stroke());
    EXPECT_EQ(1u, tool->get_stroke()->size());
    EXPECT_FLOAT_EQ(100.0f, tool->get_stroke()->points()[0].x);
    EXPECT_FLOAT_EQ(100.0f, tool->get_stroke()->points()[0].y);
    EXPECT_FLOAT_EQ(1.0f, tool->get_stroke()->points()[0].pressure);
    EXPECT_EQ(screen_buffer, widget_manager->get_grabbed_widget());
    EXPECT_EQ(1u, local_stroke_buffer->current_stroke().size());
    EXPECT_FALSE(coverage_empty());
    EXPECT_FALSE(screen_buffer->is_dirty()) << "the press marks nothing";
}

TEST_F(AirbrushToolTest, MotionAddsAPointAndMarksTheWholeGrownStroke)
{
    press(1, 138, 102);
    move(238, 152);
    ASSERT_EQ(2u, tool->get_stroke()->size());
    EXPECT_EQ(2u, local_stroke_buffer->current_stroke().size());
    EXPECT_TRUE(screen_buffer->is_dirty());
    EXPECT_EQ(Rect(100 - half, 100 - half, 201 + half, 151 + half),
              screen_buffer->get_dirty_rect());

    // The next pass marks the whole stroke again, not only the new segment.
    widget_manager->draw_dirty();
    move(248, 152);
    EXPECT_EQ(Rect(100 - half, 100 - half, 211 + half, 151 + half),
              screen_buffer->get_dirty_rect());
    EXPECT_EQ(white, canvas_pixel(150, 125)) << "nothing reaches the canvas before the release";
}

TEST_F(AirbrushToolTest, ReleaseSendsTheStrokeAndEmptiesTheCoverage)
{
    press(1, 138, 102);
    move(238, 102);
    release(1, 300, 300);
    EXPECT_EQ(nullptr, tool->get_stroke());
    EXPECT_EQ(nullptr, widget_manager->get_grabbed_widget());
    EXPECT_TRUE(coverage_empty());
    EXPECT_EQ(0u, local_stroke_buffer->current_stroke().size());
    // Offline the stroke is committed inside the release.
    EXPECT_NE(white, canvas_pixel(100, 100));
    EXPECT_NE(white, canvas_pixel(200, 100));
    EXPECT_EQ(white, canvas_pixel(262, 262)) << "the release position adds no point";
}

TEST_F(AirbrushToolTest, ClickWithoutMotionCommitsAOnePointStroke)
{
    press(1, 138, 102);
    release(1, 138, 102);
    EXPECT_NE(white, canvas_pixel(100, 100));
    EXPECT_EQ(white, canvas_pixel(100 + half + 1, 100));
    EXPECT_TRUE(screen_buffer->is_dirty()) << "the commit marks the view";
}

TEST_F(AirbrushToolTest, MotionAndReleaseWhileIdleDoNothing)
{
    move(138, 102);
    release(1, 138, 102);
    EXPECT_EQ(nullptr, tool->get_stroke());
    EXPECT_FALSE(screen_buffer->is_dirty());
    EXPECT_TRUE(coverage_empty());
    EXPECT_EQ(white, canvas_pixel(100, 100));
}

// The release was lost: the old stroke is dropped unsent, the grab stays.
TEST_F(AirbrushToolTest, PressWhileStrokingStartsANewStroke)
{
    press(1, 138, 102);
    move(148, 102);
    press(1, 438, 302);
    EXPECT_EQ(screen_buffer, widget_manager->get_grabbed_widget());
    ASSERT_NE(nullptr, tool->get_stroke());
    EXPECT_EQ(1u, tool->get_stroke()->size());
    EXPECT_EQ(white, canvas_pixel(100, 100)) << "the old stroke was not sent";
    EXPECT_FALSE(coverage_empty()) << "its stamps stay until the next release";
    release(1, 438, 302);
    EXPECT_TRUE(coverage_empty());
    EXPECT_EQ(white, canvas_pixel(100, 100));
    EXPECT_NE(white, canvas_pixel(400, 300));
}

// Under the grab the pointer may leave the view and the canvas; the points are
// kept and the committed stroke is cut at the canvas edge.
TEST_F(AirbrushToolTest, StrokeLeavingTheViewAndTheCanvasKeepsCollecting)
{
    press(1, 48, 12);  // canvas (10, 10)
    move(5, 12);       // canvas (-33, 10), over the panel
    move(0, 0);        // canvas (-38, -2)
    EXPECT_EQ(3u, tool->get_stroke()->size());
    // bbox (-38, -2, 11, 11) grown by half, then moved (not cut) to start at 0
    EXPECT_EQ(Rect(0, 0, 49 + 2 * half, 13 + 2 * half), screen_buffer->get_dirty_rect());
    release(1, 0, 0);
    EXPECT_NE(white, canvas_pixel(0, 10));
    EXPECT_NE(white, canvas_pixel(10, 10));
}

// Button 3 during a stroke picks a colour; the stroke is sent in it.
TEST_F(AirbrushToolTest, ColourPickedDuringAStrokeColoursIt)
{
    ASSERT_TRUE(world.add_panel());  // the picker sets the colour through it
    set_canvas_pixel(500, 400, Rgb{255, 0, 0});
    press(1, 138, 102);
    move(148, 102);
    press(3, 538, 402);  // under the grab, still the view
    release(3, 538, 402);
    EXPECT_EQ(Color(255, 0, 0), local_brush->color);
    release(1, 148, 102);
    const Rgb painted = canvas_pixel(100, 100);
    EXPECT_EQ(255, painted.r);
    EXPECT_LT(painted.g, 255);
    EXPECT_EQ(painted.g, painted.b);
}

}  // namespace
