/*
 * Ends start-up on a display below the panel's minimum size, and places every widget at fixed
 * offsets from the display's edges.
 */
#include "client/window_layout.h"

#include <cstdlib>
#include <iostream>

namespace {

// The right-hand column of pickers, preview and sliders.
constexpr int kColumnWidth = 128;

Rect slider_rect(int width, int index)
{
    // Slider i starts 24 * i below kSliderTop: the angle slider, index 4, spans 400 to 424, which
    // sets the minimum height 424.
    const int top = kSliderTop + index * kSliderHeight;
    return Rect(width - kColumnWidth, top, width, top + kSliderHeight);
}

}  // namespace

void require_panel_display_size(int width, int height)
{
    if (width >= kMinPanelDisplayWidth && height >= kMinPanelDisplayHeight)
        return;
    std::cout << "Display " << width << "x" << height
              << " is too small for the panel, it needs at least " << kMinPanelDisplayWidth << "x"
              << kMinPanelDisplayHeight << std::endl;
    std::exit(1);
}

WindowLayout window_layout(int w, int h)
{
    const int column = w - kColumnWidth;
    WindowLayout l;
    l.airbrush_button = Rect(2, 2, 36, 36);
    l.paintbrush_button = Rect(2, 36, 36, 70);
    l.text_view = Rect(38, h - 38, w - 150, h);
    l.saturation_value_picker = Rect(column, 0, w, 128);
    l.hue_picker = Rect(column, 128, w, 152);
    l.alpha_picker = Rect(column, 152, w, 176);
    l.color_display = Rect(0, h - 34, 34, h);
    l.radius_slider = slider_rect(w, 0);
    l.spikes_slider = slider_rect(w, 1);
    l.hardness_slider = slider_rect(w, 2);
    l.aspect_ratio_slider = slider_rect(w, 3);
    l.angle_slider = slider_rect(w, 4);
    // The brush preview fills the column from the alpha picker's bottom at 176 down to the first
    // slider at kSliderTop.
    l.brush_widget = Rect(column, 176, w, kSliderTop);
    l.navigation = Rect(w - 130, h - 130, w - 2, h - 2);
    // The view leaves 150 pixels at the right for its vertical bar and the 128-pixel column. It
    // leaves 58 at the bottom for the horizontal bar and the console.
    l.screen_buffer = Rect(38, 2, w - 150, h - 58);
    l.vertical_scrollbar = Rect(w - 148, 2, w - 132, h - 58);
    l.horizontal_scrollbar = Rect(38, h - 56, w - 150, h - 40);
    return l;
}
