// The control panel: its layout after start-up, the colour and brush paths,
// the slider write-back, the console lines and the PNG report.
#include "client/controller.h"

#include "client/alpha_picker.h"
#include "client/brush_widget.h"
#include "client/color_display.h"
#include "client/hue_picker.h"
#include "client/saturation_value_picker.h"
#include "tests/client/client_fixture.h"
#include "tests/support/files.h"
#include "tintwell_version.h"
#include "widget/button.h"
#include "widget/slider_widget.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

using ControllerTest = ClientPanelTest;

// Returns the five brush sliders in panel order, top to bottom, which is the order slider_values
// reports and the expected vectors below are written in.
std::vector<SliderWidget*> sliders()
{
    return {controller->radius_slider, controller->spikes_slider, controller->hardness_slider,
            controller->aspect_ratio_slider, controller->angle_slider};
}

// Each value is the slider's integer. Radius, hardness, aspect ratio and angle are in thousandths,
// so set_radius(20.0f) reads back as 20000, while spikes are unscaled.
std::vector<int> slider_values()
{
    std::vector<int> values;
    for (SliderWidget* s : sliders())
        values.push_back(s->get_value());
    return values;
}

// The manager's list starts with the panel's widgets in the order they were added, so indices here
// are list positions, not screen order. The brush preview sits above the sliders on screen but
// comes last.
TEST_F(ControllerTest, WidgetListFollowsTheLayout)
{
    const int W = kWidth;
    const int H = kHeight;
    // The panel's, then the navigator, the view and the two scroll bars.
    const std::list<Widget*>& list = widget_manager->get_widgets();
    // 13 panel widgets plus the navigator, the view and the two scroll bars.
    ASSERT_EQ(list.size(), 13u + 4u);
    std::vector<Widget*> widgets(list.begin(), list.end());
    struct Expected {
        Widget* widget;
        Rect rect;
    };
    // A null widget marks an entry whose object the panel does not expose; only its Button type
    // and its rect are checked. The right column stacks square 0–128, hue 128–152, alpha 152–176,
    // preview 176–304, then five 24-pixel slider rows from 304 to 424.
    const std::vector<Expected> expected = {
        {nullptr, Rect(2, 2, 36, 36)},   // airbrush button
        {nullptr, Rect(2, 36, 36, 70)},  // paintbrush button
        {controller->text_view, Rect(38, H - 38, W - 150, H)},
        {controller->saturation_value_picker, Rect(W - 128, 0, W, 128)},
        {controller->hue_picker, Rect(W - 128, 128, W, 152)},
        {controller->alpha_picker, Rect(W - 128, 152, W, 176)},
        {controller->color_display, Rect(0, H - 34, 34, H)},
        {controller->radius_slider, Rect(W - 128, 304, W, 328)},
        {controller->spikes_slider, Rect(W - 128, 328, W, 352)},
        {controller->hardness_slider, Rect(W - 128, 352, W, 376)},
        {controller->aspect_ratio_slider, Rect(W - 128, 376, W, 400)},
        {controller->angle_slider, Rect(W - 128, 400, W, 424)},
        {controller->brush_widget, Rect(W - 128, 176, W, 304)},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("widget " + std::to_string(i));
        if (expected[i].widget)
            EXPECT_EQ(widgets[i], expected[i].widget);
        else
            EXPECT_NE(dynamic_cast<Button*>(widgets[i]), nullptr);
        EXPECT_EQ(widgets[i]->get_rect(), expected[i].rect);
        // Nothing has been drawn yet, so every panel widget must still be dirty or it would be
        // missed by the first draw pass.
        EXPECT_TRUE(widgets[i]->is_dirty()) << "drawn in the first pass";
    }
}

TEST_F(ControllerTest, StateAfterStartUp)
{
    // Radius 10.0, 2 spikes, hardness 0.5, aspect ratio 1.0 and angle 0, each in slider units.
    EXPECT_EQ(slider_values(), (std::vector<int>{10000, 2, 500, 1000, 0}));
    // Row 0 holds the start-up banner and row 1 the still-empty line that the next print fills.
    EXPECT_EQ(console_row(0), "Tintwell Version " TINTWELL_VERSION);
    EXPECT_EQ(console_row(1), "");
    EXPECT_EQ(local_brush->color, Color(0, 0, 0));
    EXPECT_EQ(controller->color_display->get_foreground(), Color(0, 0, 0));
    EXPECT_EQ(controller->color_display->get_background(), Color(100, 100, 0));
    // The strip still shows yellow: its rightmost column over a grey square
    // is (255 * 253 + 2 * 128) / 255 for red and green, 256 / 255 for blue.
    EXPECT_EQ(surface_pixel(controller->alpha_picker->get_surface(), 127, 0), (Rgb{254, 254, 1}));
    EXPECT_EQ(controller->saturation_value_picker->get_hue_color(), Color(1, 0, 0));
    // The grey ramp: black at the top left, s * ((t * 255 + 255 - t) / 255) / 255
    // with s = t = 127 * 255 / 128 = 253 at the bottom right.
    const SDL_Surface* square = controller->saturation_value_picker->get_surface();
    // Worked through the formula with s = t = 253: (253 * 255 + 2) / 255 = 253, then 253 * 253 /
    // 255 = 251.
    EXPECT_EQ(surface_pixel(square, 0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(surface_pixel(square, 127, 127), (Rgb{251, 251, 251}));
    EXPECT_EQ(controller->hue, 0);
    EXPECT_EQ(controller->tint, 0);
    EXPECT_EQ(controller->shade, 0);
    EXPECT_EQ(local_brush->tool, 1);
    EXPECT_EQ(local_brush->opacity, 128) << "the panel leaves the opacity alone";
}

TEST_F(ControllerTest, PreviewShowsTheDefaultBrush)
{
    // The 21 x 21 mask at columns and rows 53 to 73: its centre value 253 is
    // grey 2, the corners of the preview stay white.
    const SDL_Surface* preview = controller->brush_widget->get_surface();
    // The preview draws 255 minus the mask value, so a mask centre of 253 gives grey 2. Radius 10
    // makes the mask 21 wide, and its centre (10, 10) lands on preview pixel 53 + 10 = 63.
    const int centre = 255 - local_brush->mask_buffer->at(10, 10);
    EXPECT_EQ(surface_pixel(preview, 63, 63), (Rgb{centre, centre, centre}));
    EXPECT_EQ(surface_pixel(preview, 63, 63), (Rgb{2, 2, 2}));
    EXPECT_EQ(surface_pixel(preview, 0, 0), (Rgb{255, 255, 255}));
    // Column 52 is one left of the mask, so it stays white.
    EXPECT_EQ(surface_pixel(preview, 52, 63), (Rgb{255, 255, 255}));
}

TEST_F(ControllerTest, HueGivesThePureHueAndRepaintsSquareAndStrip)
{
    // Shade 200 and tint 30 are stored first; set_hue must then ignore them and give the
    // full-strength hue.
    controller->set_saturation_value(200, 30);
    controller->set_hue(0);
    EXPECT_EQ(local_brush->color, Color(255, 0, 0)) << "stored tint and shade are not applied";
    EXPECT_EQ(controller->color_display->get_foreground(), Color(255, 0, 0));
    EXPECT_EQ(controller->saturation_value_picker->get_hue_color(), Color(255, 0, 0));
    // Strip for red: the rightmost column over grey, (255 * 253 + 256) / 255 and 256 / 255.
    EXPECT_EQ(surface_pixel(controller->alpha_picker->get_surface(), 127, 0), (Rgb{254, 1, 1}));

    controller->set_hue(84);
    EXPECT_EQ(controller->hue, 84);
    EXPECT_EQ(local_brush->color, hue_to_rgb(84));
    EXPECT_EQ(controller->saturation_value_picker->get_hue_color(), hue_to_rgb(84));
}

struct MixCase {
    int shade;
    int tint;
    Color expected;
};

// Shade pulls the hue toward black and tint toward white. Shade 255 gives black whatever the tint,
// shade 128 gives red 127, and tint 128 lifts green and blue from 0 to 128.
TEST_F(ControllerTest, SaturationValueMixesTheStoredHue)
{
    controller->set_hue(0);
    const std::vector<MixCase> cases = {
        {0, 0, Color(255, 0, 0)},       {255, 0, Color(0, 0, 0)},       {255, 128, Color(0, 0, 0)},
        {255, 255, Color(0, 0, 0)},     {0, 255, Color(255, 255, 255)}, {128, 0, Color(127, 0, 0)},
        {0, 128, Color(255, 128, 128)},
    };
    for (const MixCase& c : cases) {
        SCOPED_TRACE("shade " + std::to_string(c.shade) + " tint " + std::to_string(c.tint));
        controller->set_saturation_value(uint8_t(c.shade), uint8_t(c.tint));
        EXPECT_EQ(local_brush->color, c.expected);
        EXPECT_EQ(controller->color_display->get_foreground(), c.expected);
        EXPECT_EQ(controller->shade, c.shade);
        EXPECT_EQ(controller->tint, c.tint);
        // set_saturation_value changes the colour but not the hue, so the square keeps red as its
        // hue colour.
        EXPECT_EQ(controller->saturation_value_picker->get_hue_color(), Color(255, 0, 0))
            << "the square is not repainted";
    }
}

TEST_F(ControllerTest, SaturationValueBeforeAnyHueMixesFromRed)
{
    controller->set_saturation_value(0, 0);
    EXPECT_EQ(local_brush->color, Color(255, 0, 0));
    // And the strip is re-rendered in it.
    EXPECT_EQ(surface_pixel(controller->alpha_picker->get_surface(), 127, 0), (Rgb{254, 1, 1}));
}

TEST_F(ControllerTest, SquarePressGivesTheColourUnderTheMarker)
{
    // Through the widgets, as a painter picks: a hue on the bar, then points
    // of the square; the brush then has the square's pixel under the crosshair.
    const int left = kWidth - 128;
    // Row 140 is inside the hue bar (rows 128–152), so this click sets the hue from bar column 40.
    press(1, left + 40, 140);
    release(1, left + 40, 140);
    const uint8_t picked_hue = controller->hue_picker->hue_at(40);
    EXPECT_EQ(controller->hue, picked_hue);
    const SDL_Surface* square = controller->saturation_value_picker->get_surface();
    // Points include both extreme corners, 0 and 127, so the mapping from marker to colour is
    // checked at the square's edges too.
    const int points[][2] = {{0, 0}, {10, 100}, {64, 64}, {127, 5}, {90, 127}, {127, 127}};
    for (const auto& p : points) {
        SCOPED_TRACE("square point " + std::to_string(p[0]) + ", " + std::to_string(p[1]));
        press(1, left + p[0], p[1]);
        release(1, left + p[0], p[1]);
        // The brush must match the rendered square pixel exactly, so the mixing formula and the
        // square's rendering have to agree to the last bit.
        EXPECT_EQ(rgb(local_brush->color), surface_pixel(square, p[0], p[1]));
    }
}

TEST_F(ControllerTest, SetColorTouchesOnlyBrushAndSwatch)
{
    controller->set_hue(42);
    const Rgb strip_before = surface_pixel(controller->alpha_picker->get_surface(), 127, 0);
    controller->set_color(Color(10, 20, 30));
    EXPECT_EQ(local_brush->color, Color(10, 20, 30));
    EXPECT_EQ(controller->color_display->get_foreground(), Color(10, 20, 30));
    // The strip and the square's hue colour keep what set_hue(42) left.
    EXPECT_EQ(surface_pixel(controller->alpha_picker->get_surface(), 127, 0), strip_before);
    EXPECT_EQ(controller->saturation_value_picker->get_hue_color(), hue_to_rgb(42));
}

TEST_F(ControllerTest, SwatchPressSwapsThroughThePanel)
{
    // The point (5, H - 30) lies inside the swatch rect (0, H - 34, 34, H). The press exchanges
    // foreground and background and reports it on console row 1.
    press(1, 5, kHeight - 30);
    EXPECT_EQ(local_brush->color, Color(100, 100, 0));
    EXPECT_EQ(controller->color_display->get_background(), Color(0, 0, 0));
    EXPECT_EQ(console_row(1), "Colors swapped");
}

TEST_F(ControllerTest, AspectRatioSliderAt16140IsWrittenBackOneLower)
{
    // 1000 + 102 * 19000 / 128 = 16140; 16140 / 1000 in single precision
    // times 1000 lies just below 16140.
    SliderWidget* slider = controller->aspect_ratio_slider;
    ASSERT_EQ(slider->value_at(102), 16140);
    // Row 388 lies in the aspect-ratio slider's band, 376–400.
    press(1, kWidth - 128 + 102, 388);
    EXPECT_EQ(local_brush->shape.aspect_ratio, 16140 / 1000.0f);
    // The write-back converts the stored float back to thousandths and truncates it, so the slider
    // shows 16139, not the 16140 it was set to.
    EXPECT_EQ(slider->get_value(), 16139);
    release(1, kWidth - 128 + 102, 388);
    // The release leaves the written-back value in place.
    EXPECT_EQ(slider->get_value(), 16139);
}

TEST_F(ControllerTest, SetterStoresAndWritesBack)
{
    controller->set_spikes(7);
    EXPECT_EQ(local_brush->shape.spikes, 7);
    EXPECT_EQ(controller->spikes_slider->get_value(), 7) << "unscaled";
    controller->set_radius(20.0f);
    controller->set_hardness(0.25f);
    controller->set_angle(90.0f);
    // Hardness 0.25 becomes 250 and angle 90 becomes 90000. Aspect ratio stays at its start-up
    // 1000.
    EXPECT_EQ(slider_values(), (std::vector<int>{20000, 7, 250, 1000, 90000}));
    EXPECT_EQ(local_brush->shape.radius, 20.0f);
    EXPECT_EQ(local_brush->shape.hardness, 0.25f);
    EXPECT_EQ(local_brush->shape.angle, 90.0f);
}

TEST_F(ControllerTest, BrushChangedRegeneratesMaskAndPreview)
{
    const SDL_Surface* preview = controller->brush_widget->get_surface();
    // A hard radius-30 brush: a 61 x 61 mask from column 33; column 40 of the
    // centre row lies inside it and was white before.
    EXPECT_EQ(surface_pixel(preview, 40, 63), (Rgb{255, 255, 255}));
    controller->set_hardness(1.0f);
    controller->set_radius(30.0f);
    ASSERT_NE(local_brush->mask_buffer, nullptr);
    EXPECT_EQ(local_brush->mask_buffer->width, 61);
    // 61 = 2 * 30 + 1, centred at preview column 63, so it starts at 63 - 30 = 33. Preview column
    // 40 is mask column 7, and mask row 30 is the centre row.
    const uint8_t v = local_brush->mask_buffer->at(40 - 33, 30);
    EXPECT_GT(v, 0);
    EXPECT_EQ(surface_pixel(preview, 40, 63), (Rgb{255 - v, 255 - v, 255 - v}));
    EXPECT_TRUE(controller->brush_widget->is_dirty());
}

TEST_F(ControllerTest, ShapeOutsideTheKnownThreeLeavesTheBrush)
{
    controller->set_shape(1);
    EXPECT_EQ(local_brush->shape.kind, 1);
    const GrayscaleBuffer* square_mask = local_brush->mask();
    ASSERT_NE(square_mask, nullptr);
    // A square brush is solid up to its corner, a circle is not.
    EXPECT_GT(square_mask->at(3, 3), 0);
    SDL_Cursor* cursor = SDL_GetCursor();
    // Shape numbers outside 0–2 must change nothing. The mask pointer stays the same object, so no
    // new mask is built, and the cursor is left as it was.
    for (int s : {3, -1, 255}) {
        SCOPED_TRACE("shape " + std::to_string(s));
        controller->set_shape(s);
        EXPECT_EQ(local_brush->shape.kind, 1);
        EXPECT_EQ(local_brush->mask(), square_mask);
        EXPECT_EQ(SDL_GetCursor(), cursor);
    }
    controller->set_shape(0);
    EXPECT_EQ(local_brush->shape.kind, 0);
    EXPECT_EQ(local_brush->mask_buffer->at(3, 3), 0);
}

TEST_F(ControllerTest, PrintEndsOneConsoleLinePerCall)
{
    // Each print ends its line. The empty print closes row 1 empty; the two-line text fills rows 2
    // and 3 and leaves row 4 as the open empty line.
    controller->print("");
    controller->print("first\nsecond");
    const std::vector<std::string> four_lines = {"Tintwell Version " TINTWELL_VERSION, "", "first",
                                                 "second", ""};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(console_row(row), four_lines[row]) << "row " << row;
    // Five rows, the last one partly below the strip: a fifth line scrolls the oldest out.
    controller->print("chat");
    const std::vector<std::string> scrolled = {"", "first", "second", "chat", ""};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(console_row(row), scrolled[row]) << "row " << row;
}

TEST_F(ControllerTest, SavePngReportsOnlyAWrittenFile)
{
    // Runs in a fresh temporary folder, so images/ is missing at first.
    test_support::TempDir dir;
    test_support::WorkingFolder in_dir(dir.path());
    CaptureStdout();
    controller->save_png();
    // Without the images directory the write fails and only standard output reports it.
    EXPECT_EQ(GetCapturedStdout(), "Error: Couldn't write images/canvas-1.png\n");
    EXPECT_EQ(console_row(1), "") << "nothing on the console";

    ASSERT_EQ(mkdir("images", 0755), 0);
    CaptureStdout();
    controller->save_png();
    EXPECT_EQ(GetCapturedStdout(), "") << "the report goes to the console only";
    EXPECT_EQ(console_row(1), "Wrote PNG: images/canvas-1.png");
    EXPECT_EQ(access("images/canvas-1.png", F_OK), 0);
}

}  // namespace
