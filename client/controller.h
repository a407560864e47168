// The control panel: builds the toolbar, the console, the colour pickers, the
// swatch, the brush preview and the brush sliders, and is the one place where
// their input changes the local brush. The widgets belong to `widget_manager`;
// the pointers here only reach them. Needs `screen`, `local_brush`, `canvas`
// and `widget_manager` before it is made; nothing it calls while it is being
// made may go through the global `controller`.
#pragma once

#include "engine/brush.h"
#include "engine/color.h"
#include "engine/surface.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

class SaturationValuePicker;
class HuePicker;
class AlphaPicker;
class ColorDisplay;
class BrushWidget;
class TextView;
class SliderWidget;
class ToolButtonCallback;

class Controller {
public:
    Controller();
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // The brush colour and the swatch; the strip and the square keep theirs.
    void set_color(const Color& c);
    // The pure hue becomes the brush colour; the square and the strip follow.
    void set_hue(uint8_t h);
    // The stored hue mixed toward white by tint, then toward black by shade.
    void set_saturation_value(uint8_t shade, uint8_t tint);

    // After any change of shape, which must be local_brush->shape: a new mask,
    // the preview, the five sliders written back, the cursor.
    void brush_changed(const BrushShape& shape);
    void set_radius(float r);
    void set_spikes(int n);
    void set_hardness(float h);
    void set_aspect_ratio(float a);
    void set_angle(float degrees);
    // 0 circle, 1 square, 2 diamond; any other number leaves the brush as it was.
    void set_shape(int s);

    // Shows text as one console line (a line feed is added).
    void print(const std::string& text);
    // Writes the canvas under the first free "images/canvas-N.png"; only a
    // written file is reported on the console.
    void save_png();

    SaturationValuePicker* saturation_value_picker;
    HuePicker* hue_picker;
    AlphaPicker* alpha_picker;
    ColorDisplay* color_display;
    BrushWidget* brush_widget;
    TextView* text_view;
    SliderWidget* radius_slider;
    SliderWidget* spikes_slider;
    SliderWidget* hardness_slider;
    SliderWidget* aspect_ratio_slider;
    SliderWidget* angle_slider;
    uint8_t hue;
    uint8_t tint;
    uint8_t shade;

private:
    struct CursorDeleter {
        void operator()(SDL_Cursor* cursor) const { SDL_FreeCursor(cursor); }
    };

    // The outline of local_brush's mask as the current cursor.
    void update_brush_cursor();

    // The buttons only borrow their icons and callbacks; they live here.
    SurfacePtr airbrush_icon;
    SurfacePtr paintbrush_icon;
    std::unique_ptr<ToolButtonCallback> airbrush_callback;
    std::unique_ptr<ToolButtonCallback> paintbrush_callback;
    // The cursor made last; SDL's default cursor is never put here.
    std::unique_ptr<SDL_Cursor, CursorDeleter> brush_cursor;
};
