// A horizontal integer slider. A left press, and every motion while the button
// stays down, sets the value from the pointer's x and reports it to the callback,
// which the slider owns and deletes. Needs a width above 0 and max > min.
#pragma once

#include "widget/widget.h"

#include <memory>

class SliderCallback {
public:
    virtual ~SliderCallback() = default;
    virtual void on_change(int value) = 0;
};

class SliderWidget : public Widget {
public:
    // Starts at min; callback must not be null.
    SliderWidget(int min, int max, const Rect& rect, SliderCallback* callback);
    ~SliderWidget() override;

    void on_motion(const MotionEvent& e) override;
    void on_button(const ButtonEvent& e) override;
    void on_enter() override;
    void on_leave() override;
    void draw(SDL_Surface* surface) override;

    // For the owner: no clamping and no callback.
    void set_value(int value);
    int get_value() const { return value; }
    bool is_dragging() const { return dragging; }

    // The value at x pixels from the left edge, clamped to [min, max].
    int value_at(int x) const;

private:
    int min;
    int max;
    int value;
    std::unique_ptr<SliderCallback> callback;
    bool dragging;
};
