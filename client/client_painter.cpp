/*
 * Keeps one painter per sender id of the relayed drawing lines, each with its own brush and open
 * stroke, and draws each finished stroke into the canvas. painter_for makes painters as lines
 * arrive, and once kMaxPainters exist it evicts the one whose last line is oldest; every line
 * stamps its painter with a rising counter. The file-local open_stroke_points tallies the points
 * of all open strokes, and take_stroke is the one path that removes a stroke together with its
 * count. The constructor, set_brush, set_generic_brush and stroke_end report the brush to
 * painter_mask_budget after touching its mask, and the destructor has it forgotten.
 */
#include "client/client_painter.h"

#include "client/canvas.h"
#include "client/globals.h"
#include "engine/console.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <utility>

// Defined before the painters, so that it is made before them and outlives
// them when the process ends.
MaskBudget painter_mask_budget(kPainterMaskBudgetBytes, kMaxBrushBytes);

std::map<int, std::unique_ptr<ClientPainter>> client_painters;

namespace {

// The points of every painter's open stroke.
std::size_t open_stroke_points = 0;

}  // namespace

ClientPainter& painter_for(int id)
{
    // Counts every call, across resets too, so the painter with the smallest last_line is the one
    // given out least recently.
    static std::uint64_t lines = 0;
    auto found = client_painters.find(id);
    if (found == client_painters.end()) {
        // Evicting before the emplace keeps the map at kMaxPainters at most; the evicted painter's
        // destructor takes its open stroke's points off the count.
        if (client_painters.size() >= kMaxPainters) {
            auto oldest = std::min_element(client_painters.begin(), client_painters.end(),
                                           [](const auto& a, const auto& b) {
                                               return a.second->last_line < b.second->last_line;
                                           });
            client_painters.erase(oldest);
        }
        found = client_painters.emplace(id, std::make_unique<ClientPainter>(id)).first;
    }
    found->second->last_line = ++lines;
    return *found->second;
}

void reset_painters()
{
    client_painters.clear();
}

ClientPainter::ClientPainter(int id) : id(id), brush(std::make_unique<Brush>())
{
    painter_mask_budget.use(*brush);
}

ClientPainter::~ClientPainter()
{
    // Destroying the unique_ptr alone would leave this stroke's points in open_stroke_points.
    take_stroke();
    painter_mask_budget.forget(*brush);
}

std::unique_ptr<Stroke> ClientPainter::take_stroke()
{
    if (stroke)
        open_stroke_points -= stroke->size();
    return std::move(stroke);
}

void ClientPainter::set_tool(int tool)
{
    brush->tool = tool;
}

void ClientPainter::set_color(const Color& color)
{
    brush->color = color;
}

void ClientPainter::set_opacity(uint8_t opacity)
{
    brush->opacity = opacity;
}

void ClientPainter::set_brush(const std::string& file)
{
    brush->load(file);
    painter_mask_budget.use(*brush);
}

void ClientPainter::set_generic_brush(int shape, int spikes, float radius, float hardness,
                                      float aspect_ratio, float angle)
{
    BrushShape& s = brush->shape;
    s.kind = shape;
    s.spikes = spikes;
    s.radius = radius;
    s.hardness = hardness;
    s.aspect_ratio = aspect_ratio;
    s.angle = angle;
    brush->image_file.clear();
    brush->set_mask(s.generate());
    painter_mask_budget.use(*brush);
}

void ClientPainter::stroke_begin()
{
    take_stroke();
    stroke = std::make_unique<Stroke>();
}

void ClientPainter::dab(int sender_time, int x, int y)
{
    (void)sender_time;  // points take this client's clock
    // A point past either limit is dropped, but the stroke stays open and is still drawn on
    // stroke_end.
    if (!stroke || stroke->size() >= kMaxStrokePoints || open_stroke_points >= kMaxOpenStrokePoints)
        return;
    stroke->add(Dab{SDL_GetTicks(), static_cast<float>(x), static_cast<float>(y), 1.0f});
    ++open_stroke_points;
}

void ClientPainter::stroke_end()
{
    if (!stroke) {
        std::cout << "# got stroke_end before stroke_begin" << std::endl;
        return;
    }
    // Taken before the mask check, so the open-point count falls even when the stroke is skipped
    // below.
    std::unique_ptr<Stroke> finished = take_stroke();
    brush->restore_mask();
    painter_mask_budget.use(*brush);
    if (!brush->mask()) {
        print_error("Stroke skipped: the brush has no mask");
        return;
    }
    if (canvas)
        canvas->apply_stroke(*finished, *brush);
}
