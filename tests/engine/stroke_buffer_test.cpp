#include "engine/stroke_buffer.h"

#include "engine/display.h"
#include "engine/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

Dab dab(float x, float y)
{
    return Dab{0, x, y, 1.0f};
}

// Sum of coverage values, and the number of values that are not 0.
struct Ink {
    long sum;
    long count;
};

Ink ink(const GrayscaleBuffer& b)
{
    Ink out{0, 0};
    for (int i = 0; i < b.width * b.height; ++i) {
        out.sum += b.data[i];
        out.count += b.data[i] != 0;
    }
    return out;
}

std::vector<int> row_of(const GrayscaleBuffer& b, int y, int from, int to)
{
    std::vector<int> out;
    for (int x = from; x < to; ++x)
        out.push_back(b.at(x, y));
    return out;
}

// A brush whose mask is w x 1 of full strength, so stamps show their columns.
void flat_mask(Brush& brush, int w)
{
    brush.set_mask(std::make_unique<GrayscaleBuffer>(w, 1, 255));
}

// A mask whose stamps raise less than its rectangle: values under 4 add 0, so
// its first row, its first column and its inner corners add nothing; it has a
// hole of 0 in the middle and values of 4 at the ends of two rows.
std::unique_ptr<GrayscaleBuffer> ragged_mask()
{
    std::unique_ptr<GrayscaleBuffer> m = std::make_unique<GrayscaleBuffer>(9, 7, 3);
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 9; ++x)
            m->at(x, y) = static_cast<uint8_t>(37 * (x + y) % 200 + 4);
    m->at(1, 1) = m->at(8, 1) = m->at(1, 6) = m->at(8, 6) = 2;
    m->at(4, 3) = m->at(5, 3) = 0;
    m->at(1, 4) = m->at(8, 3) = 4;  // the least that adds something, at the ends of rows
    return m;
}

TEST(StrokeBufferTest, StampColumnsTruncateTowardZero)
{
    struct Case {
        float x;
        int first;  // first stamped column
    };
    const Case cases[] = {{100.9f, 90}, {5.5f, -4}, {10.0f, 0}, {-0.5f, -10}};
    for (const Case& c : cases) {
        Brush brush;
        brush.tool = 0;
        flat_mask(brush, 21);
        StrokeBuffer buffer(200, 3);
        buffer.set_brush(&brush);
        buffer.add(dab(c.x, 1.0f));
        const GrayscaleBuffer& cov = buffer.coverage_buffer();
        const int first = std::max(c.first, 0);
        const int last = c.first + 21;  // exclusive
        if (first > 0) {
            EXPECT_EQ(cov.at(first - 1, 1), 0) << c.x;
        }
        EXPECT_EQ(cov.at(first, 1), 63) << c.x;
        EXPECT_EQ(cov.at(last - 1, 1), 63) << c.x;
        EXPECT_EQ(cov.at(last, 1), 0) << c.x;
        EXPECT_EQ(ink(cov).count, last - first) << c.x;
    }
}

// A stamp blends only the columns its mask can raise; what it leaves must be
// what blending the whole mask gives, also where the edges cut it.
TEST(StrokeBufferTest, StampsEqualBlendingTheWholeMask)
{
    Brush brush;
    brush.tool = 0;
    brush.set_mask(ragged_mask());
    StrokeBuffer buffer(17, 12);
    buffer.set_brush(&brush);
    GrayscaleBuffer want(17, 12, 0);
    const Dab points[] = {dab(4.5f, 3),   dab(-2, 2.5f), dab(13.7f, 9), dab(16, -1),
                          dab(-3.9f, 12), dab(8, 8),     dab(8, 8),     dab(20.5f, 14.9f)};
    for (const Dab& d : points) {
        buffer.add(d);
        want.blend(*brush.mask(), static_cast<int>(d.x - 4.0f), static_cast<int>(d.y - 3.0f),
                   GrayscaleBuffer::ADD_QUARTER);
    }
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(row_of(buffer.coverage_buffer(), y, 0, 17), row_of(want, y, 0, 17))
            << "row " << y;
}

TEST(StrokeBufferTest, AirbrushStampsEveryPoint)
{
    Brush brush;
    brush.tool = 0;
    flat_mask(brush, 1);
    StrokeBuffer buffer(10, 1);
    buffer.set_brush(&brush);
    for (int i = 0; i < 5; ++i)
        buffer.add(dab(3.2f, 0.0f));
    buffer.add(dab(7.0f, 0.0f));
    EXPECT_EQ(row_of(buffer.coverage_buffer(), 0, 0, 10),
              (std::vector<int>{0, 0, 0, 255, 0, 0, 0, 63, 0, 0}));
    EXPECT_EQ(buffer.current_stroke().size(), 6u);
}

TEST(StrokeBufferTest, PaintbrushStampsSpacedPoints)
{
    Brush brush;  // 21 wide: spacing 1.75
    ASSERT_EQ(brush.spacing(), 1.75f);
    Brush one;
    one.tool = 1;
    flat_mask(one, 1);
    one.spacing_factor = 21.0f;  // the step of the default brush, with a one-pixel stamp

    StrokeBuffer buffer(20, 1);
    buffer.set_brush(&one);
    buffer.add(dab(0, 0));  // the first point is stamped
    EXPECT_EQ(row_of(buffer.coverage_buffer(), 0, 0, 8),
              (std::vector<int>{63, 0, 0, 0, 0, 0, 0, 0}));
    buffer.add(dab(1, 0));  // shorter than the step: nothing
    EXPECT_EQ(ink(buffer.coverage_buffer()).count, 1);
    buffer.add(dab(7, 0));  // spaced points at 1.75, 3.5, 5.25
    EXPECT_EQ(row_of(buffer.coverage_buffer(), 0, 0, 8),
              (std::vector<int>{63, 63, 0, 63, 0, 63, 0, 0}));
    EXPECT_EQ(buffer.current_stroke().size(), 3u);
}

TEST(StrokeBufferTest, OtherToolsAndMissingMasksStampNothing)
{
    Brush other;
    other.tool = 2;
    Brush maskless;
    maskless.shape.kind = 3;
    maskless.set_mask(maskless.shape.generate());
    ASSERT_EQ(maskless.mask(), nullptr);

    struct Case {
        Brush* brush;
        int tool;
    };
    const Case cases[] = {
        {&other, 2}, {&other, -1}, {&other, 1000}, {&maskless, 0}, {&maskless, 1}};
    for (const Case& c : cases) {
        c.brush->tool = c.tool;
        StrokeBuffer buffer(50, 50);
        buffer.set_brush(c.brush);
        buffer.add(dab(10, 10));
        buffer.add(dab(30, 30));
        EXPECT_EQ(buffer.current_stroke().size(), 2u);
        buffer.render(buffer.current_stroke(), *c.brush);
        EXPECT_EQ(ink(buffer.coverage_buffer()).count, 0) << c.tool;
    }
    StrokeBuffer no_brush(5, 5);
    no_brush.add(dab(1, 1));
    EXPECT_EQ(no_brush.current_stroke().size(), 1u);
}

TEST(StrokeBufferTest, LivePaintbrushMatchesTheRenderedStroke)
{
    Brush brush;
    brush.shape.radius = 4.5f;
    brush.shape.spikes = 5;
    brush.set_mask(brush.shape.generate());
    StrokeBuffer live(300, 200);
    live.set_brush(&brush);
    Stroke stroke;
    const Dab points[] = {dab(10, 10),       dab(10, 10),   dab(57.3f, 41.9f),
                          dab(57.3f, 41.9f), dab(180, 20),  dab(-40, 150),
                          dab(2e9f, 5),      dab(120, 120), dab(121, 121)};
    for (const Dab& d : points) {
        live.add(d);
        stroke.add(d);
    }
    StrokeBuffer rendered(300, 200);
    rendered.render(stroke, brush);
    const GrayscaleBuffer& a = live.coverage_buffer();
    const GrayscaleBuffer& b = rendered.coverage_buffer();
    EXPECT_GT(ink(a).count, 1000);
    EXPECT_EQ(std::vector<int>(a.data.get(), a.data.get() + 300 * 200),
              std::vector<int>(b.data.get(), b.data.get() + 300 * 200));
}

TEST(StrokeBufferTest, HostileCoordinatesAreClampedAndHarmless)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Brush brush;
    for (int tool : {0, 1}) {
        brush.tool = tool;
        StrokeBuffer buffer(64, 64);
        buffer.set_brush(&brush);
        for (const Dab& d : {dab(nan, 3), dab(3e38f, -3e38f), dab(-inf, inf), dab(2147483520.0f, 0),
                             dab(-1e9f, -1e9f), dab(1e9f, 1e9f)})
            buffer.add(d);
        buffer.render(buffer.current_stroke(), brush);
        // The segments that cross the canvas paint it; nothing else is touched.
        EXPECT_EQ(buffer.current_stroke().size(), 6u);
        buffer.finish();
    }
}

TEST(StrokeBufferTest, ClearAndFinish)
{
    Brush brush;
    brush.tool = 0;
    StrokeBuffer buffer(40, 40);
    buffer.set_brush(&brush);
    buffer.add(dab(20, 20));
    buffer.clear(Rect(0, 0, 20, 40));
    EXPECT_EQ(buffer.coverage_buffer().at(19, 20), 0);
    EXPECT_GT(buffer.coverage_buffer().at(20, 20), 0);

    brush.tool = 1;
    buffer.add(dab(5, 5));  // starts an interpolator with spacing 1.75
    buffer.finish();
    EXPECT_EQ(ink(buffer.coverage_buffer()).count, 0);
    EXPECT_EQ(buffer.current_stroke().size(), 0u);

    // The next paintbrush stroke spaces with the brush's current spacing.
    flat_mask(brush, 1);
    brush.spacing_factor = 24.0f;  // step 2
    buffer.add(dab(0, 0));
    buffer.add(dab(7, 0));
    EXPECT_EQ(row_of(buffer.coverage_buffer(), 0, 0, 8),
              (std::vector<int>{63, 0, 63, 0, 63, 0, 63, 0}));
}

class CompositeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override
    {
        screen = nullptr;
        SDL_Quit();
    }

    // Raises the coverage at (x, y) by cov with airbrush stamps of one-pixel
    // masks (each adds at most 63), the only way coverage is written; the
    // buffer keeps its brush.
    void cover(StrokeBuffer& buffer, int x, int y, int cov)
    {
        const Brush* const painting = buffer.current_brush();
        Brush stamp;
        stamp.tool = 0;
        buffer.set_brush(&stamp);
        for (; cov > 0; cov -= 63) {
            stamp.set_mask(std::make_unique<GrayscaleBuffer>(
                1, 1, static_cast<uint8_t>(4 * std::min(cov, 63))));
            buffer.add(dab(static_cast<float>(x), static_cast<float>(y)));
        }
        buffer.set_brush(painting);
    }

    // Composites rect onto a grey canvas of the buffer's size and checks every
    // byte: inside rect the formula over the coverage the buffer holds, outside
    // it the grey. A coverage value that compositing skipped shows here.
    static void expect_composite(StrokeBuffer& buffer, const Rect& rect, const std::string& what)
    {
        const Brush& brush = *buffer.current_brush();
        SurfacePtr canvas(create_surface(buffer.width(), buffer.height()));
        SDL_FillRect(canvas.get(), nullptr, SDL_MapRGB(canvas->format, 200, 200, 200));
        buffer.composite(canvas.get(), rect, 0, 0);
        const unsigned k[3] = {brush.color.r, brush.color.g, brush.color.b};
        for (int y = 0; y < buffer.height(); ++y)
            for (int x = 0; x < buffer.width(); ++x)
                for (int j = 0; j < 3; ++j) {
                    unsigned want = 200;
                    if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) {
                        const unsigned a = buffer.coverage_buffer().at(x, y) * brush.opacity / 255u;
                        want = ((255 - a) * 200 + a * k[j]) / 255;
                    }
                    ASSERT_EQ(static_cast<Uint8*>(canvas->pixels)[y * canvas->pitch + 3 * x + j],
                              want)
                        << what << " x " << x << " y " << y;
                }
    }
};

// The airbrush and the paintbrush, each with a round and a ragged mask.
struct ToolAndMask {
    int tool;
    bool ragged;
};
const ToolAndMask kToolsAndMasks[] = {{0, false}, {1, false}, {0, true}, {1, true}};

void set_up(Brush& brush, const ToolAndMask& t)
{
    brush.tool = t.tool;
    brush.shape.radius = 6.0f;
    brush.set_mask(t.ragged ? ragged_mask() : brush.shape.generate());
    brush.color = Color(10, 200, 90);
    brush.opacity = 230;
}

std::string describe(const ToolAndMask& t)
{
    return std::string(t.tool == 0 ? "airbrush" : "paintbrush") + (t.ragged ? " ragged" : " round");
}

TEST_F(CompositeTest, Arithmetic)
{
    struct Case {
        Uint8 coverage, opacity;
        Color paint;
        Uint8 before, after;  // every channel
    };
    const Case cases[] = {
        {0, 255, Color(0, 0, 0), 200, 200},
        {255, 255, Color(9, 9, 9), 200, 9},
        {255, 128, Color(0, 0, 0), 255, 127},
        // a = 100 * 200 / 255 = 78; (177 * 50 + 78 * 250) / 255 = 111
        {100, 200, Color(250, 250, 250), 50, 111},
    };
    for (const Case& c : cases) {
        Brush brush;
        brush.color = c.paint;
        brush.opacity = c.opacity;
        StrokeBuffer buffer(4, 4);
        buffer.set_brush(&brush);
        cover(buffer, 1, 2, c.coverage);
        SurfacePtr canvas(create_surface(4, 4));
        SDL_FillRect(canvas.get(), nullptr,
                     SDL_MapRGB(canvas->format, c.before, c.before, c.before));
        buffer.composite(canvas.get(), Rect(0, 0, 4, 4), 0, 0);
        const Uint8* p = static_cast<Uint8*>(canvas->pixels) + 2 * canvas->pitch + 3;
        EXPECT_EQ(p[0], c.after);
        EXPECT_EQ(p[1], c.after);
        EXPECT_EQ(p[2], c.after);
        const Uint8* untouched = static_cast<Uint8*>(canvas->pixels);
        EXPECT_EQ(untouched[0], c.before);
    }
}

TEST_F(CompositeTest, ChannelOrderAndOrigin)
{
    Brush brush;
    brush.color = Color(200, 100, 50);
    brush.opacity = 255;
    StrokeBuffer buffer(8, 8);
    buffer.set_brush(&brush);
    cover(buffer, 2, 3, 255);

    // Our 24-bit surfaces: red first.
    SurfacePtr canvas(create_surface(8, 8));
    SDL_FillRect(canvas.get(), nullptr, 0);
    buffer.composite(canvas.get(), Rect(0, 0, 8, 8), 0, 0);
    const Uint8* c = static_cast<Uint8*>(canvas->pixels) + 3 * canvas->pitch + 2 * 3;
    EXPECT_EQ(c[0], 200);
    EXPECT_EQ(c[1], 100);
    EXPECT_EQ(c[2], 50);

    // The display of these machines: blue, green, red, and a fourth byte left alone.
    SurfacePtr display(SDL_CreateRGBSurface(0, 20, 20, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0));
    std::fill_n(static_cast<Uint8*>(display->pixels), display->pitch * 20, 0x11);
    screen = display.get();
    buffer.composite(display.get(), Rect(10, 10, 18, 18), 10, 10);  // the canvas shown at (10, 10)
    const Uint8* d = static_cast<Uint8*>(display->pixels) + 13 * display->pitch + 12 * 4;
    EXPECT_EQ(d[0], 50);
    EXPECT_EQ(d[1], 100);
    EXPECT_EQ(d[2], 200);
    EXPECT_EQ(d[3], 0x11);
    EXPECT_EQ(d[-4], 0x11);  // the neighbour has coverage 0

    // A display of another layout: the order comes from its pixel format.
    SurfacePtr rgb(SDL_CreateRGBSurface(0, 8, 8, 32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0));
    screen = rgb.get();
    buffer.composite(rgb.get(), Rect(0, 0, 8, 8), 0, 0);
    const Uint8* e = static_cast<Uint8*>(rgb->pixels) + 3 * rgb->pitch + 2 * 4;
    EXPECT_EQ(e[0], 200);
    EXPECT_EQ(e[2], 50);

    // The same 32-bit layout that is not the display gets red first.
    SurfacePtr other(SDL_CreateRGBSurface(0, 8, 8, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0));
    buffer.composite(other.get(), Rect(0, 0, 8, 8), 0, 0);
    const Uint8* f = static_cast<Uint8*>(other->pixels) + 3 * other->pitch + 2 * 4;
    EXPECT_EQ(f[0], 200);
    EXPECT_EQ(f[2], 50);
}

TEST_F(CompositeTest, WholeRowsMatchThePerPixelFormula)
{
    // Every coverage value and a run of odd widths, so that any wide path of the
    // row loop and its remainder are both checked against the formula.
    Brush brush;
    brush.color = Color(255, 3, 128);
    brush.opacity = 201;
    StrokeBuffer buffer(300, 3);
    buffer.set_brush(&brush);
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 3; ++y)
            cover(buffer, x, y, static_cast<Uint8>((x * 7 + y * 31) & 255));
    for (int depth : {24, 32}) {
        SurfacePtr s(depth == 24 ? create_surface(300, 3)
                                 : SDL_CreateRGBSurface(0, 300, 3, 32, 0xff, 0xff00, 0xff0000, 0));
        for (int y = 0; y < 3; ++y)
            for (int i = 0; i < 300 * (depth / 8); ++i)
                static_cast<Uint8*>(s->pixels)[y * s->pitch + i] = static_cast<Uint8>(i * 13 + y);
        std::vector<Uint8> before(static_cast<Uint8*>(s->pixels),
                                  static_cast<Uint8*>(s->pixels) + s->pitch * 3);
        buffer.composite(s.get(), Rect(1, 0, 298, 3), 0, 0);
        const int bpp = depth / 8;
        const int k[3] = {255, 3, 128};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 300; ++x)
                for (int j = 0; j < bpp; ++j) {
                    const int i = y * s->pitch + x * bpp + j;
                    int want = before[i];
                    if (x >= 1 && x < 298 && j < 3) {
                        const int a = buffer.coverage_buffer().at(x, y) * 201 / 255;
                        want = ((255 - a) * before[i] + a * k[j]) / 255;
                    }
                    ASSERT_EQ(static_cast<Uint8*>(s->pixels)[i], want)
                        << depth << " x " << x << " y " << y << " byte " << j;
                }
    }
}

// Stamps cut by every edge and corner of the buffer, live point by point: the
// composite of the whole buffer matches the formula over every value, clears
// that cut the rows' stamped columns at their left, right and middle leave 0
// exactly in their rectangles, and finish leaves nothing anywhere.
TEST_F(CompositeTest, StrokesCutByTheEdgesAreCompositedClearedAndFinishedWhole)
{
    const Dab points[] = {dab(-3, 15),      dab(1.5f, 1),   dab(45, -2), dab(89, 0.5f),
                          dab(95, 30),      dab(88.7f, 59), dab(40, 63), dab(-6, 58),
                          dab(0.2f, 59.9f), dab(-9, -9),    dab(30, 30)};
    const Rect clears[] = {Rect(-5, 3, 12, 25), Rect(70, 40, 200, 70), Rect(30, -4, 50, 64)};
    for (const ToolAndMask& t : kToolsAndMasks) {
        Brush brush;
        set_up(brush, t);
        StrokeBuffer buffer(90, 60);
        buffer.set_brush(&brush);
        for (const Dab& d : points)
            buffer.add(d);
        ASSERT_GT(ink(buffer.coverage_buffer()).count, 100) << describe(t);
        expect_composite(buffer, Rect(0, 0, 90, 60), describe(t));

        const GrayscaleBuffer& cov = buffer.coverage_buffer();
        std::vector<std::vector<int>> rows;
        for (int y = 0; y < 60; ++y)
            rows.push_back(row_of(cov, y, 0, 90));
        for (const Rect& r : clears)
            buffer.clear(r);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 90; ++x) {
                bool cleared = false;
                for (const Rect& r : clears)
                    cleared |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                ASSERT_EQ(cov.at(x, y), cleared ? 0 : rows[y][x])
                    << describe(t) << " x " << x << " y " << y;
            }
        expect_composite(buffer, Rect(0, 0, 90, 60), describe(t) + " after the clears");

        buffer.finish();
        EXPECT_EQ(ink(cov).count, 0) << describe(t);
    }
}

// The canvas's way: one buffer for every stroke, each stroke clearing its grown
// rectangle, rendering and compositing it, over the coverage that earlier
// strokes left outside theirs. Inside the rectangle the coverage is the
// stroke's own, as a new buffer renders it, and composites by the formula.
TEST_F(CompositeTest, StrokesRenderedOneAfterAnotherKeepOnlyTheirOwnCoverage)
{
    struct Line {
        float x, y, dx, dy;  // six points from (x, y) in steps of (dx, dy)
    };
    const Line lines[] = {
        {-8.5f, 10, 9.5f, 2}, {80, -6, 3, 4.25f},     {85, 40, 2.5f, 5}, {5, 55, 9, -1.5f},
        {30, 20, 7.5f, 3},    {60, 30, -9.5f, -4.5f}, {-3, -3, 0, 0},    {92, 62, -2, -2.5f},
    };
    StrokeBuffer shared(90, 60);
    for (int n = 0; n < 8; ++n) {
        const ToolAndMask& t = kToolsAndMasks[n % 4];
        Brush brush;
        set_up(brush, t);
        Stroke stroke;
        for (int k = 0; k < 6; ++k)
            stroke.add(dab(lines[n].x + lines[n].dx * k, lines[n].y + lines[n].dy * k));
        const int h = brush.size() / 2;
        Rect r(stroke.bbox().left - h, stroke.bbox().top - h, stroke.bbox().right + h,
               stroke.bbox().bottom + h);
        r.intersect(Rect(0, 0, 90, 60));
        shared.clear(r);
        shared.set_brush(&brush);
        shared.render(stroke, brush);
        StrokeBuffer fresh(90, 60);
        fresh.render(stroke, brush);
        EXPECT_GT(ink(fresh.coverage_buffer()).count, 0) << "stroke " << n;
        for (int y = r.top; y < r.bottom; ++y)
            ASSERT_EQ(row_of(shared.coverage_buffer(), y, r.left, r.right),
                      row_of(fresh.coverage_buffer(), y, r.left, r.right))
                << "stroke " << n << " row " << y;
        expect_composite(shared, r, "stroke " + std::to_string(n) + " " + describe(t));
    }
}

using CompositeDeathTest = CompositeTest;

TEST_F(CompositeDeathTest, NegativeLeftAsserts)
{
    Brush brush;
    StrokeBuffer buffer(4, 4);
    buffer.set_brush(&brush);
    SurfacePtr canvas(create_surface(4, 4));
    EXPECT_DEATH(buffer.composite(canvas.get(), Rect(-1, 0, 4, 4), 0, 0),
                 "engine/stroke_buffer.cpp:[0-9]+: Assertion `rect.left >= 0' failed");
}

}  // namespace
