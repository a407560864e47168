// Connects a toolbar button to the local brush: a click (the release after a
// press) makes the button's tool number the tool of `local_brush`, which every
// later local stroke carries. Kept by whoever made the button, for its lifetime.
#pragma once

#include "widget/button.h"

class ToolButtonCallback : public ButtonCallback {
public:
    explicit ToolButtonCallback(int tool);

    void on_press(Button* button) override;
    void on_release(Button* button) override;
    void on_click(Button* button) override;

    const int tool;  // 0 airbrush, 1 paintbrush
};
