// The canvas view: window/canvas coordinates, the dirty rectangle, redraws.
#include "client/screen_buffer.h"

#include <gtest/gtest.h>

#include "tests/client/client_fixture.h"

namespace {

// The canvas's own colour: the pass in SetUp shows every canvas pixel as white until a test sets
// one.
const Rgb white{255, 255, 255};
// The two checkerboard shades drawn where the view shows no canvas.
const Rgb grey_dark{100, 100, 100};
const Rgb grey_light{200, 200, 200};

class ScreenBufferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test before any globals are used when the client world failed to start, and
        // reports SDL's error.
        ASSERT_TRUE(world.ok) << SDL_GetError();
        // Start-up's clear and the adds leave everything dirty: one pass cleans.
        widget_manager->draw_dirty();
    }

    // A fresh client for each test, so scroll offsets, dirty state and the brush colour start over
    // every time.
    ClientWorld world;
};

TEST_F(ScreenBufferTest, ViewOfAnEightHundredBySixHundredWindow)
{
    // 612 x 540 pixels, so half the view is (306, 270), which is the figure behind every scroll
    // offset below.
    EXPECT_EQ(Rect(38, 2, 650, 542), screen_buffer->get_rect());
    EXPECT_FALSE(screen_buffer->wants_update());
    EXPECT_EQ(0, screen_buffer->get_scroll_x());
    EXPECT_EQ(0, screen_buffer->get_scroll_y());
}

TEST_F(ScreenBufferTest, ScrollToCentresTheCanvasPoint)
{
    // The offset is the half view minus the point: 306 - 1024 = -718 and 270 - 1024 = -754;
    // get_center adds it back.
    screen_buffer->scroll_to(Point(1024, 1024));
    EXPECT_EQ(-718, screen_buffer->get_scroll_x());
    EXPECT_EQ(-754, screen_buffer->get_scroll_y());
    const Point c = screen_buffer->get_center();
    EXPECT_EQ(1024, c.x);
    EXPECT_EQ(1024, c.y);
    EXPECT_TRUE(screen_buffer->is_full_redraw());

    // No limits: a point far outside the canvas is centred too.
    screen_buffer->scroll_to(Point(-5000, 9000));
    EXPECT_EQ(-5000, screen_buffer->get_center().x);
    EXPECT_EQ(9000, screen_buffer->get_center().y);

    // Scrolling to the current centre keeps both offsets, which later tests use to force a full
    // repaint without moving.
    const int sx = screen_buffer->get_scroll_x();
    const int sy = screen_buffer->get_scroll_y();
    screen_buffer->scroll_to(screen_buffer->get_center());
    EXPECT_EQ(sx, screen_buffer->get_scroll_x());
    EXPECT_EQ(sy, screen_buffer->get_scroll_y());
}

// A colour-picker press reaches the tools in canvas coordinates: the picked
// colour shows which canvas pixel the window point stood for.
TEST_F(ScreenBufferTest, WindowPointsBecomeCanvasPointsThroughTheOffsets)
{
    ASSERT_TRUE(world.add_panel());  // the picker sets the colour through it
    set_canvas_pixel(100, 100, Rgb{10, 20, 30});
    // Button 3 is the colour picker: window (138, 102) minus the view's corner (38, 2) is view
    // (100, 100), which is canvas (100, 100) at zero offsets.
    press(3, 138, 102);
    release(3, 138, 102);
    EXPECT_EQ(Color(10, 20, 30), local_brush->color);

    // Offsets (-1000, -500): the same window point is canvas (1100, 600).
    screen_buffer->scroll_to(Point(306 + 1000, 270 + 500));
    ASSERT_EQ(-1000, screen_buffer->get_scroll_x());
    ASSERT_EQ(-500, screen_buffer->get_scroll_y());
    set_canvas_pixel(1100, 600, Rgb{40, 50, 60});
    press(3, 138, 102);
    release(3, 138, 102);
    EXPECT_EQ(Color(40, 50, 60), local_brush->color);

    // The right edge column x = right still belongs to the view: view x 612.
    screen_buffer->scroll_to(Point(306, 270));
    set_canvas_pixel(612, 100, Rgb{70, 80, 90});
    // Window x 650 is the view rectangle's right value, which is one past its last drawn column,
    // yet the press still reaches the tool.
    press(3, 650, 102);
    release(3, 650, 102);
    EXPECT_EQ(Color(70, 80, 90), local_brush->color);
}

TEST_F(ScreenBufferTest, WheelButtonsReachNoTool)
{
    set_canvas_pixel(100, 100, Rgb{1, 2, 3});
    const Color before = local_brush->color;
    // Buttons 4 to 6 are pressed, dragged and released over a canvas pixel, and none of them
    // picks, scrolls, grabs or marks anything.
    for (int button : {4, 5, 6}) {
        press(button, 138, 102);
        move(160, 120);
        release(button, 160, 120);
    }
    EXPECT_EQ(before, local_brush->color);
    EXPECT_EQ(0, screen_buffer->get_scroll_x());
    EXPECT_EQ(nullptr, widget_manager->get_grabbed_widget());
    EXPECT_FALSE(screen_buffer->is_dirty());
}

// One table row: a list of marks and the single dirty rectangle they must leave, with name giving
// the test's name.
struct MarkCase {
    const char* name;
    std::vector<Rect> marks;  // (x, y, w, h) as given to mark_dirty
    Rect expected;            // (left, top, right, bottom)
};

class MarkDirtyTest : public ScreenBufferTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkDirtyTest, UnionCutToTheCanvas)
{
    // SetUp's pass has already cleaned the view, so each row starts with no dirty rectangle and no
    // pending full redraw.
    ASSERT_FALSE(screen_buffer->is_dirty());
    for (const Rect& m : GetParam().marks)
        screen_buffer->mark_dirty(m.left, m.top, m.right, m.bottom);
    EXPECT_TRUE(screen_buffer->is_dirty());
    EXPECT_FALSE(screen_buffer->is_full_redraw());
    EXPECT_EQ(GetParam().expected, screen_buffer->get_dirty_rect());
}

// The lambda names each instance from the row's name, so every name must be unique and usable in a
// test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkDirtyTest,
    ::testing::Values(
        // moved right and down, not cut
        MarkCase{"AboveLeftIsMovedNotCut", {Rect(-10, -10, 30, 30)}, Rect(0, 0, 30, 30)},
        MarkCase{"CutAtTheRightEdge", {Rect(2040, 0, 20, 20)}, Rect(2040, 0, 2048, 20)},
        MarkCase{"CutAtTheBottomEdge", {Rect(5, 2040, 3, 30)}, Rect(5, 2040, 8, 2048)},
        MarkCase{
            "TwoMarksSpanBoth", {Rect(0, 0, 10, 10), Rect(100, 100, 10, 10)}, Rect(0, 0, 110, 110)},
        MarkCase{"WhollyRightIsInverted", {Rect(3000, 0, 10, 10)}, Rect(3000, 0, 2048, 10)},
        MarkCase{"InvertedJoinsTheUnion",
                 {Rect(3000, 0, 10, 10), Rect(0, 5, 10, 10)},
                 Rect(0, 0, 2048, 15)},
        MarkCase{
            "HugeMarkIsTheCanvas", {Rect(-100, -100, 100000, 100000)}, Rect(0, 0, 2048, 2048)}),
    [](const ::testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

TEST_F(ScreenBufferTest, RectOverloadTakesWidthAndHeightFromTheRect)
{
    // Width and height are taken as 30 from this rectangle's corners, so moving it to (0, 0) gives
    // (0, 0, 30, 30).
    screen_buffer->mark_dirty(Rect(-10, -10, 20, 20));
    EXPECT_EQ(Rect(0, 0, 30, 30), screen_buffer->get_dirty_rect());
}

TEST_F(ScreenBufferTest, MarkAfterARedrawStartsANewRectangle)
{
    screen_buffer->mark_dirty(0, 0, 10, 10);
    // The pass clears the old rectangle, so the next mark is not joined with (0, 0, 10, 10).
    widget_manager->draw_dirty();
    screen_buffer->mark_dirty(500, 500, 10, 10);
    EXPECT_EQ(Rect(500, 500, 510, 510), screen_buffer->get_dirty_rect());
}

TEST_F(ScreenBufferTest, PartialRedrawCopiesOnlyTheDirtyCanvasPart)
{
    // Blue marks every screen pixel that the redraw leaves untouched.
    fill_screen(Rgb{0, 0, 255});
    set_canvas_pixel(10, 10, Rgb{255, 0, 0});
    set_canvas_pixel(11, 10, Rgb{0, 255, 0});
    // Only canvas (10, 10) is dirty, so green (11, 10) is not copied, and at zero offsets the red
    // pixel lands at window (48, 12).
    screen_buffer->mark_dirty(10, 10, 1, 1);
    widget_manager->draw_dirty();
    EXPECT_EQ((Rgb{255, 0, 0}), screen_pixel(48, 12));
    EXPECT_EQ((Rgb{0, 0, 255}), screen_pixel(49, 12)) << "outside the dirty rectangle";
    EXPECT_FALSE(screen_buffer->is_dirty());
}

TEST_F(ScreenBufferTest, PartialRedrawUsesTheOffsetsAndIsCutToTheView)
{
    // This first pass does the full redraw for the scroll, so the blue fill after it shows only
    // what the partial pass draws.
    screen_buffer->scroll_to(Point(1024, 1024));
    widget_manager->draw_dirty();
    fill_screen(Rgb{0, 0, 255});
    // Canvas (718, 754) is at the view's top-left corner (38, 2).
    set_canvas_pixel(718, 754, Rgb{1, 2, 3});
    // The whole canvas is marked, but only the part under the view is copied: window (649, 541) is
    // canvas (1329, 1293), still white.
    screen_buffer->mark_dirty(0, 0, 2048, 2048);
    widget_manager->draw_dirty();
    EXPECT_EQ((Rgb{1, 2, 3}), screen_pixel(38, 2));
    EXPECT_EQ(white, screen_pixel(649, 541));
    EXPECT_EQ((Rgb{0, 0, 255}), screen_pixel(37, 2)) << "left of the view";
    EXPECT_EQ((Rgb{0, 0, 255}), screen_pixel(650, 100)) << "right of the view";
    EXPECT_EQ((Rgb{0, 0, 255}), screen_pixel(100, 542)) << "below the view";
}

TEST_F(ScreenBufferTest, MarkWhollyOutsideTheCanvasDrawsNothing)
{
    fill_screen(Rgb{0, 0, 255});
    // Marking from x = 3000 leaves an inverted rectangle that still counts as dirty but covers no
    // canvas pixel.
    screen_buffer->mark_dirty(3000, 0, 10, 10);
    ASSERT_TRUE(screen_buffer->is_dirty());
    widget_manager->draw_dirty();
    for (int x : {38, 300, 649})
        for (int y : {2, 200, 541})
            EXPECT_EQ((Rgb{0, 0, 255}), screen_pixel(x, y)) << x << "," << y;
}

TEST_F(ScreenBufferTest, CanvasScrolledOutShowsOnlyTheCheckerboard)
{
    // At offsets (5306, 5270) no canvas pixel falls inside the view.
    screen_buffer->scroll_to(Point(-5000, -5000));
    widget_manager->draw_dirty();
    // 38 / 32 = 1 and 2 / 32 = 0 differ: light; the next square starts at 70.
    EXPECT_EQ(grey_light, screen_pixel(38, 2));
    EXPECT_EQ(grey_light, screen_pixel(69, 33));
    EXPECT_EQ(grey_dark, screen_pixel(70, 2));
    EXPECT_EQ(grey_dark, screen_pixel(38, 34));
    EXPECT_EQ(grey_light, screen_pixel(70, 34));
    EXPECT_EQ(grey_dark, screen_pixel(649, 541)) << "cut last square: 630/32 = 19, 514/32 = 16";
}

TEST_F(ScreenBufferTest, FullRedrawShowsCanvasOverCheckerboard)
{
    // Canvas column 0 at window x = 38 + 100.
    screen_buffer->scroll_to(Point(306 - 100, 270 - 50));
    widget_manager->draw_dirty();
    // The pass clears the full-redraw flag that scroll_to set.
    EXPECT_FALSE(screen_buffer->is_full_redraw());
    EXPECT_EQ(grey_light, screen_pixel(38, 2));
    EXPECT_EQ(white, screen_pixel(138, 52));
    // The pixels just left of and just above the canvas corner are checkerboard, not canvas.
    EXPECT_NE(white, screen_pixel(137, 52));
    EXPECT_NE(white, screen_pixel(138, 51));
}

// The local coverage shows over the canvas in a partial redraw only.
TEST_F(ScreenBufferTest, StrokeInProgressIsOverlaidByPartialRedrawsOnly)
{
    local_brush->tool = 0;  // every point stamps, repeated ones too
    local_brush->color = Color(0, 0, 0);
    local_brush->opacity = 255;
    // Button 1 at window (138, 102) paints at canvas (100, 100); the motion stamps the same point
    // again.
    press(1, 138, 102);
    move(138, 102);
    widget_manager->draw_dirty();
    const Rgb shown = screen_pixel(138, 102);
    EXPECT_LT(shown.r, 255);
    // Canvas (100, 100) is still white, so the darker pixel on screen comes from the overlay
    // alone.
    EXPECT_EQ(white, canvas_pixel(100, 100)) << "the coverage is not part of the canvas";

    // A scroll repaints without the overlay until the next motion marks it.
    screen_buffer->scroll_to(screen_buffer->get_center());
    widget_manager->draw_dirty();
    // The full repaint copies the plain canvas, which has no coverage in it.
    EXPECT_EQ(white, screen_pixel(138, 102));
    move(138, 102);
    widget_manager->draw_dirty();
    // The second stamp adds coverage, so the overlay comes back darker than before.
    EXPECT_LT(screen_pixel(138, 102).r, shown.r);
    release(1, 138, 102);
}

TEST_F(ScreenBufferTest, ScrollBarsShowTheOffsetAPassLater)
{
    screen_buffer->scroll_to(Point(1024, 1024));
    widget_manager->draw_dirty();
    // A bar's position is the negated offset: 718 and 754 after scrolling to (1024, 1024).
    EXPECT_EQ(718, horizontal_scrollbar->get_position());
    EXPECT_EQ(754, vertical_scrollbar->get_position());
    EXPECT_TRUE(horizontal_scrollbar->is_dirty()) << "marked while the view drew, drawn next pass";
    EXPECT_TRUE(vertical_scrollbar->is_dirty());
    widget_manager->draw_dirty();
    EXPECT_FALSE(horizontal_scrollbar->is_dirty());
}

TEST_F(ScreenBufferTest, SeveralScrollsInOnePassGiveOneRepaintAtTheLast)
{
    // Only the last offset, (5306, 5270), is drawn: the corner shows checkerboard, and one pass
    // clears the flag set by both calls.
    screen_buffer->scroll_to(Point(0, 0));
    screen_buffer->scroll_to(Point(-5000, -5000));
    widget_manager->draw_dirty();
    EXPECT_EQ(grey_light, screen_pixel(38, 2));
    EXPECT_FALSE(screen_buffer->is_full_redraw());
}

}  // namespace
