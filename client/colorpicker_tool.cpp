/*
 * Picks the canvas colour under the pointer on press, during a drag and on release, and makes it
 * the local brush colour through the controller.
 */
#include "client/colorpicker_tool.h"

#include <cstdint>

#include "client/canvas.h"
#include "client/controller.h"
#include "client/globals.h"
#include "engine/color.h"

ColorpickerTool::ColorpickerTool() : picking(false) {}

void ColorpickerTool::pick(int x, int y)
{
    uint8_t rgb[3] = {0, 0, 0};
    // When get_pixel returns false, the brush colour stays as it was.
    if (canvas->get_pixel(x, y, rgb))
        controller->set_color(Color(rgb[0], rgb[1], rgb[2]));
}

void ColorpickerTool::on_press(const ToolEvent& e)
{
    pick(e.canvas_x, e.canvas_y);
    picking = true;
}

void ColorpickerTool::on_motion(const ToolEvent& e)
{
    // Stays set after a release outside the view: plain motion keeps picking.
    if (picking)
        pick(e.canvas_x, e.canvas_y);
}

void ColorpickerTool::on_release(const ToolEvent& e)
{
    pick(e.canvas_x, e.canvas_y);
    picking = false;
}
