// The per-sender painters: their state table, what they draw into the canvas
// and how they bear hostile brushes and endless strokes.
#include "client/canvas.h"
#include "client/client_painter.h"
#include "client/globals.h"
#include "client/network_client.h"
#include "engine/surface.h"
#include "tests/client/canvas_fixture.h"
#include "tests/client/paint_reference.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kWidth = 120;
const int kHeight = 90;

class PainterTest : public CanvasFixture {
protected:
    PainterTest() : CanvasFixture(kWidth, kHeight) {}
    // 120 × 90 × 3 = 32400 bytes of 0xff. The tests take a cleared canvas to pack to this, so any
    // difference means something was drawn.
    std::string white() const { return std::string(kWidth * kHeight * 3, '\xff'); }
};

// A grey BMP file in the working folder, as a brush image.
bool write_grey_bmp(const char* file, int width, int height)
{
    const SurfacePtr image(SDL_CreateRGBSurface(0, width, height, 24, 0xff, 0xff00, 0xff0000, 0));
    if (!image)
        return false;
    SDL_FillRect(image.get(), nullptr, SDL_MapRGB(image->format, 90, 90, 90));
    return SDL_SaveBMP(image.get(), file) == 0;
}

using Op = std::function<void(ClientPainter&)>;

// One row of the state table: the painter is put in the starting state and the op runs once. Then
// its stroke, the canvas and what the op printed are checked.
struct StateCase {
    const char* name;
    int points_before;  // -1: idle, else collecting with this many points
    Op op;
    int points_after;  // -1: idle
    bool canvas_changes;
    std::string output;
};

TEST_F(PainterTest, StateTable)
{
    const Op begin = [](ClientPainter& p) { p.stroke_begin(); };
    const Op dab = [](ClientPainter& p) { p.dab(0, 60, 40); };
    const Op end = [](ClientPainter& p) { p.stroke_end(); };
    const Op setting = [](ClientPainter& p) {
        p.set_tool(0);
        p.set_color(Color(1, 2, 3));
        p.set_opacity(9);
        p.set_generic_brush(1, 2, 4, 0.5f, 1, 0);
    };
    const StateCase cases[] = {
        {"idle stroke_begin", -1, begin, 0, false, ""},
        {"idle dab", -1, dab, -1, false, ""},
        {"idle stroke_end", -1, end, -1, false, "# got stroke_end before stroke_begin\n"},
        {"collecting stroke_begin", 2, begin, 0, false, ""},
        {"collecting dab", 2, dab, 3, false, ""},
        {"collecting stroke_end", 2, end, -1, true, ""},
        {"idle settings", -1, setting, -1, false, ""},
        {"collecting settings", 2, setting, 2, false, ""},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->clear();
        // Each case gets a fresh painter and a cleared canvas, so nothing carries over between
        // rows.
        ClientPainter painter(4);
        if (c.points_before >= 0) {
            painter.stroke_begin();
            for (int i = 0; i < c.points_before; ++i)
                painter.dab(0, 30 + i, 30);
        }
        testing::internal::CaptureStdout();
        c.op(painter);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        if (c.points_after < 0) {
            EXPECT_EQ(painter.get_stroke(), nullptr);
        } else {
            ASSERT_NE(painter.get_stroke(), nullptr);
            EXPECT_EQ(painter.get_stroke()->size(), static_cast<size_t>(c.points_after));
        }
        EXPECT_EQ(packed_rgb(canvas->surface.get()) != white(), c.canvas_changes);
    }
}

TEST_F(PainterTest, NewPainterHasTheDefaultBrush)
{
    ClientPainter& p = painter_for(-12);
    EXPECT_EQ(p.get_id(), -12);
    // A second call with the same id returns the same painter, not a new one, and a negative id is
    // accepted as a key.
    EXPECT_EQ(&painter_for(-12), &p);
    const Brush& b = p.get_brush();
    EXPECT_EQ(b.tool, 1);
    EXPECT_EQ(b.opacity, 128);
    EXPECT_EQ(b.color, Color(0, 0, 0));
    EXPECT_EQ(b.shape.kind, 0);
    EXPECT_EQ(b.shape.radius, 10.0f);
    EXPECT_EQ(b.size(), 21);
    EXPECT_EQ(p.get_stroke(), nullptr);
}

TEST_F(PainterTest, StrokesAreDrawnAsTheEngineDrawsThem)
{
    ClientPainter& p = painter_for(1);
    ReferencePicture expected(kWidth, kHeight);

    // Paintbrush with the default brush.
    p.stroke_begin();
    p.dab(0, 10, 10);
    p.dab(0, 70, 50);
    p.stroke_end();
    // The reference is painted with the brush as it stands after stroke_end. The same
    // ReferencePicture collects both strokes, so each check covers every stroke drawn so far.
    expected.paint(make_stroke({{10, 10}, {70, 50}}), p.get_brush());
    EXPECT_EQ(packed_rgb(canvas->surface.get()), expected.rgb());

    // Airbrush, a generated square, a colour changed in the middle of the
    // stroke: the whole stroke takes it.
    p.set_generic_brush(1, 2, 5, 0.9f, 1, 20);
    p.set_tool(0);
    p.set_opacity(255);
    p.stroke_begin();
    p.dab(0, 100, 20);
    p.set_color(Color(0, 200, 100));
    p.dab(0, 110, 80);
    p.dab(0, -5, 85);
    p.stroke_end();
    expected.paint(make_stroke({{100, 20}, {110, 80}, {-5, 85}}), p.get_brush());
    EXPECT_EQ(packed_rgb(canvas->surface.get()), expected.rgb());
}

TEST_F(PainterTest, OnlyTheLastOfTwoBegunStrokesIsDrawn)
{
    ClientPainter& p = painter_for(2);
    p.stroke_begin();
    p.dab(0, 10, 10);
    p.dab(0, 20, 20);
    // The second stroke_begin drops the two points already collected without drawing them, so only
    // (80, 60) reaches the canvas.
    p.stroke_begin();
    p.dab(0, 80, 60);
    p.stroke_end();
    ReferencePicture expected(kWidth, kHeight);
    expected.paint(make_stroke({{80, 60}}), p.get_brush());
    EXPECT_EQ(packed_rgb(canvas->surface.get()), expected.rgb());
}

TEST_F(PainterTest, EmptyStrokeChangesNoPixel)
{
    ClientPainter& p = painter_for(2);
    p.stroke_begin();
    p.stroke_end();
    EXPECT_EQ(packed_rgb(canvas->surface.get()), white());
    EXPECT_EQ(p.get_stroke(), nullptr);
}

TEST_F(PainterTest, BrushWithoutMaskSkipsItsStrokesUntilAValidOne)
{
    ClientPainter& p = painter_for(3);
    // Shape kind 3 gives a brush whose mask is null, as the next line checks before any stroke.
    p.set_generic_brush(3, 2, 10, 0.5f, 1, 0);
    EXPECT_EQ(p.get_brush().mask(), nullptr);
    // Two rounds show that a skipped stroke leaves the painter idle and ready for another. Each
    // skip prints its own error line and leaves the canvas white.
    for (int i = 0; i < 2; ++i) {
        p.stroke_begin();
        p.dab(0, 50, 50);
        testing::internal::CaptureStdout();
        p.stroke_end();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "# ERROR: Stroke skipped: the brush has no mask\n");
        EXPECT_EQ(p.get_stroke(), nullptr);
        EXPECT_EQ(packed_rgb(canvas->surface.get()), white());
    }
    p.set_generic_brush(0, 2, 10, 0.5f, 1, 0);
    p.stroke_begin();
    p.dab(0, 50, 50);
    testing::internal::CaptureStdout();
    p.stroke_end();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(packed_rgb(canvas->surface.get()), white());
}

TEST_F(PainterTest, GenericBrushAfterAnImageBrushIsGeneratedAgain)
{
    test_support::TempDir dir;
    test_support::WorkingFolder in_dir(dir.path());
    ASSERT_TRUE(write_grey_bmp("dot.bmp", 9, 7));
    ClientPainter& p = painter_for(3);
    p.set_brush("dot.bmp");
    const Brush& b = p.get_brush();
    ASSERT_EQ(b.filename(), "dot.bmp");
    p.set_generic_brush(2, 2, 3, 1, 1, 0);
    // Switching to a generic brush clears the image's file name and makes a new mask. Its width of
    // 7 differs from the image's 9, so the image mask was not kept.
    EXPECT_EQ(b.filename(), "");
    ASSERT_NE(b.mask(), nullptr);
    EXPECT_EQ(b.mask()->width, 7);
}

TEST_F(PainterTest, AStrokeKeepsAtMostTheLimitOfPoints)
{
    ClientPainter& p = painter_for(7);
    p.stroke_begin();
    // x runs through 0..99, so every point lies on the 120-wide canvas; the five dabs past the
    // limit are not kept.
    for (size_t i = 0; i < kMaxStrokePoints + 5; ++i)
        p.dab(0, static_cast<int>(i % 100), 3);
    EXPECT_EQ(p.get_stroke()->size(), kMaxStrokePoints);
    p.stroke_begin();
    p.dab(0, 1, 1);
    EXPECT_EQ(p.get_stroke()->size(), 1u);
}

// Every connection is a new painter: past the limit, the one whose last line
// is the oldest goes, and comes back as a new painter.
TEST_F(PainterTest, PastTheLimitThePainterWhoseLastLineIsOldestGoes)
{
    // Each set_tool call is that painter's latest line, so painters 1..limit fill the table with
    // painter 1 holding the oldest line.
    const int limit = static_cast<int>(kMaxPainters);
    for (int id = 1; id <= limit; ++id)
        painter_for(id).set_tool(0);
    // Painters 1 and 2 get newer lines. This leaves painter 3 with the oldest line when painter
    // limit + 1 needs a slot.
    painter_for(1).set_opacity(7);
    painter_for(2).stroke_begin();
    painter_for(2).dab(0, 5, 5);
    painter_for(limit + 1);
    EXPECT_EQ(client_painters.size(), kMaxPainters);
    EXPECT_EQ(client_painters.count(3), 0u) << "the oldest last line";
    EXPECT_EQ(client_painters.count(2), 1u);
    EXPECT_EQ(painter_for(1).get_brush().opacity, 7);
    EXPECT_EQ(painter_for(2).get_stroke()->size(), 1u);

    // Asking for the evicted id makes a new painter with the default brush and no stroke. That
    // painter in turn evicts painter 4, which now has the oldest line.
    ClientPainter& back = painter_for(3);
    EXPECT_EQ(back.get_brush().tool, 1) << "a new painter's brush";
    EXPECT_EQ(back.get_stroke(), nullptr);
    EXPECT_EQ(client_painters.count(4), 0u);
    EXPECT_EQ(client_painters.size(), kMaxPainters);
}

// Painters that each leave an endless stroke open, as short-lived connections
// can: together they keep at most the bound, and every way a stroke stops
// being open (a new stroke, its end, a "clear") gives its points back.
TEST_F(PainterTest, OpenStrokesTogetherKeepAtMostTheirBound)
{
    // The number of full strokes that fit in the shared bound on open points; this many painters
    // use the bound up.
    const int painters = static_cast<int>(kMaxOpenStrokePoints / kMaxStrokePoints);
    auto fill = [](ClientPainter& p) {
        p.stroke_begin();
        for (size_t i = 0; i < kMaxStrokePoints; ++i)
            p.dab(0, static_cast<int>(i % 100), 3);
        // fill returns the size of the stroke it just began. Zero means the stroke exists but
        // every dab was refused.
        return p.get_stroke()->size();
    };
    for (int id = 1; id <= painters; ++id)
        ASSERT_EQ(fill(painter_for(id)), kMaxStrokePoints) << id;
    ClientPainter& late = painter_for(painters + 1);
    EXPECT_EQ(fill(late), 0u) << "beyond the bound";

    // A bare stroke_begin on painter 1 drops its full stroke, which frees exactly enough room for
    // the late painter's full stroke.
    painter_for(1).stroke_begin();
    EXPECT_EQ(fill(late), kMaxStrokePoints) << "a new stroke gives the old one's points back";
    // Kind 3 again gives no mask, so stroke_end frees the points through the skip path without
    // drawing.
    late.set_generic_brush(3, 0, 1, 1, 1, 0);  // no mask: the end draws nothing
    testing::internal::CaptureStdout();
    late.stroke_end();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "# ERROR: Stroke skipped: the brush has no mask\n");
    EXPECT_EQ(fill(painter_for(1)), kMaxStrokePoints) << "an ended stroke gives its points back";

    // reset_painters gives back every held point. Afterwards the same number of painters fills the
    // bound again, and one more gets none.
    reset_painters();
    for (int id = 1; id <= painters + 1; ++id)
        EXPECT_EQ(fill(painter_for(id)), id <= painters ? kMaxStrokePoints : 0u) << id;
    reset_painters();
}

// A session whose painters take turns with brushes of different masks, one
// of them an image, under a budget that holds two of the masks: each turn
// drops the mask of the painter who drew longest ago and makes the mask of
// the one drawing now again. The picture must be the one drawn with every
// mask kept.
TEST_F(PainterTest, MasksForcedOutAndBackInDrawTheSamePixels)
{
    test_support::TempDir dir;
    test_support::WorkingFolder in_dir(dir.path());
    ASSERT_TRUE(write_grey_bmp("dot.bmp", 9, 7));

    // Each line goes through process_line as a received line would: four clients with different
    // brushes, three of them also with another colour, tool or opacity.
    const std::vector<std::string> brushes = {
        "client 1 set_generic_brush 0 12 2 0.5 1 0 ",    // 25 x 25
        "client 2 set_generic_brush 1 9 2 0.9 1.5 30 ",  // a turned square
        "client 3 set_generic_brush 2 11 5 0.2 2 10 ",   // five spikes
        "client 4 set_brush dot.bmp",                    // 9 x 7
        "client 1 set_color 200 0 0",
        "client 2 set_tool 0",
        "client 3 set_opacity 250",
    };
    std::vector<std::string> strokes;
    for (int turn = 0; turn < 12; ++turn) {
        // The twelve turns cycle through ids 1 to 4, and each draws one vertical stroke at x = 8 +
        // 9 × turn. Turn 11 is client 4 at x = 107, inside the 120-wide canvas.
        const std::string id = std::to_string(1 + turn % 4);
        const std::string x = std::to_string(8 + turn * 9);
        strokes.push_back("client " + id + " stroke_begin");
        strokes.push_back("client " + id + " dab 0 " + x + " 10");
        strokes.push_back("client " + id + " dab 0 " + x + " 80");
        strokes.push_back("client " + id + " stroke_end");
    }
    NetworkClient reader;
    int dropped_before_drawing = 0;
    // Replays the whole session from a cleared canvas and an empty painter table, so both runs
    // start alike. Stdout must stay empty, so no stroke may print a skip error.
    auto draw = [&] {
        canvas->clear();
        client_painters.clear();
        testing::internal::CaptureStdout();
        for (const std::string& line : brushes)
            reader.process_line(line);
        for (const std::string& line : strokes) {
            const ClientPainter& p = painter_for(std::atoi(line.c_str() + 7));
            // Counted before the line is processed: a stroke_end whose painter has its mask
            // dropped at that moment must make the mask again before drawing.
            dropped_before_drawing +=
                line.find("stroke_end") != std::string::npos && p.get_brush().mask_dropped();
            reader.process_line(line);
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "");
        return packed_rgb(canvas->surface.get());
    };
    const std::string kept = draw();
    // With the default budget no mask is ever dropped, so the first picture is the one drawn with
    // every mask kept.
    EXPECT_EQ(dropped_before_drawing, 0);
    // 2 × 27 × 27 = 1458, the limit this test treats as room for two masks. Four painters taking
    // turns cannot all keep their masks within it.
    const std::size_t two_masks = 2 * 27 * 27;
    painter_mask_budget.set_limits(two_masks, 0);
    const std::string remade = draw();
    EXPECT_LE(painter_mask_budget.held(), two_masks);
    // There are twelve stroke_ends, and at least eight must find their mask dropped; otherwise the
    // budget never forced anything out.
    EXPECT_GE(dropped_before_drawing, 8) << "the masks did not go out and come back";
    painter_mask_budget.set_limits(kPainterMaskBudgetBytes, kMaxBrushBytes);
    client_painters.clear();

    EXPECT_NE(kept, white());
    // EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing two 32400-byte pictures. The
    // check above rules out both being merely white.
    EXPECT_TRUE(kept == remade) << "the pixels changed";
}

}  // namespace
