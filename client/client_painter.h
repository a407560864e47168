// The drawing state of one session client as this client sees it through the
// relayed lines: that client's brush and the stroke it is sending. One painter
// per sender id lives in `client_painters`, which owns them; painters are made
// on the first line of their id and all removed at every "clear". Each
// painter's mask counts in painter_mask_budget, which may drop it until the
// painter next ends a stroke.
#pragma once

#include "client/mask_budget.h"
#include "engine/brush.h"
#include "engine/color.h"
#include "engine/stroke.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Points kept for one stroke: far beyond any stroke a person draws (an hour of
// motion events), while one endless stroke from a peer stays at 16 MB.
constexpr std::size_t kMaxStrokePoints = 1000000;

// Points kept in all open strokes together. An open stroke lives until its
// painter's next stroke or the next "clear", and every new connection is a new
// painter, so endless strokes left open by short-lived connections would add
// up to all the history a server holds. Four endless strokes' worth (64 MB);
// a point beyond it is dropped as one beyond kMaxStrokePoints is, alike in
// every client, since all count from the same lines since the last "clear".
constexpr std::size_t kMaxOpenStrokePoints = 4 * kMaxStrokePoints;

// Painters kept at once. Every connection is a new id, and so a new painter
// kept until the next "clear"; past this many, the painter whose last line is
// the oldest goes (an open stroke undrawn, its brush forgotten), alike in every
// client, since all count from the same lines since the last "clear". The
// painters of a session speak again long before a thousand others have.
constexpr std::size_t kMaxPainters = 1024;

class ClientPainter {
public:
    // Idle, with a default brush.
    explicit ClientPainter(int id);
    ~ClientPainter();
    ClientPainter(const ClientPainter&) = delete;
    ClientPainter& operator=(const ClientPainter&) = delete;

    // Brush settings; values are stored as parsed, unchecked.
    void set_tool(int tool);
    void set_color(const Color& color);
    void set_opacity(uint8_t opacity);
    // Makes the brush an image brush; a file that cannot be loaded leaves it
    // as it was (the brush reports it).
    void set_brush(const std::string& file);
    // A generated brush again, with a new mask; hostile parameters leave the
    // brush without a mask, and its strokes are skipped until a valid one.
    void set_generic_brush(int shape, int spikes, float radius, float hardness, float aspect_ratio,
                           float angle);

    // Drops an open stroke and opens a new empty one.
    void stroke_begin();
    // Adds the point (x, y) at this client's clock to an open stroke; ignored
    // when no stroke is open, the stroke already holds kMaxStrokePoints or all
    // open strokes together hold kMaxOpenStrokePoints.
    void dab(int sender_time, int x, int y);
    // Draws the open stroke into the canvas and closes it.
    void stroke_end();

    int get_id() const { return id; }
    const Brush& get_brush() const { return *brush; }
    // Null while idle.
    const Stroke* get_stroke() const { return stroke.get(); }

private:
    friend ClientPainter& painter_for(int id);

    // The open stroke, no longer counted as open; null while idle.
    std::unique_ptr<Stroke> take_stroke();

    int id;
    // painter_for's count of lines when it last gave out this painter.
    std::uint64_t last_line = 0;
    std::unique_ptr<Stroke> stroke;
    std::unique_ptr<Brush> brush;
};

// The masks of every painter's brush, within kPainterMaskBudgetBytes.
extern MaskBudget painter_mask_budget;

// Sender id to painter; every int is a possible key (0: this client offline,
// and any id word that is not a number).
extern std::map<int, std::unique_ptr<ClientPainter>> client_painters;

// The painter of id, for a line of id: made idle when there is none yet,
// after removing the painter whose last line is the oldest when kMaxPainters
// are kept. A reference from an earlier call may be gone.
ClientPainter& painter_for(int id);

// Every painter goes, open strokes undrawn: after a "clear" each id starts as
// a new painter, as it does for a client that joins after the clear and
// replays only the lines that follow it. No painter reference may be held.
void reset_painters();
