/*
 * Drives SliderWidget through the widget manager from DisplayFixture and checks its value, the
 * pointer grab, the dirty flag and the callback's reports after pointer events. SliderTest::add
 * must run first in each test: it sets `slider`, hands it to the manager and draws once, so tests
 * expecting a clean dirty flag start from a drawn widget. Reports collect in `values` and take()
 * drains them, so each check sees only what happened since the last one. SliderDrawTest paints the
 * screen first and reads back field, groove and knob pixels.
 */
#include "widget/slider_widget.h"

#include "display_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

const Rgb kBackdrop{10, 20, 30};
const Rgb kField{200, 200, 200};
const Rgb kGroove{100, 100, 100};
const Rgb kKnob{0, 0, 0};

// Holds references into the fixture, so it must not outlive it; the destructor sets the flag that
// OwnsItsCallback reads.
class RecordingCallback : public SliderCallback {
public:
    RecordingCallback(std::vector<int>& values, bool& deleted) : values(values), deleted(deleted) {}
    ~RecordingCallback() override { deleted = true; }
    void on_change(int value) override { values.push_back(value); }

    std::vector<int>& values;
    bool& deleted;
};

class SliderTest : public DisplayFixture {
protected:
    SliderWidget* add(int min, int max, const Rect& rect)
    {
        // The fixture never deletes this callback; freeing it is left to the slider.
        slider = new SliderWidget(min, max, rect, new RecordingCallback(values, deleted));
        widget_manager->add(slider);
        widget_manager->draw_dirty();
        return slider;
    }
    void move(int x, int y) { widget_manager->on_motion({x, y, 0, 0}); }
    // A state of 1 is a press and 0 a release, as these tests use them.
    void send(int b, int state, int x, int y) { widget_manager->on_button({b, state, x, y}); }
    std::vector<int> take()
    {
        std::vector<int> out;
        out.swap(values);
        return out;
    }

    std::vector<int> values;
    bool deleted = false;
    SliderWidget* slider = nullptr;
};

// The client's radius slider: 100..48000 over 128 pixels, here at (10, 10).
TEST_F(SliderTest, PressAndDragSetTheValueFromThePointer)
{
    // The field spans x 10..138, 128 pixels; x 74 is offset 64, giving 100 + 64 * 47900 / 128 =
    // 24050, while offsets 0 and 128 give the two ends.
    add(100, 48000, Rect(10, 10, 138, 40));
    EXPECT_EQ(slider->get_value(), 100);
    EXPECT_TRUE(values.empty());

    struct Case {
        int x;
        int value;
    };
    for (const Case& c : {Case{74, 24050}, Case{10, 100}, Case{138, 48000}}) {
        send(1, 1, c.x, 20);
        EXPECT_EQ(slider->get_value(), c.value) << c.x;
        EXPECT_EQ(take(), std::vector<int>{c.value}) << c.x;
        // The press grabs the slider, so later motion reaches it even far outside its rectangle.
        EXPECT_EQ(widget_manager->get_grabbed_widget(), slider);
        send(1, 0, c.x, 20);
        EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr);
        EXPECT_TRUE(values.empty());
    }

    send(1, 1, 74, 20);
    move(-40, 300);  // x - left = -50
    move(310, 0);    // x - left = 300
    // While dragging, every motion reports, even when the value is unchanged.
    move(311, 0);    // same value, reported again
    EXPECT_EQ(take(), (std::vector<int>{24050, 100, 48000, 48000}));
    send(1, 0, 311, 0);
    EXPECT_FALSE(slider->is_dragging());
    move(74, 20);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(slider->get_value(), 48000);
}

TEST_F(SliderTest, WideRangeFarOffThePointerClampsInsteadOfOverflowing)
{
    // 20000 * 180000 does not fit in 32 bits.
    add(0, 180000, Rect(0, 0, 128, 30));
    // With left at 0 the argument equals the offset into the field. 11930 * 180000 = 2147400000
    // still fits a signed 32-bit int and 11931 would not; 64 is mid-field: 64 * 180000 / 128 =
    // 90000.
    EXPECT_EQ(slider->value_at(20000), 180000);
    EXPECT_EQ(slider->value_at(-20000), 0);
    EXPECT_EQ(slider->value_at(11930), 180000);
    EXPECT_EQ(slider->value_at(64), 90000);
}

TEST_F(SliderTest, HoverRedrawsButChangesNothing)
{
    add(0, 10, Rect(10, 10, 138, 40));
    move(50, 20);
    EXPECT_TRUE(slider->is_dirty());
    EXPECT_EQ(slider->get_value(), 0);
    EXPECT_TRUE(values.empty());
}

TEST_F(SliderTest, ReleaseWithoutPressNeitherReportsNorRedraws)
{
    add(0, 10, Rect(10, 10, 138, 40));
    send(1, 0, 50, 20);
    EXPECT_FALSE(slider->is_dragging());
    EXPECT_FALSE(slider->is_dirty());
    EXPECT_TRUE(values.empty());
}

TEST_F(SliderTest, OtherButtonsDoNothing)
{
    add(0, 10, Rect(10, 10, 138, 40));
    for (int b : {2, 3, 4, 5}) {
        send(b, 1, 50, 20);
        EXPECT_FALSE(slider->is_dragging()) << b;
        EXPECT_FALSE(slider->is_dirty()) << b;
        EXPECT_EQ(widget_manager->get_grabbed_widget(), nullptr) << b;
        send(b, 0, 50, 20);
    }
    EXPECT_TRUE(values.empty());
}

TEST_F(SliderTest, PressWithLostReleaseActsAsNewPress)
{
    add(0, 128, Rect(10, 10, 138, 40));
    // Range 0..128 over 128 pixels is one unit per pixel: x 20 is 10 and x 30 is 20; the second
    // press, with no release between, reports like a fresh one.
    send(1, 1, 20, 20);
    send(1, 1, 30, 20);
    EXPECT_EQ(take(), (std::vector<int>{10, 20}));
    EXPECT_EQ(widget_manager->get_grabbed_widget(), slider);
}

TEST_F(SliderTest, SetValueMarksDirtyOnlyOnChangeAndDoesNotReport)
{
    add(0, 10, Rect(10, 10, 138, 40));
    // 0 is already the value, so nothing is marked; 20, above the maximum of 10, is stored
    // unclamped.
    slider->set_value(0);
    EXPECT_FALSE(slider->is_dirty());
    slider->set_value(20);
    EXPECT_TRUE(slider->is_dirty());
    EXPECT_EQ(slider->get_value(), 20);
    EXPECT_TRUE(values.empty());
}

TEST_F(SliderTest, OwnsItsCallback)
{
    add(0, 10, Rect(10, 10, 138, 40));
    EXPECT_FALSE(deleted);
    // Deleting the manager frees the slider and with it the callback, which sets `deleted`.
    delete widget_manager;
    widget_manager = nullptr;
    EXPECT_TRUE(deleted);
}

class SliderDrawTest : public SliderTest {
protected:
    void SetUp() override
    {
        SliderTest::SetUp();
        // Any pixel the slider leaves alone then reads as kBackdrop.
        fill_screen(kBackdrop);
    }
};

// 128 x 30 at (10, 10): groove (12, 20)-(136, 30), knob 8 wide from y 12 to 38.
TEST_F(SliderDrawTest, FieldGrooveAndKnob)
{
    // The knob spans the value's x minus 4 to plus 3: value 0 gives 6..13, clipped to the field's
    // 10..13; the groove is inset 2 from the field, x 12..136 and y 20..30, so x 14 is the first
    // groove column the knob leaves.
    add(0, 128, Rect(10, 10, 138, 40));
    EXPECT_EQ(screen_pixel(9, 25), kBackdrop);
    EXPECT_EQ(screen_pixel(10, 25), kKnob);  // knob at min starts 4 left of the field
    EXPECT_EQ(screen_pixel(13, 25), kKnob);
    EXPECT_EQ(screen_pixel(14, 25), kGroove);
    EXPECT_EQ(screen_pixel(14, 19), kField);
    EXPECT_EQ(screen_pixel(14, 20), kGroove);
    EXPECT_EQ(screen_pixel(14, 29), kGroove);
    EXPECT_EQ(screen_pixel(14, 30), kField);
    EXPECT_EQ(screen_pixel(135, 25), kGroove);
    EXPECT_EQ(screen_pixel(136, 25), kField);
    EXPECT_EQ(screen_pixel(13, 11), kField);
    EXPECT_EQ(screen_pixel(13, 12), kKnob);
    EXPECT_EQ(screen_pixel(13, 37), kKnob);
    EXPECT_EQ(screen_pixel(13, 38), kField);
    EXPECT_EQ(screen_pixel(138, 25), kBackdrop);

    slider->set_value(64);
    widget_manager->draw_dirty();
    EXPECT_EQ(screen_pixel(13, 25), kGroove);
    EXPECT_EQ(screen_pixel(69, 25), kGroove);
    // Value 64 puts x at 10 + 64 = 74, so the knob covers 70..77.
    EXPECT_EQ(screen_pixel(70, 25), kKnob);
    EXPECT_EQ(screen_pixel(77, 25), kKnob);
    EXPECT_EQ(screen_pixel(78, 25), kGroove);

    slider->set_value(128);  // knob from 134, cut at the right edge
    widget_manager->draw_dirty();
    EXPECT_EQ(screen_pixel(133, 25), kGroove);
    EXPECT_EQ(screen_pixel(134, 25), kKnob);
    EXPECT_EQ(screen_pixel(137, 25), kKnob);
    EXPECT_EQ(screen_pixel(138, 25), kBackdrop);
}

TEST_F(SliderDrawTest, ValueOutsideTheRangeDrawsTheKnobOutsideTheGroove)
{
    add(0, 128, Rect(10, 10, 138, 40));
    slider->set_value(-10);  // knob from x -4 to 3: wholly cut off
    widget_manager->draw_dirty();
    EXPECT_EQ(screen_pixel(10, 25), kField);
    EXPECT_EQ(screen_pixel(12, 25), kGroove);
    EXPECT_EQ(screen_pixel(3, 25), kBackdrop);
}

TEST_F(SliderDrawTest, GrooveOfASliderPastTheWindowEdgeFollowsItsVisiblePart)
{
    // Visible part x 780..800: groove 782..798, so the last two columns stay
    // field; the knob covers 780..783.
    add(0, 10, Rect(kWidth - 20, 10, kWidth + 108, 40));
    EXPECT_EQ(screen_pixel(kWidth - 20, 11), kField);
    EXPECT_EQ(screen_pixel(kWidth - 17, 25), kKnob);
    EXPECT_EQ(screen_pixel(kWidth - 16, 25), kGroove);
    EXPECT_EQ(screen_pixel(kWidth - 3, 25), kGroove);
    EXPECT_EQ(screen_pixel(kWidth - 2, 25), kField);
    EXPECT_EQ(screen_pixel(kWidth - 1, 25), kField);
}

}  // namespace
