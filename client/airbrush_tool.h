// Button 1 of the canvas view: collects the local user's stroke while the
// button is held, stamps it into the local coverage for the preview, and sends
// it whole at the release. Owns the open stroke.
#pragma once

#include <memory>

#include "client/tool.h"
#include "engine/stroke.h"

class AirbrushTool : public Tool {
public:
    AirbrushTool();
    ~AirbrushTool() override;

    void on_motion(const ToolEvent& e) override;
    void on_press(const ToolEvent& e) override;
    void on_release(const ToolEvent& e) override;

    // The stroke in progress; null between strokes.
    const Stroke* get_stroke() const { return stroke.get(); }

private:
    std::unique_ptr<Stroke> stroke;
};
