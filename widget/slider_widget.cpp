#include "widget/slider_widget.h"

#include "widget/sdl_rect.h"
#include "widget/widget_manager.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kLeftButton = 1;
constexpr int kKnobHalfWidth = 4;

}  // namespace

SliderWidget::SliderWidget(int min, int max, const Rect& rect, SliderCallback* callback)
    : Widget(rect), min(min), max(max), value(min), callback(callback), dragging(false)
{}

SliderWidget::~SliderWidget() = default;

int SliderWidget::value_at(int x) const
{
    if (rect.width() <= 0)
        return min;  // a zero-width slider has only the one position
    // v = min + x * (max - min) / width, truncating; 64-bit so that a pointer
    // dragged far off a wide range cannot overflow, then clamped.
    const int64_t v = min + int64_t(x) * (int64_t(max) - min) / rect.width();
    return int(std::max<int64_t>(min, std::min<int64_t>(v, max)));
}

void SliderWidget::on_motion(const MotionEvent& e)
{
    set_dirty(true);
    if (!dragging)
        return;
    value = value_at(e.x);
    callback->on_change(value);
}

void SliderWidget::on_button(const ButtonEvent& e)
{
    if (e.button != kLeftButton)
        return;
    if (e.state == 1) {
        dragging = true;
        value = value_at(e.x);
        callback->on_change(value);
        set_dirty(true);
        widget_manager->grab(this);
    } else if (e.state == 0) {
        dragging = false;
        widget_manager->release(this);
    }
}

void SliderWidget::on_enter() {}
void SliderWidget::on_leave() {}

void SliderWidget::set_value(int new_value)
{
    if (new_value == value)
        return;
    value = new_value;
    set_dirty(true);
}

void SliderWidget::draw(SDL_Surface* surface)
{
    const int width = rect.width();
    const int height = rect.height();
    SDL_Rect field = to_sdl_rect(rect.left, rect.top, width, height);
    SDL_FillRect(surface, &field, SDL_MapRGB(surface->format, 200, 200, 200));

    // The fill has clipped field to the visible part; the groove follows that part.
    SDL_Rect groove = to_sdl_rect(field.x + 2, field.y + 10, field.w - 4, field.h - 20);
    SDL_FillRect(surface, &groove, SDL_MapRGB(surface->format, 100, 100, 100));

    // knob x = left + width * (value - min) / (max - min) - 4, truncating;
    // an empty range keeps the knob at the left end
    const int64_t range = int64_t(max) - min;
    const int64_t offset = range == 0 ? 0 : int64_t(width) * (int64_t(value) - min) / range;
    const int64_t knob_x = rect.left + offset - kKnobHalfWidth;
    SDL_Rect knob = to_sdl_rect(knob_x, rect.top + 2, 2 * kKnobHalfWidth, height - 4);
    SDL_FillRect(surface, &knob, SDL_MapRGB(surface->format, 0, 0, 0));
}
