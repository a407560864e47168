/*
 * Only a click changes the local brush; a press or release alone does nothing.
 */
#include "client/tool_button_callback.h"

#include "client/globals.h"
#include "engine/brush.h"

ToolButtonCallback::ToolButtonCallback(int tool) : tool(tool) {}

void ToolButtonCallback::on_press(Button*) {}

void ToolButtonCallback::on_release(Button*) {}

void ToolButtonCallback::on_click(Button*)
{
    local_brush->tool = tool;
}
