// Where every widget of the client's window stands, worked out once from the
// size of the display surface (which may differ from the size asked for): the
// tool buttons and the swatch at the left, the console along the bottom, the
// pickers, preview and sliders in a 128-pixel column at the right edge, the
// navigator in the bottom-right corner and the canvas view with its scroll
// bars in between. Below the smallest size the rectangles may be empty.
#pragma once

#include "engine/rect.h"

// The brush sliders, one under the other in the right column below the
// brush preview: radius, spikes, hardness, aspect ratio and angle.
constexpr int kSliderTop = 304;
constexpr int kSliderHeight = 24;
constexpr int kSliderCount = 5;

// The smallest display the layout fits: the console needs one glyph of width
// between the toolbar and the right column, and the last slider must show whole.
constexpr int kMinPanelDisplayWidth = 196;
constexpr int kMinPanelDisplayHeight = kSliderTop + kSliderCount * kSliderHeight;

// For start-up, with the size SDL_SetVideoMode gave: a smaller display prints
// one line saying so and ends the process with status 1.
void require_panel_display_size(int width, int height);

struct WindowLayout {
    // The panel, in the order the Controller adds its widgets.
    Rect airbrush_button;
    Rect paintbrush_button;
    Rect text_view;
    Rect saturation_value_picker;
    Rect hue_picker;
    Rect alpha_picker;
    Rect color_display;
    Rect radius_slider;
    Rect spikes_slider;
    Rect hardness_slider;
    Rect aspect_ratio_slider;
    Rect angle_slider;
    Rect brush_widget;
    // Then what start-up adds after the panel.
    Rect navigation;
    Rect screen_buffer;
    Rect vertical_scrollbar;
    Rect horizontal_scrollbar;
};

WindowLayout window_layout(int width, int height);
