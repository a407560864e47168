/*
 * Tests ViewTransform, which maps screen pixels to canvas points by turning about the view's
 * middle, dividing by the zoom and subtracting an offset held in canvas units. The offsets are
 * read back through visible_rect. expect_same_state compares every readable part exactly, so
 * ignored calls can be shown to change nothing. Cases cover centring, resizing, zooming about a
 * cursor, fitting a rectangle, rotation order, rejected zero zoom and empty rectangles, and the
 * independence of copies, assignments and moves.
 */
#include "engine/view_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// The offsets have no getters: visible_rect's left and top are their negations.
float offset_x(const ViewTransform& v)
{
    // Without rotation, canvas x at screen x is x / zoom - offset_x, so the edge at screen 0 sits
    // at -offset_x.
    return -v.visible_rect().left;
}
float offset_y(const ViewTransform& v)
{
    return -v.visible_rect().top;
}

void expect_point(const Vector2& p, float x, float y)
{
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
}

// Exact equality, so an ignored call must leave every float bit-for-bit the same.
void expect_same_state(const ViewTransform& a, const ViewTransform& b)
{
    EXPECT_EQ(a.width(), b.width());
    EXPECT_EQ(a.height(), b.height());
    EXPECT_EQ(a.zoom(), b.zoom());
    EXPECT_EQ(a.rotation(), b.rotation());
    FloatRect ra = a.visible_rect();
    FloatRect rb = b.visible_rect();
    EXPECT_EQ(ra.left, rb.left);
    EXPECT_EQ(ra.top, rb.top);
    EXPECT_EQ(ra.right, rb.right);
    EXPECT_EQ(ra.bottom, rb.bottom);
}

// Rebuilt on each call as the reference for an untouched view, so it must yield the same state
// every time.
ViewTransform moved_view()
{
    ViewTransform v(800, 600);
    v.set_zoom(2.0f);
    v.center_on(Vector2{123.0f, 45.0f});
    v.set_rotation(30.0f);
    return v;
}

}  // namespace

TEST(ViewTransform, DefaultMapsScreenToCanvasOneToOne)
{
    ViewTransform v;
    EXPECT_EQ(v.width(), 1);
    EXPECT_EQ(v.height(), 1);
    EXPECT_EQ(v.zoom(), 1.0f);
    EXPECT_EQ(v.rotation(), 0.0f);
    expect_point(v.screen_to_canvas(Vector2i{3, 4}), 3.0f, 4.0f);
    FloatRect r = v.visible_rect();
    EXPECT_EQ(r.left, 0.0f);
    EXPECT_EQ(r.top, 0.0f);
    EXPECT_EQ(r.right, 1.0f);
    EXPECT_EQ(r.bottom, 1.0f);
}

TEST(ViewTransform, SetSizeKeepsOffsetsAndZoom)
{
    ViewTransform v(800, 600);
    v.set_zoom(4.0f);
    v.center_on(Vector2{10.0f, 20.0f});
    float ox = offset_x(v);
    float oy = offset_y(v);
    v.set_size(320, 200);
    EXPECT_EQ(v.width(), 320);
    EXPECT_EQ(v.height(), 200);
    EXPECT_EQ(v.zoom(), 4.0f);
    EXPECT_EQ(offset_x(v), ox);
    EXPECT_EQ(offset_y(v), oy);
    FloatRect r = v.visible_rect();
    // right is width / zoom - offset_x: 320 / 4 = 80 canvas units past the unchanged offset.
    EXPECT_FLOAT_EQ(r.right, 320.0f / 4.0f - ox);
    EXPECT_FLOAT_EQ(r.bottom, 200.0f / 4.0f - oy);
}

TEST(ViewTransform, CenterOn)
{
    ViewTransform v(800, 600);
    v.center_on(Vector2{100.0f, 50.0f});
    // The offset is half the view in canvas units minus the centre: 800 / 2 / 1 - 100 = 300 and
    // 600 / 2 / 1 - 50 = 250.
    EXPECT_EQ(offset_x(v), 300.0f);
    EXPECT_EQ(offset_y(v), 250.0f);
    expect_point(v.center(), 100.0f, 50.0f);
    // Changing the zoom alone keeps the offset, so the centre drifts until center_on runs again:
    // 800 / 2 / 2 - 100 = 100.
    v.set_zoom(2.0f);
    EXPECT_EQ(offset_x(v), 300.0f);
    v.center_on(Vector2{100.0f, 50.0f});
    EXPECT_EQ(offset_x(v), 100.0f);
    EXPECT_EQ(offset_y(v), 100.0f);
    expect_point(v.center(), 100.0f, 50.0f);
}

TEST(ViewTransform, OddSizeUsesTheWholePixelMiddle)
{
    ViewTransform v(801, 601);
    v.center_on(Vector2{0.0f, 0.0f});
    // The middle is half the size in whole pixels: 801 / 2 = 400, so the offset is 400 - 0.
    EXPECT_EQ(offset_x(v), 400.0f);
    EXPECT_EQ(offset_y(v), 300.0f);
    expect_point(v.screen_to_canvas(Vector2i{400, 300}), 0.0f, 0.0f);
    // visible_rect uses the full size.
    EXPECT_EQ(v.visible_rect().right, 401.0f);
}

TEST(ViewTransform, ZoomAtKeepsThePointUnderTheCursor)
{
    ViewTransform v(800, 600);
    expect_point(v.screen_to_canvas(Vector2i{200, 100}), 200.0f, 100.0f);
    v.zoom_at(Vector2{200.0f, 100.0f}, 2.0f);
    EXPECT_EQ(v.zoom(), 2.0f);
    // To keep canvas (200, 100) under screen (200, 100) at zoom 2, the offset solves 200 / 2 -
    // offset = 200, giving -100, and 100 / 2 - offset = 100, giving -50.
    EXPECT_EQ(offset_x(v), -100.0f);
    EXPECT_EQ(offset_y(v), -50.0f);
    expect_point(v.screen_to_canvas(Vector2i{200, 100}), 200.0f, 100.0f);
    v.zoom_at(Vector2{200.0f, 100.0f}, 0.5f);
    expect_point(v.screen_to_canvas(Vector2i{200, 100}), 200.0f, 100.0f);
}

TEST(ViewTransform, FitFillsOneDirectionAndCentres)
{
    struct Case {
        FloatRect rect;
        float zoom;
        float offset_x;
        float offset_y;
    };
    // The zoom is the smaller of the two ratios, and the rectangle's centre goes to the middle. In
    // the last case min(800 / 1600, 600 / 400) = 0.5 and the centre is (900, 300), so offset_x =
    // 400 / 0.5 - 900 = -100 and offset_y = 300 / 0.5 - 300 = 300.
    const Case cases[] = {
        {{0.0f, 0.0f, 400.0f, 100.0f}, 2.0f, 0.0f, 100.0f},      // the width decides
        {{0.0f, 0.0f, 100.0f, 300.0f}, 2.0f, 150.0f, 0.0f},      // the height decides
        {{-50.0f, 10.0f, 350.0f, 310.0f}, 2.0f, 50.0f, -10.0f},  // same ratio as the view
        {{100.0f, 100.0f, 1700.0f, 500.0f}, 0.5f, -100.0f, 300.0f},
    };
    for (const Case& c : cases) {
        ViewTransform v(800, 600);
        v.fit(c.rect);
        EXPECT_FLOAT_EQ(v.zoom(), c.zoom) << c.rect.left << " " << c.rect.right;
        EXPECT_FLOAT_EQ(offset_x(v), c.offset_x) << c.rect.left << " " << c.rect.right;
        EXPECT_FLOAT_EQ(offset_y(v), c.offset_y) << c.rect.left << " " << c.rect.right;
        expect_point(v.screen_to_canvas(Vector2i{400, 300}), (c.rect.left + c.rect.right) * 0.5f,
                     (c.rect.top + c.rect.bottom) * 0.5f);
    }
}

TEST(ViewTransform, ScreenToCanvasTurnsAboutTheMiddle)
{
    struct Case {
        float rotation;
        Vector2i screen;
        Vector2 canvas;
    };
    // Rotation is in degrees about the middle (400, 300). At 90, 10 pixels right maps to 10 canvas
    // units up. At 180, right becomes left and up becomes down. 360 gives the identity.
    const Case cases[] = {
        {180.0f, {400, 300}, {400.0f, 300.0f}}, {180.0f, {410, 300}, {390.0f, 300.0f}},
        {180.0f, {400, 290}, {400.0f, 310.0f}}, {90.0f, {410, 300}, {400.0f, 290.0f}},
        {-90.0f, {410, 300}, {400.0f, 310.0f}}, {360.0f, {10, 20}, {10.0f, 20.0f}},
    };
    for (const Case& c : cases) {
        ViewTransform v(800, 600);
        v.set_rotation(c.rotation);
        EXPECT_EQ(v.rotation(), c.rotation);
        Vector2 p = v.screen_to_canvas(c.screen);
        EXPECT_NEAR(p.x, c.canvas.x, 1e-4f) << c.rotation;
        EXPECT_NEAR(p.y, c.canvas.y, 1e-4f) << c.rotation;
    }
}

TEST(ViewTransform, RotationComesBeforeZoomAndOffset)
{
    ViewTransform v(800, 600);
    v.set_zoom(2.0f);
    v.center_on(Vector2{50.0f, 60.0f});
    v.set_rotation(180.0f);
    // The middle still shows the centre; 10 pixels right is 5 canvas units left.
    Vector2 middle = v.screen_to_canvas(Vector2i{400, 300});
    EXPECT_NEAR(middle.x, 50.0f, 1e-4f);
    EXPECT_NEAR(middle.y, 60.0f, 1e-4f);
    Vector2 right = v.screen_to_canvas(Vector2i{410, 300});
    EXPECT_NEAR(right.x, 45.0f, 1e-4f);
    EXPECT_NEAR(right.y, 60.0f, 1e-4f);
}

TEST(ViewTransform, ZoomOfZeroIsIgnored)
{
    ViewTransform v = moved_view();
    const ViewTransform before = v;
    // Both set_zoom and zoom_at drop a zoom of zero, so mapping stays finite.
    v.set_zoom(0.0f);
    expect_same_state(v, before);
    v.zoom_at(Vector2{200.0f, 100.0f}, 0.0f);
    expect_same_state(v, before);
    Vector2 p = v.screen_to_canvas(Vector2i{5, 5});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(ViewTransform, FitOfAnEmptyRectangleOrIntoNoAreaIsIgnored)
{
    // Any rectangle with zero or negative width or height leaves the view unchanged, and so does
    // fitting into a view of zero width.
    const FloatRect empties[] = {
        {10.0f, 10.0f, 10.0f, 50.0f},  // no width
        {10.0f, 10.0f, 50.0f, 10.0f},  // no height
        {50.0f, 10.0f, 10.0f, 50.0f},  // right of left
        {0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const FloatRect& r : empties) {
        ViewTransform v = moved_view();
        const ViewTransform before = v;
        v.fit(r);
        expect_same_state(v, before);
    }
    ViewTransform flat = moved_view();
    flat.set_size(0, 600);
    const ViewTransform before = flat;
    flat.fit(FloatRect{0.0f, 0.0f, 100.0f, 100.0f});
    expect_same_state(flat, before);
}

TEST(ViewTransform, CopiesAreIndependent)
{
    ViewTransform original = moved_view();
    ViewTransform copy(original);
    expect_same_state(copy, original);
    // Changing every part of the copy must leave the original equal to a fresh moved_view.
    copy.set_zoom(8.0f);
    copy.set_rotation(0.0f);
    copy.set_size(10, 10);
    copy.center_on(Vector2{0.0f, 0.0f});
    expect_same_state(original, moved_view());

    ViewTransform assigned;
    assigned = original;
    expect_same_state(assigned, original);
    assigned.zoom_at(Vector2{1.0f, 1.0f}, 3.0f);
    expect_same_state(original, moved_view());
    original.set_zoom(5.0f);
    EXPECT_EQ(assigned.zoom(), 3.0f);
}

TEST(ViewTransform, SelfAssignmentAndManyCopiesKeepTheirRecords)
{
    ViewTransform v = moved_view();
    ViewTransform& self = v;
    // Self-assignment through a reference must keep the state intact.
    v = self;
    expect_same_state(v, moved_view());

    std::vector<ViewTransform> views;
    for (int i = 0; i < 50; ++i) {
        // Each copy gets its own size, i + 1 by i + 2. After the first vector is cleared, the
        // copied vector and the moved-out element 7 (height 9) can still be checked against those
        // values.
        views.push_back(v);
        views.back().set_size(i + 1, i + 2);
    }
    std::vector<ViewTransform> others = views;
    ViewTransform moved = std::move(views[7]);
    views.clear();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(others[static_cast<size_t>(i)].width(), i + 1);
    EXPECT_EQ(moved.height(), 9);
}
