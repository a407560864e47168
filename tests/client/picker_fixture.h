// The panel's pickers (hue bar, colour square, opacity strip) under test: one
// alone on a small display, or the one the whole panel made. Either way the
// test reaches it as `picker`.
#pragma once

#include "client/controller.h"
#include "client/globals.h"
#include "engine/brush.h"
#include "tests/client/client_fixture.h"
#include "tests/support/display.h"

#include <gtest/gtest.h>

// At (20, 20) with the size it has on the panel, in a fresh widget manager,
// redrawn over a known backdrop. There is no panel, so `controller` stays
// null; the local brush is there because the opacity strip writes into it.
template <typename Picker> class PickerTest : public DisplayTest {
protected:
    static constexpr Rgb kBackdrop{10, 20, 30};

    PickerTest(int width, int height) : rect(20, 20, 20 + width, 20 + height) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DisplayTest::SetUp());
        local_brush = new Brush();
        // Not yellow, so that what the strip's constructor does shows.
        local_brush->color = Color(1, 2, 3);
        picker = new Picker(rect);
        widget_manager->add(picker);
    }

    void TearDown() override
    {
        DisplayTest::TearDown();  // the picker, with the manager
        delete local_brush;
        local_brush = nullptr;
    }

    void redraw() { redraw_over(kBackdrop, picker); }

    const Rect rect;
    Picker* picker = nullptr;
};

// The whole client with its panel; picker is the panel's own, field of `controller`.
template <typename Picker, Picker* Controller::*field>
class PanelPickerTest : public ClientPanelTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ClientPanelTest::SetUp());
        picker = controller->*field;
    }

    Picker* picker = nullptr;
};
