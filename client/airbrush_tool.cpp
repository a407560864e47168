#include "client/airbrush_tool.h"

#include <SDL.h>

#include "client/globals.h"
#include "client/network_client.h"
#include "client/screen_buffer.h"
#include "engine/brush.h"
#include "engine/stroke_buffer.h"
#include "widget/widget_manager.h"

namespace {

Dab dab_at(const ToolEvent& e)
{
    Dab d;
    d.time = SDL_GetTicks();
    d.x = static_cast<float>(e.canvas_x);
    d.y = static_cast<float>(e.canvas_y);
    d.pressure = 1.0f;
    return d;
}

// The raw sample goes into the stroke; the coverage gets its own record.
void add_point(Stroke& stroke, const ToolEvent& e)
{
    stroke.add(dab_at(e));
    local_stroke_buffer->add(dab_at(e));
}

}  // namespace

AirbrushTool::AirbrushTool() {}

AirbrushTool::~AirbrushTool() {}

void AirbrushTool::on_press(const ToolEvent& e)
{
    widget_manager->grab(screen_buffer);
    // A stroke still open lost its release (e.g. outside the window): it is
    // dropped unsent, its stamps stay in the coverage until the next release.
    stroke.reset(new Stroke());
    add_point(*stroke, e);
}

void AirbrushTool::on_motion(const ToolEvent& e)
{
    if (!stroke)
        return;
    add_point(*stroke, e);
    Rect r = stroke->bbox();
    const int half = local_brush->size() / 2;
    r.left -= half;
    r.top -= half;
    r.right += half;
    r.bottom += half;
    screen_buffer->mark_dirty(r);
}

void AirbrushTool::on_release(const ToolEvent&)
{
    if (!stroke)
        return;
    widget_manager->release(screen_buffer);
    local_stroke_buffer->finish();
    // Offline this commits the stroke to the canvas before it returns.
    network_client->send_stroke(*stroke, *local_brush);
    stroke.reset();
}
