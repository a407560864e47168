// The navigator: thumbnail sampling and the canvas point under the pointer.
#include "client/navigation.h"

#include <gtest/gtest.h>

#include "tests/client/client_fixture.h"

namespace {

// Reads thumbnail pixel (x, y) from the navigator's surface as 3 bytes per pixel in red, green,
// blue order. It needs the navigation global that a ClientWorld sets up.
Rgb thumb_pixel(int x, int y)
{
    SDL_Surface* s = navigation->get_thumbnail();
    // Rows are stepped by pitch, not by width times 3, because a surface row may carry padding
    // bytes.
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 3;
    return Rgb{p[0], p[1], p[2]};
}

// A colour that tells the canvas pixel it came from.
Rgb marker(int x, int y)
{
    // The moduli keep the components at most 250, 240 and 238, so each fits a byte. For example,
    // marker(16, 16) is {16, 16, 32}.
    return Rgb{x % 251, y % 241, (x + y) % 239};
}

// Sets every canvas pixel to its marker, so a sampled colour shows which canvas pixel was read.
void paint_markers()
{
    for (int y = 0; y < canvas->height(); ++y)
        for (int x = 0; x < canvas->width(); ++x)
            set_canvas_pixel(x, y, marker(x, y));
}

// Canvas size and the expected sampling step: thumbnail pixel (j, i) should be canvas pixel (j *
// kx, i * ky).
struct SampleCase {
    int canvas_width, canvas_height;
    int kx, ky;
};

class ThumbnailTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(ThumbnailTest, EachThumbnailPixelIsOneCanvasPixel)
{
    const SampleCase c = GetParam();
    ClientWorld world(c.canvas_width, c.canvas_height);
    ASSERT_TRUE(world.ok) << SDL_GetError();
    // The thumbnail stays 128 x 128 whatever the canvas size.
    ASSERT_EQ(128, navigation->get_thumbnail()->w);
    ASSERT_EQ(128, navigation->get_thumbnail()->h);
    paint_markers();
    // The screen is drawn before the update, so the dirty flag checked below is the one set by
    // update_thumbnail.
    widget_manager->draw_dirty();
    navigation->update_thumbnail();
    EXPECT_TRUE(navigation->is_dirty());
    for (int i = 0; i < 128; ++i)
        for (int j = 0; j < 128; ++j)
            ASSERT_EQ(marker(j * c.kx, i * c.ky), thumb_pixel(j, i)) << j << "," << i;
}

// Each step is the canvas side divided by 128 in integer arithmetic. 3000 / 128 gives 23 and 1000
// / 128 gives 7. 100 / 128 gives 0, so every pixel of that thumbnail samples canvas pixel (0, 0).
INSTANTIATE_TEST_SUITE_P(Canvases, ThumbnailTest,
                         ::testing::Values(SampleCase{2048, 2048, 16, 16},
                                           SampleCase{3000, 1000, 23, 7},
                                           SampleCase{100, 50, 0, 0},  // narrower and lower
                                           SampleCase{1001, 129, 7, 1}));

class NavigationTest : public ::testing::Test {
protected:
    // Draws once so that each test starts with nothing dirty; the last check of
    // MotionWithoutADragAndOtherButtonsChangeNothing relies on this.
    void SetUp() override
    {
        ASSERT_TRUE(world.ok) << SDL_GetError();
        widget_manager->draw_dirty();
    }

    // Window position of navigator position (x, y); the navigator is at (670, 470).
    static int wx(int x) { return 670 + x; }
    static int wy(int y) { return 470 + y; }
    Point center() const { return screen_buffer->get_center(); }

    ClientWorld world;
};

TEST_F(NavigationTest, RectangleAndBlackThumbnailAtStart)
{
    // The rectangle spans exactly the thumbnail from the navigator's corner: 798 and 598 are 670
    // and 470 plus 128.
    EXPECT_EQ(Rect(670, 470, 798, 598), navigation->get_rect());
    EXPECT_TRUE(navigation->wants_update());
    EXPECT_EQ((Rgb{0, 0, 0}), thumb_pixel(0, 0));
    EXPECT_EQ((Rgb{0, 0, 0}), thumb_pixel(127, 127));
}

TEST_F(NavigationTest, PressAndReleaseCentreTheView)
{
    // On the default 2048-pixel canvas, a navigator position maps to the canvas by a factor of 16,
    // so 64 gives 1024.
    press(1, wx(64), wy(64));
    EXPECT_TRUE(navigation->is_dragging());
    EXPECT_EQ(1024, center().x);
    EXPECT_EQ(1024, center().y);
    // The press takes no pointer grab, so a release away from the navigator is never delivered to
    // it.
    EXPECT_EQ(nullptr, widget_manager->get_grabbed_widget()) << "no grab";
    // The drag follows plain motion: 32 and 16 times 16 give 512 and 256.
    move(wx(32), wy(16));
    EXPECT_EQ(512, center().x);
    EXPECT_EQ(256, center().y);
    // The right and bottom edges are inside: one past the last canvas pixel.
    release(1, wx(128), wy(128));
    EXPECT_FALSE(navigation->is_dragging());
    EXPECT_EQ(2048, center().x);
    EXPECT_EQ(2048, center().y);
}

TEST_F(NavigationTest, MotionWithoutADragAndOtherButtonsChangeNothing)
{
    move(wx(64), wy(64));
    press(2, wx(64), wy(64));
    press(3, wx(64), wy(64));
    release(3, wx(64), wy(64));
    EXPECT_FALSE(navigation->is_dragging());
    // Neither the plain motion nor buttons 2 and 3 moved the view from its starting centre.
    EXPECT_EQ(306, center().x);
    EXPECT_EQ(270, center().y);
    EXPECT_FALSE(screen_buffer->is_dirty());
}

// The release over the view never reaches the navigator: plain motion over
// the thumbnail keeps scrolling until a button-1 release on it.
TEST_F(NavigationTest, ReleaseElsewhereLeavesItDragging)
{
    press(1, wx(64), wy(64));
    move(300, 300);  // over the view: the view does not follow
    EXPECT_EQ(1024, center().x);
    release(1, 300, 300);
    EXPECT_TRUE(navigation->is_dragging());
    // The navigator is still dragging, so motion back over the thumbnail scrolls: 16 and 32 give
    // 256 and 512.
    move(wx(16), wy(32));
    EXPECT_EQ(256, center().x);
    EXPECT_EQ(512, center().y);
    release(1, wx(8), wy(8));
    EXPECT_FALSE(navigation->is_dragging());
    // After the button-1 release on the thumbnail, motion no longer scrolls; the centre stays at 8
    // * 16 = 128.
    move(wx(64), wy(64));
    EXPECT_EQ(128, center().x);
}

TEST_F(NavigationTest, ThumbnailFollowsCommittedStrokesNotClears)
{
    local_brush->color = Color(255, 0, 0);
    local_brush->opacity = 255;
    // A stroke over canvas (0..300, 160): thumbnail row 10.
    press(1, 38, 162);
    for (int x = 0; x <= 300; x += 4)
        move(38 + x, 162);
    release(1, 338, 162);
    // Thumbnail pixel (10, 10) samples canvas (160, 160), which the stroke covered. Pixel (100,
    // 100) samples (1600, 1600), which stays white.
    EXPECT_EQ(canvas_pixel(160, 160), thumb_pixel(10, 10));
    EXPECT_NE((Rgb{255, 255, 255}), thumb_pixel(10, 10));
    EXPECT_EQ((Rgb{255, 255, 255}), thumb_pixel(100, 100));

    canvas->clear();
    EXPECT_NE((Rgb{255, 255, 255}), thumb_pixel(10, 10)) << "a clear keeps the old picture";
    // A press and release is a committed stroke, which refreshes the thumbnail so it now shows the
    // cleared canvas.
    press(1, 600, 500);
    release(1, 600, 500);
    EXPECT_EQ((Rgb{255, 255, 255}), thumb_pixel(10, 10));
}

TEST_F(NavigationTest, DrawBlitsTheThumbnailAtItsCorner)
{
    paint_markers();
    navigation->update_thumbnail();
    widget_manager->draw_dirty();
    EXPECT_EQ(marker(0, 0), screen_pixel(670, 470));
    // Screen pixel (675, 477) is thumbnail pixel (5, 7), which samples canvas (80, 112).
    EXPECT_EQ(marker(16 * 5, 16 * 7), screen_pixel(675, 477));
    EXPECT_EQ(marker(16 * 127, 16 * 127), screen_pixel(797, 597));
}

}  // namespace
