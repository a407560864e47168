/*
 * Builds the control panel's widgets on the global widget_manager and routes their input into the
 * local brush. The constructor takes each widget's rectangle from the layout for the current
 * screen size. It then sets the first brush shape and colour through the same methods the widgets
 * call later. Colour moves from set_hue and set_saturation_value into set_color, which updates the
 * brush and the swatch. Every shape setter funnels into brush_changed, which makes a new mask,
 * refreshes the preview, writes the five sliders back in thousandths and rebuilds the cursor.
 */
#include "client/controller.h"

#include "client/alpha_picker.h"
#include "client/brush_cursor.h"
#include "client/brush_widget.h"
#include "client/canvas.h"
#include "client/color_display.h"
#include "client/globals.h"
#include "client/hue_picker.h"
#include "client/png_name.h"
#include "client/saturation_value_picker.h"
#include "client/slider_callbacks.h"
#include "client/tool_button_callback.h"
#include "client/window_layout.h"
#include "tintwell_version.h"
#include "widget/button.h"
#include "widget/slider_widget.h"
#include "widget/text_view.h"

#include <SDL_image.h>

namespace {

const char* const kAirbrushIcon = "data/icons/stock-tool-airbrush-22.png";
const char* const kPaintbrushIcon = "data/icons/stock-tool-paintbrush-22.png";
const char* const kVersionText = "Tintwell Version " TINTWELL_VERSION "\n";

constexpr int kAirbrushTool = 0;
constexpr int kPaintbrushTool = 1;

// The sliders hold thousandths of the brush's float parameters.
constexpr int kRadiusMin = 100;
constexpr int kRadiusMax = 48000;
constexpr int kSpikesMin = 2;
constexpr int kSpikesMax = 20;
constexpr int kHardnessMin = 0;
constexpr int kHardnessMax = 1000;
constexpr int kAspectRatioMin = 1000;
constexpr int kAspectRatioMax = 20000;
constexpr int kAngleMin = 0;
constexpr int kAngleMax = 180000;

// The product in single precision, truncated toward zero: 16.14f gives 16139.
int thousandfold(float value)
{
    return static_cast<int>(value * 1000.0f);
}

}  // namespace

Controller::Controller()
    : saturation_value_picker(nullptr), hue_picker(nullptr), alpha_picker(nullptr),
      color_display(nullptr), brush_widget(nullptr), text_view(nullptr), radius_slider(nullptr),
      spikes_slider(nullptr), hardness_slider(nullptr), aspect_ratio_slider(nullptr),
      angle_slider(nullptr), hue(0), tint(0), shade(0), airbrush_icon(nullptr),
      paintbrush_icon(nullptr)
{
    const WindowLayout layout = window_layout(screen->w, screen->h);

    // A missing icon leaves its button without one.
    airbrush_icon.reset(IMG_Load(kAirbrushIcon));
    airbrush_callback.reset(new ToolButtonCallback(kAirbrushTool));
    widget_manager->add(
        new Button(airbrush_icon.get(), layout.airbrush_button, airbrush_callback.get()));
    paintbrush_icon.reset(IMG_Load(kPaintbrushIcon));
    paintbrush_callback.reset(new ToolButtonCallback(kPaintbrushTool));
    widget_manager->add(
        new Button(paintbrush_icon.get(), layout.paintbrush_button, paintbrush_callback.get()));

    text_view = new TextView(layout.text_view);
    widget_manager->add(text_view);

    // The strip's constructor makes the brush yellow.
    alpha_picker = new AlphaPicker(layout.alpha_picker);
    saturation_value_picker = new SaturationValuePicker(layout.saturation_value_picker);
    hue_picker = new HuePicker(layout.hue_picker);
    color_display = new ColorDisplay(layout.color_display);
    widget_manager->add(saturation_value_picker);
    widget_manager->add(hue_picker);
    widget_manager->add(alpha_picker);
    widget_manager->add(color_display);

    // Ranges in thousandths, except spikes: radius 0.1 to 48, hardness 0 to 1, aspect ratio 1 to
    // 20, angle 0 to 180.
    radius_slider =
        new SliderWidget(kRadiusMin, kRadiusMax, layout.radius_slider, new RadiusCallback());
    spikes_slider =
        new SliderWidget(kSpikesMin, kSpikesMax, layout.spikes_slider, new SpikeCallback());
    hardness_slider = new SliderWidget(kHardnessMin, kHardnessMax, layout.hardness_slider,
                                       new HardnessCallback());
    aspect_ratio_slider = new SliderWidget(kAspectRatioMin, kAspectRatioMax,
                                           layout.aspect_ratio_slider, new AspectRatioCallback());
    angle_slider = new SliderWidget(kAngleMin, kAngleMax, layout.angle_slider, new AngleCallback());
    widget_manager->add(radius_slider);
    widget_manager->add(spikes_slider);
    widget_manager->add(hardness_slider);
    widget_manager->add(aspect_ratio_slider);
    widget_manager->add(angle_slider);

    brush_widget = new BrushWidget(layout.brush_widget);
    widget_manager->add(brush_widget);

    text_view->print(kVersionText);
    // Comes after every slider and the preview exist, since brush_changed writes into all of them;
    // this fills them from the brush's starting shape.
    brush_changed(local_brush->shape);
    // Needs color_display, so it runs only after the swatch is made.
    set_color(Color(0, 0, 0));
    // Red 1, not 255: a grey ramp until the first hue is picked.
    saturation_value_picker->set_hue_color(Color(1, 0, 0));
}

Controller::~Controller() = default;

void Controller::set_color(const Color& c)
{
    local_brush->color = c;
    color_display->set_color(c);
}

void Controller::set_hue(uint8_t h)
{
    hue = h;
    set_color(hue_to_rgb(h));
    // The square and the strip take the pure hue, before any tint or shade.
    saturation_value_picker->set_hue_color(local_brush->color);
    alpha_picker->set_color(local_brush->color);
}

void Controller::set_saturation_value(uint8_t new_shade, uint8_t new_tint)
{
    shade = new_shade;
    tint = new_tint;
    // Mixing from the stored pure hue rather than the brush colour means repeated moves in the
    // square do not compound: each call mixes the same base.
    Color c = hue_to_rgb(hue);
    c.tint_and_shade(shade, tint);
    // The strip gets the mixed colour, while the square keeps showing the pure hue.
    alpha_picker->set_color(c);
    set_color(c);
}

void Controller::brush_changed(const BrushShape& shape)
{
    local_brush->set_mask(shape.generate());
    // When set_mask leaves no mask_buffer, the preview keeps the mask it showed before.
    if (local_brush->mask_buffer)
        brush_widget->set_mask(*local_brush->mask_buffer);
    // Writing the sliders back keeps them in step when the shape changed other than through a
    // slider, as in the constructor.
    radius_slider->set_value(thousandfold(shape.radius));
    spikes_slider->set_value(shape.spikes);
    hardness_slider->set_value(thousandfold(shape.hardness));
    aspect_ratio_slider->set_value(thousandfold(shape.aspect_ratio));
    angle_slider->set_value(thousandfold(shape.angle));
    update_brush_cursor();
}

void Controller::update_brush_cursor()
{
    // Below kMinCursorBrushRadius, or with no mask, the cursor shown before stays current.
    if (local_brush->shape.radius < kMinCursorBrushRadius || !local_brush->mask_buffer)
        return;
    BrushCursorBitmaps b = brush_cursor_bitmaps(*local_brush->mask_buffer);
    SDL_Cursor* made =
        SDL_CreateCursor(b.data.data(), b.mask.data(), b.width, b.height, b.hot_x, b.hot_y);
    if (!made)
        return;  // the cursor made before stays current and kept
    SDL_SetCursor(made);
    // The old cursor is no longer current, so freeing it cannot touch SDL's default.
    brush_cursor.reset(made);
}

void Controller::set_radius(float r)
{
    // Each setter edits local_brush->shape in place and passes that same shape, as brush_changed
    // requires.
    local_brush->shape.radius = r;
    brush_changed(local_brush->shape);
}

void Controller::set_spikes(int n)
{
    local_brush->shape.spikes = n;
    brush_changed(local_brush->shape);
}

void Controller::set_hardness(float h)
{
    local_brush->shape.hardness = h;
    brush_changed(local_brush->shape);
}

void Controller::set_aspect_ratio(float a)
{
    local_brush->shape.aspect_ratio = a;
    brush_changed(local_brush->shape);
}

void Controller::set_angle(float degrees)
{
    local_brush->shape.angle = degrees;
    brush_changed(local_brush->shape);
}

void Controller::set_shape(int s)
{
    // No mask can be made for another number, and the panel needs one.
    if (s < 0 || s > 2)
        return;
    // Only the values 0, 1 and 2 reach this line.
    local_brush->shape.kind = s;
    brush_changed(local_brush->shape);
}

void Controller::print(const std::string& text)
{
    text_view->print(text + "\n");
}

void Controller::save_png()
{
    // An empty name means nothing was written; no failure is printed here.
    const std::string file = save_png_under_free_name(*canvas);
    if (!file.empty())
        print("Wrote PNG: " + file);
}
