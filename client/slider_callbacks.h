// The five brush sliders' callbacks: each turns its slider's integer value into
// one parameter of the generated brush and hands it to `controller`. Each
// slider owns its callback; the callbacks keep no state.
#pragma once

#include "widget/slider_widget.h"

// value / 1000 in single precision: radius 0.1 to 48.0.
class RadiusCallback : public SliderCallback {
public:
    void on_change(int value) override;
};

// value unscaled: 2 to 20 spikes.
class SpikeCallback : public SliderCallback {
public:
    void on_change(int value) override;
};

// value / 1000: hardness 0.0 to 1.0.
class HardnessCallback : public SliderCallback {
public:
    void on_change(int value) override;
};

// value / 1000: aspect ratio 1.0 to 20.0.
class AspectRatioCallback : public SliderCallback {
public:
    void on_change(int value) override;
};

// value / 1000: angle 0.0 to 180.0 degrees.
class AngleCallback : public SliderCallback {
public:
    void on_change(int value) override;
};
