// The toolbar buttons' and brush sliders' callbacks, through the panel's own
// widgets and called directly.
#include "client/slider_callbacks.h"
#include "client/tool_button_callback.h"

#include "tests/client/client_fixture.h"
#include "widget/slider_widget.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using PanelCallbacks = ClientPanelTest;

// Window centres of the two tool buttons.
constexpr int kAirbrushX = 19;
// The airbrush button selects tool 0 and the paintbrush tool 1; the brush starts at 1.
constexpr int kAirbrushY = 19;
constexpr int kPaintbrushX = 19;
constexpr int kPaintbrushY = 53;

TEST_F(PanelCallbacks, ToolChangesOnReleaseNotOnPress)
{
    ASSERT_EQ(local_brush->tool, 1);
    // The press changes nothing yet.
    press(1, kAirbrushX, kAirbrushY);
    EXPECT_EQ(local_brush->tool, 1) << "a press changes nothing yet";
    // The press grabbed the pointer: a release anywhere is the button's.
    release(1, 400, 300);
    EXPECT_EQ(local_brush->tool, 0);

    press(1, kPaintbrushX, kPaintbrushY);
    release(1, kPaintbrushX, kPaintbrushY);
    EXPECT_EQ(local_brush->tool, 1);
}

TEST_F(PanelCallbacks, OtherButtonsOnToolButtonsDoNothing)
{
    // Buttons 2 to 5, which in SDL 1.2 include the wheel's 4 and 5.
    for (int button : {2, 3, 4, 5}) {
        press(button, kAirbrushX, kAirbrushY);
        release(button, kAirbrushX, kAirbrushY);
    }
    EXPECT_EQ(local_brush->tool, 1);
}

TEST_F(PanelCallbacks, ToolCallbackSelectsItsToolOnClickOnly)
{
    ToolButtonCallback callback(0);
    EXPECT_EQ(callback.tool, 0);
    // Press and release alone select nothing; only on_click writes the tool. The widget argument
    // can be null in these calls.
    callback.on_press(nullptr);
    callback.on_release(nullptr);
    EXPECT_EQ(local_brush->tool, 1);
    callback.on_click(nullptr);
    EXPECT_EQ(local_brush->tool, 0);
    ToolButtonCallback(7).on_click(nullptr);
    EXPECT_EQ(local_brush->tool, 7) << "the number is not checked: others stamp nothing";
}

// make builds a fresh callback for each case; field reads the brush value as float, checked for
// exact equality.
struct SliderCase {
    const char* name;
    std::function<SliderCallback*()> make;
    int value;
    std::function<float()> field;
    float expected;
};

TEST_F(PanelCallbacks, SliderCallbacksScaleIntoTheBrush)
{
    const BrushShape& shape = local_brush->shape;
    // Radius, hardness, aspect and angle divide the slider value by 1000 (16140 to 16.14); spikes
    // are taken as they are.
    const std::vector<SliderCase> cases = {
        {"radius 100", [] { return new RadiusCallback(); }, 100, [&] { return shape.radius; },
         0.1f},
        {"radius 48000", [] { return new RadiusCallback(); }, 48000, [&] { return shape.radius; },
         48.0f},
        {"spikes 7", [] { return new SpikeCallback(); }, 7, [&] { return float(shape.spikes); },
         7.0f},
        {"hardness 0", [] { return new HardnessCallback(); }, 0, [&] { return shape.hardness; },
         0.0f},
        {"hardness 1000", [] { return new HardnessCallback(); }, 1000,
         [&] { return shape.hardness; }, 1.0f},
        {"aspect 16140", [] { return new AspectRatioCallback(); }, 16140,
         [&] { return shape.aspect_ratio; }, 16.14f},
        {"aspect 20000", [] { return new AspectRatioCallback(); }, 20000,
         [&] { return shape.aspect_ratio; }, 20.0f},
        {"angle 90000", [] { return new AngleCallback(); }, 90000, [&] { return shape.angle; },
         90.0f},
        {"angle 180000", [] { return new AngleCallback(); }, 180000, [&] { return shape.angle; },
         180.0f},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SliderCallback> callback(c.make());
        // The mask pointer is taken first, so a change of pointer shows a new mask was made.
        const GrayscaleBuffer* old_mask = local_brush->mask();
        callback->on_change(c.value);
        EXPECT_EQ(c.field(), c.expected);
        EXPECT_NE(local_brush->mask(), old_mask) << "the panel made a new mask";
    }
}

TEST_F(PanelCallbacks, SliderPressReachesTheBrush)
{
    // The radius slider's left end is 100, 0.1 pixels; the spikes slider's
    // right end 20; both written back as they were chosen.
    const int left = kWidth - 128;
    press(1, left, 316);
    release(1, left, 316);
    EXPECT_EQ(local_brush->shape.radius, 0.1f);
    EXPECT_EQ(controller->radius_slider->get_value(), 100);
    // The right end, left + 128, gives the spikes slider's maximum.
    press(1, left + 128, 340);
    release(1, left + 128, 340);
    EXPECT_EQ(local_brush->shape.spikes, 20);
    EXPECT_EQ(controller->spikes_slider->get_value(), 20);
}

TEST_F(PanelCallbacks, SliderDragUpdatesOnEveryMotion)
{
    const int left = kWidth - 128;
    press(1, left + 64, 412);  // angle: 64 * 180000 / 128 = 90000
    EXPECT_EQ(local_brush->shape.angle, 90.0f);
    // 32 of 128 pixels: 45000, so 45 degrees.
    move(left + 32, 412);
    EXPECT_EQ(local_brush->shape.angle, 45.0f);
    move(left - 50, 600);  // far off: clamped by the slider
    EXPECT_EQ(local_brush->shape.angle, 0.0f);
    release(1, left - 50, 600);
    // After the release, motion no longer reaches the slider.
    move(left + 100, 412);
    EXPECT_EQ(local_brush->shape.angle, 0.0f) << "no drag after the release";
}

}  // namespace
