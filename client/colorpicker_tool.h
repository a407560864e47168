// Button 3 of the canvas view: takes the canvas colour under the pointer as
// the local user's brush colour. Outside the canvas nothing changes.
#pragma once

#include "client/tool.h"

class ColorpickerTool : public Tool {
public:
    ColorpickerTool();

    void on_motion(const ToolEvent& e) override;
    void on_press(const ToolEvent& e) override;
    void on_release(const ToolEvent& e) override;

    bool is_picking() const { return picking; }

private:
    void pick(int x, int y);

    bool picking;
};
