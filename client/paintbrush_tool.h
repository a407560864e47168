// A tool that does nothing; the view never creates one. Spacing of paintbrush
// strokes is the stroke buffer's business, chosen by the brush's tool number.
#pragma once

#include "client/tool.h"

class PaintbrushTool : public Tool {
public:
    void on_motion(const ToolEvent& e) override;
    void on_press(const ToolEvent& e) override;
    void on_release(const ToolEvent& e) override;
};
