// The window's rectangles for a few display sizes, and the smallest display
// the client accepts.
#include "client/window_layout.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

// Found by gtest through the argument's namespace, which is the global one.
void PrintTo(const Rect& r, std::ostream* out)
{
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

// Pairs a printable name with a pointer to a Rect member of WindowLayout, so one loop can check
// every rectangle and name the one that differs.
struct Field {
    const char* name;
    Rect WindowLayout::*rect;
};

// In the order the widgets are added at start-up.
const Field kFields[] = {
    {"airbrush_button", &WindowLayout::airbrush_button},
    {"paintbrush_button", &WindowLayout::paintbrush_button},
    {"text_view", &WindowLayout::text_view},
    {"saturation_value_picker", &WindowLayout::saturation_value_picker},
    {"hue_picker", &WindowLayout::hue_picker},
    {"alpha_picker", &WindowLayout::alpha_picker},
    {"color_display", &WindowLayout::color_display},
    {"radius_slider", &WindowLayout::radius_slider},
    {"spikes_slider", &WindowLayout::spikes_slider},
    {"hardness_slider", &WindowLayout::hardness_slider},
    {"aspect_ratio_slider", &WindowLayout::aspect_ratio_slider},
    {"angle_slider", &WindowLayout::angle_slider},
    {"brush_widget", &WindowLayout::brush_widget},
    {"navigation", &WindowLayout::navigation},
    {"screen_buffer", &WindowLayout::screen_buffer},
    {"vertical_scrollbar", &WindowLayout::vertical_scrollbar},
    {"horizontal_scrollbar", &WindowLayout::horizontal_scrollbar},
};

// One display size and the rectangles expected for it. In every row the view ends 150 pixels
// before the right edge and the panel column starts 128 pixels before it.
struct LayoutCase {
    const char* name;
    int width;
    int height;
    std::vector<Rect> rects;  // in the order of kFields
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

// At 196 x 424 the view shrinks to 8 pixels wide (38 to 46) and 364 high, while the panel widgets
// keep their sizes.
const LayoutCase kLayouts[] = {
    {"Default800x600",
     800,
     600,
     {Rect(2, 2, 36, 36), Rect(2, 36, 36, 70), Rect(38, 562, 650, 600), Rect(672, 0, 800, 128),
      Rect(672, 128, 800, 152), Rect(672, 152, 800, 176), Rect(0, 566, 34, 600),
      Rect(672, 304, 800, 328), Rect(672, 328, 800, 352), Rect(672, 352, 800, 376),
      Rect(672, 376, 800, 400), Rect(672, 400, 800, 424), Rect(672, 176, 800, 304),
      Rect(670, 470, 798, 598), Rect(38, 2, 650, 542), Rect(652, 2, 668, 542),
      Rect(38, 544, 650, 560)}},
    // The console is one glyph wide, the angle slider ends on the last row.
    {"Smallest196x424",
     196,
     424,
     {Rect(2, 2, 36, 36), Rect(2, 36, 36, 70), Rect(38, 386, 46, 424), Rect(68, 0, 196, 128),
      Rect(68, 128, 196, 152), Rect(68, 152, 196, 176), Rect(0, 390, 34, 424),
      Rect(68, 304, 196, 328), Rect(68, 328, 196, 352), Rect(68, 352, 196, 376),
      Rect(68, 376, 196, 400), Rect(68, 400, 196, 424), Rect(68, 176, 196, 304),
      Rect(66, 294, 194, 422), Rect(38, 2, 46, 366), Rect(48, 2, 64, 366), Rect(38, 368, 46, 384)}},
    {"Large3840x2160",
     3840,
     2160,
     {Rect(2, 2, 36, 36), Rect(2, 36, 36, 70), Rect(38, 2122, 3690, 2160), Rect(3712, 0, 3840, 128),
      Rect(3712, 128, 3840, 152), Rect(3712, 152, 3840, 176), Rect(0, 2126, 34, 2160),
      Rect(3712, 304, 3840, 328), Rect(3712, 328, 3840, 352), Rect(3712, 352, 3840, 376),
      Rect(3712, 376, 3840, 400), Rect(3712, 400, 3840, 424), Rect(3712, 176, 3840, 304),
      Rect(3710, 2030, 3838, 2158), Rect(38, 2, 3690, 2102), Rect(3692, 2, 3708, 2102),
      Rect(38, 2104, 3690, 2120)}},
};

// Runs once for each row of kLayouts.
class WindowLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WindowLayoutTable, RectanglesFollowTheDisplaySize)
{
    const LayoutCase& c = GetParam();
    // The table and kFields must have the same length, or index i would pair a rectangle with the
    // wrong member.
    ASSERT_EQ(c.rects.size(), std::size(kFields));
    const WindowLayout layout = window_layout(c.width, c.height);
    for (size_t i = 0; i < c.rects.size(); ++i)
        EXPECT_EQ(layout.*kFields[i].rect, c.rects[i]) << kFields[i].name;
}

// Names each instance after its row, for example
// Display/WindowLayoutTable.RectanglesFollowTheDisplaySize/Default800x600.
INSTANTIATE_TEST_SUITE_P(Display, WindowLayoutTable, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

// The smallest height is where the lowest slider ends, at every display size.
TEST(PanelDisplaySize, SmallestHeightIsTheBottomOfTheSliderColumn)
{
    EXPECT_EQ(kMinPanelDisplayHeight, 424);
    // The five sliders stack at fixed tops in every row, 304 to 424, so their lowest bottom does
    // not depend on the display size.
    const Rect WindowLayout::*sliders[] = {
        &WindowLayout::radius_slider, &WindowLayout::spikes_slider, &WindowLayout::hardness_slider,
        &WindowLayout::aspect_ratio_slider, &WindowLayout::angle_slider};
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        const WindowLayout layout = window_layout(c.width, c.height);
        // Starting at 0 is enough because every rectangle bottom is positive.
        int lowest = 0;
        for (const Rect WindowLayout::*slider : sliders)
            lowest = std::max(lowest, (layout.*slider).bottom);
        EXPECT_EQ(lowest, kMinPanelDisplayHeight);
    }
}

// Returning is what passing means: a refused size ends the process.
TEST(PanelDisplaySizeDeathTest, LargeEnoughDisplaysPass)
{
    // Each size equals the minimum in at least one dimension, so one pixel less there would be
    // refused.
    const int sizes[][2] = {{196, 424}, {800, 600}, {196, 10000}, {10000, 424}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]));
        // Each size runs in a child process, so a refused size ends only the child. Standard
        // output is sent to standard error there, and "^returned$" fails if any other text is
        // printed.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                require_panel_display_size(s[0], s[1]);
                std::fputs("returned", stderr);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "^returned$");
    }
}

TEST(PanelDisplaySizeDeathTest, SmallerDisplaysAreRefused)
{
    // Each size is below 196 x 424 in at least one dimension, including both and zero.
    const int sizes[][2] = {{195, 600}, {800, 423}, {0, 0}, {100, 100}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s[0]) + "x" + std::to_string(s[1]));
        // The line goes to standard output; the death test reads standard error.
        EXPECT_EXIT(
            {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                require_panel_display_size(s[0], s[1]);
            },
            ::testing::ExitedWithCode(1),
            "^Display " + std::to_string(s[0]) + "x" + std::to_string(s[1]) +
                " is too small for the panel, it needs at least 196x424\n$");
    }
}

}  // namespace
