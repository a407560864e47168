/*
 * Tests BrushWidget, a 128 by 128 preview that shows a brush mask as inverse grey on white. A mask
 * is centred, or shown from its first row or column when it is larger than the preview. Each
 * set_mask marks the preview dirty and redraws the whole picture. Drawing blits the picture to its
 * rectangle on the window, and only pointer motion marks it dirty. The panel test checks the
 * default brush at start-up.
 */
#include "client/brush_widget.h"

#include "client/controller.h"
#include "engine/brush.h"
#include "engine/grayscale_buffer.h"
#include "tests/client/client_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The preview never takes this colour, so any screen pixel the blit missed shows it.
const Rgb kBackdrop{10, 20, 30};

// A 32-bit display and a manager with no panel.
class BrushWidgetTest : public DisplayTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DisplayTest::SetUp());
        // The preview's top-left corner is at window position (20, 20).
        preview = new BrushWidget(Rect(20, 20, 148, 148));
        widget_manager->add(preview);
    }

    BrushWidget* preview = nullptr;
};

TEST_F(BrushWidgetTest, MaskIsCentredOrShownFromItsStart)
{
    struct Case {
        int mask_w, mask_h;
        int left, top;  // first column and row of the mask on the preview
    };
    // Odd margins put the extra pixel right and below; larger sides start at 0.
    for (const Case& c :
         {Case{21, 21, 53, 53}, Case{20, 3, 54, 62}, Case{128, 128, 0, 0}, Case{201, 201, 0, 0},
          Case{201, 21, 0, 53}, Case{21, 300, 53, 0}, Case{1, 1, 63, 63}}) {
        GrayscaleBuffer mask(c.mask_w, c.mask_h, 255);
        // The flag is cleared first so that set_mask is seen to mark the preview dirty.
        preview->set_dirty(false);
        preview->set_mask(mask);
        EXPECT_TRUE(preview->is_dirty());
        const SDL_Surface* s = preview->get_surface();
        const int right = std::min(128, c.left + c.mask_w);
        const int bottom = std::min(128, c.top + c.mask_h);
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                const bool inside = x >= c.left && x < right && y >= c.top && y < bottom;
                // Coverage 255 shows as black; the area the mask does not reach stays white.
                ASSERT_EQ(surface_pixel(s, x, y), inside ? kBlack : kWhite)
                    << c.mask_w << " x " << c.mask_h << " mask at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST_F(BrushWidgetTest, CoverageShowsAsItsInverseGrey)
{
    // The mask is 201 wide, so it starts at column 0. It is 3 rows high, so it starts at row (128
    // - 3) / 2 = 62.
    GrayscaleBuffer mask(201, 3, 0);
    for (int x = 0; x < 201; ++x) {
        mask.at(x, 0) = static_cast<uint8_t>(x);
        mask.at(x, 1) = 100;
    }
    mask.at(0, 2) = 255;
    preview->set_mask(mask);
    const SDL_Surface* s = preview->get_surface();
    // Rows 62 to 64; the mask's first 128 columns.
    for (int x = 0; x < 128; ++x)
        ASSERT_EQ(surface_pixel(s, x, 62), (Rgb{255 - x, 255 - x, 255 - x})) << "x " << x;
    // Coverage 100 shows as 255 - 100 = 155.
    EXPECT_EQ(surface_pixel(s, 0, 63), (Rgb{155, 155, 155}));
    EXPECT_EQ(surface_pixel(s, 0, 64), kBlack);
    EXPECT_EQ(surface_pixel(s, 1, 64), kWhite);
    // Rows 61 and 65 lie just outside the mask's three rows and stay white.
    EXPECT_EQ(surface_pixel(s, 0, 61), kWhite);
    EXPECT_EQ(surface_pixel(s, 0, 65), kWhite);
}

TEST_F(BrushWidgetTest, NewMaskReplacesTheWholePicture)
{
    // The 5 by 5 mask covers preview pixels 61 to 65. Pixel (20, 20), left black by the 100-wide
    // mask, turns white again, so the whole picture is repainted.
    preview->set_mask(GrayscaleBuffer(100, 100, 255));
    preview->set_mask(GrayscaleBuffer(5, 5, 255));
    const SDL_Surface* s = preview->get_surface();
    EXPECT_EQ(surface_pixel(s, 20, 20), kWhite);
    EXPECT_EQ(surface_pixel(s, 61, 61), kBlack);
    EXPECT_EQ(surface_pixel(s, 60, 61), kWhite);
}

TEST_F(BrushWidgetTest, DrawBlitsThePreviewAndOnlyMotionMarksItDirty)
{
    preview->set_mask(GrayscaleBuffer(21, 21, 255));
    fill_screen(kBackdrop);
    widget_manager->draw_dirty();
    // The 21-wide mask sits at preview column 53, so window columns 73 to 93 are black and column
    // 94 is white.
    EXPECT_EQ(screen_pixel(20, 20), kWhite);
    EXPECT_EQ(screen_pixel(20 + 53, 20 + 53), kBlack);
    EXPECT_EQ(screen_pixel(20 + 73, 20 + 73), kBlack);
    EXPECT_EQ(screen_pixel(20 + 74, 20 + 73), kWhite);
    EXPECT_EQ(screen_pixel(147, 147), kWhite);
    // Window column 148 lies just past the preview's right edge and column 19 just before its left
    // edge.
    EXPECT_EQ(screen_pixel(148, 147), kBackdrop);
    EXPECT_EQ(screen_pixel(19, 20), kBackdrop);

    // Clicks of every button, together with entering and leaving, keep the preview clean and take
    // no grab; only the later motion marks it dirty.
    for (int button : {1, 2, 3, 4, 5}) {
        press(button, 50, 50);
        release(button, 50, 50);
    }
    preview->on_enter();
    preview->on_leave();
    EXPECT_FALSE(preview->is_dirty());
    EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr);
    move(60, 60);
    EXPECT_TRUE(preview->is_dirty());
}

using BrushWidgetPanelTest = ClientPanelTest;

TEST_F(BrushWidgetPanelTest, StartUpShowsTheDefaultBrush)
{
    const BrushWidget* preview = controller->brush_widget;
    ASSERT_EQ(preview->get_rect(), Rect(672, 176, 800, 304));
    const GrayscaleBuffer* mask = local_brush->mask();
    ASSERT_NE(mask, nullptr);
    // The default mask fits in 128 pixels, so it is centred exactly as set_mask centres it.
    const int ox = (128 - mask->width) / 2;
    const int oy = (128 - mask->height) / 2;
    ASSERT_GE(ox, 0);
    ASSERT_GE(oy, 0);
    const SDL_Surface* s = preview->get_surface();
    int dark = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const bool inside = x >= ox && x < ox + mask->width && y >= oy && y < oy + mask->height;
            const int v = inside ? 255 - mask->at(x - ox, y - oy) : 255;
            ASSERT_EQ(surface_pixel(s, x, y), (Rgb{v, v, v})) << "(" << x << ", " << y << ")";
            dark += v < 128;
        }
    }
    // The default brush is a soft disc of radius 10 in the middle.
    EXPECT_GT(dark, 0);
    // A red value below 64 at the centre means coverage above 191 there.
    EXPECT_LT(surface_pixel(s, 64, 64).r, 64);
    widget_manager->draw_dirty();
    EXPECT_EQ(screen_pixel(672 + 64, 176 + 64), surface_pixel(s, 64, 64));
    // The mask does not reach the preview's corner, so it is white on screen.
    EXPECT_EQ(screen_pixel(672, 176), kWhite);
}

}  // namespace
