/*
 * Each of the three handlers ignores its event and does nothing.
 */
#include "client/paintbrush_tool.h"

void PaintbrushTool::on_motion(const ToolEvent&) {}
void PaintbrushTool::on_press(const ToolEvent&) {}
void PaintbrushTool::on_release(const ToolEvent&) {}
