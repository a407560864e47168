/*
 * Exercises Stroke, which stores dabs in order and tracks a bounding box in whole pixels, and the
 * spacing interpolator in two forms: StrokeInterpolator, fed one dab at a time, whose carried()
 * distance links one segment to the next, and interpolate_stroke over a finished Stroke. Helpers
 * build dabs with time 0, pull out x values, fill a Stroke and run the live form. The spacing
 * cases show a step of spacing times the pressure at the segment's start, and a dab that falls
 * exactly on a segment's end waiting for the next segment. Other cases cover per-segment caps,
 * zero or NaN steps, repeated points, non-finite input, and exact point-by-point agreement of the
 * two forms.
 */
#include "engine/stroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Dab's fields are time, x, y and pressure; time is left at 0, and pressure defaults to 1 so the
// interpolation step equals the spacing unless a case asks otherwise.
Dab dab(float x, float y, float pressure = 1.0f)
{
    return Dab{0, x, y, pressure};
}

std::vector<float> xs(const std::vector<Dab>& dabs)
{
    std::vector<float> out;
    for (const Dab& d : dabs)
        out.push_back(d.x);
    return out;
}

Stroke stroke_of(const std::vector<Dab>& points)
{
    Stroke s;
    for (const Dab& d : points)
        s.add(d);
    return s;
}

// Returns everything the dab-at-a-time interpolator emitted. carried() is read only when a pointer
// is given; it is the distance travelled since the last emitted dab, e.g. 7 - 5.25 = 1.75 for two
// dabs 7 apart at spacing 1.75.
std::vector<Dab> live(const std::vector<Dab>& points, float spacing, float* carry = nullptr)
{
    StrokeInterpolator it(spacing);
    for (const Dab& d : points)
        it.add(d);
    if (carry)
        *carry = it.carried();
    return it.output();
}

TEST(StrokeTest, BoundsInWholePixels)
{
    struct Case {
        std::vector<Dab> points;
        Rect want;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // big + 1 still fits in an int because right and bottom are one past the last covered pixel.
    const int big = 1 << 30;
    // Each coordinate is truncated to an int and the box runs from the smallest to one past the
    // largest, so dab(-3.9, 2) and dab(1, -7.2) give left -3, top -7, right 1 + 1 = 2 and bottom 2
    // + 1 = 3. An empty stroke gives the zero rectangle.
    const Case cases[] = {
        {{}, Rect(0, 0, 0, 0)},
        {{dab(10.7f, -0.5f)}, Rect(10, 0, 11, 1)},  // truncation toward zero
        {{dab(10, 10), dab(20, 5)}, Rect(10, 5, 21, 11)},
        {{dab(-3.9f, 2), dab(1, -7.2f)}, Rect(-3, -7, 2, 3)},
        // clamped to +-2^30 before becoming ints, NaN to the low end
        {{dab(1e20f, -1e20f)}, Rect(big, -big, big + 1, -big + 1)},
        {{dab(nan, 5), dab(std::numeric_limits<float>::infinity(), 5)}, Rect(-big, 5, big + 1, 6)},
    };
    for (const Case& c : cases) {
        const Stroke s = stroke_of(c.points);
        EXPECT_EQ(s.bbox(), c.want);
        // Bounding drops no points, not even NaN or infinite ones.
        EXPECT_EQ(s.size(), c.points.size());
    }
}

TEST(StrokeTest, PointsAreKeptInOrder)
{
    // add stores each field unchanged, including time and pressure.
    const Stroke s = stroke_of({Dab{5, 1, 2, 0.5f}, Dab{9, 3, 4, 1}});
    ASSERT_EQ(s.points().size(), 2u);
    EXPECT_EQ(s.points()[0].time, 5u);
    EXPECT_EQ(s.points()[0].pressure, 0.5f);
    EXPECT_EQ(s.points()[1].x, 3);
}

TEST(StrokeInterpolatorTest, SpacingExamples)
{
    struct Case {
        const char* name;
        std::vector<Dab> points;
        std::vector<float> want_x;
        float want_carry;
    };
    // With spacing 1.75 and pressure 1 the step is 1.75. In "1 apart twice" the first segment ends
    // with carry 1.0, so the next dab lands 0.75 into the second segment at x 1.75, leaving 2 -
    // 1.75 = 0.25 carried. Repeated points add zero length and change nothing.
    const Case cases[] = {
        {"one point", {dab(4, 4)}, {4}, 0.0f},
        // a point falling on the segment's end is emitted at the next segment's start
        {"7 apart", {dab(0, 0), dab(7, 0)}, {0, 1.75f, 3.5f, 5.25f}, 1.75f},
        {"7 apart then on", {dab(0, 0), dab(7, 0), dab(8, 0)}, {0, 1.75f, 3.5f, 5.25f, 7.0f}, 1.0f},
        {"1 apart", {dab(0, 0), dab(1, 0)}, {0}, 1.0f},
        {"1 apart twice", {dab(0, 0), dab(1, 0), dab(2, 0)}, {0, 1.75f}, 0.25f},
        {"repeated point", {dab(0, 0), dab(1, 0), dab(1, 0), dab(1, 0)}, {0}, 1.0f},
        // the step follows the pressure of the segment's start
        {"pressure", {dab(0, 0, 2), dab(8, 0)}, {0, 3.5f, 7.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        // Starts at -1 so a carry that is never written shows up as a failure.
        float carry = -1;
        const std::vector<Dab> out = live(c.points, 1.75f, &carry);
        EXPECT_EQ(xs(out), c.want_x) << c.name;
        EXPECT_FLOAT_EQ(carry, c.want_carry) << c.name;
        // The whole-stroke form must emit the same x values as the live form for every case.
        EXPECT_EQ(xs(interpolate_stroke(stroke_of(c.points), 1.75f)), c.want_x) << c.name;
    }
    EXPECT_TRUE(interpolate_stroke(Stroke(), 1.75f).empty());
}

TEST(StrokeInterpolatorTest, SpacedPointsFollowTheDirection)
{
    // The segment is 3 * 1.75 long along the unit direction (0.6, -0.8), so spaced dabs fall at
    // whole steps along it.
    const std::vector<Dab> out =
        live({dab(10, 10), dab(10 + 3 * 1.75f * 0.6f, 10 - 3 * 1.75f * 0.8f)}, 1.75f);
    ASSERT_EQ(out.size(), 3u);  // the start and two, the third at the very end
    EXPECT_NEAR(out[1].x, 10 + 1.75f * 0.6f, 1e-5);
    EXPECT_NEAR(out[1].y, 10 - 1.75f * 0.8f, 1e-5);
    EXPECT_EQ(out[2].pressure, 1.0f);
}

TEST(StrokeInterpolatorTest, RepeatedPointAfterRoundingKeepsTheStroke)
{
    // Spacing 23/12 over a 23-pixel segment leaves carry a hair above the step;
    // a repeated point must not divide by its zero length.
    const float spacing = 23.0f / 12.0f;
    float carry = 0;
    // Only the carry is wanted here: 23 divided by 23/12 is 12 whole steps, but float rounding
    // leaves the carry greater than one step, so a dab is still owed when the next, zero-length
    // segment arrives and no direction may be computed from that zero length.
    live({dab(0, 0), dab(23, 0)}, spacing, &carry);
    ASSERT_GT(carry, spacing) << "the rounding this case exists for";

    const std::vector<Dab> with = live({dab(0, 0), dab(23, 0), dab(23, 0), dab(40, 0)}, spacing);
    const std::vector<Dab> without = live({dab(0, 0), dab(23, 0), dab(40, 0)}, spacing);
    // Inserting the repeated point must not change the emitted positions.
    EXPECT_EQ(xs(with), xs(without));
    for (const Dab& d : with)
        EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y));
    EXPECT_EQ(
        xs(interpolate_stroke(stroke_of({dab(0, 0), dab(23, 0), dab(23, 0), dab(40, 0)}), spacing)),
        xs(without));
}

TEST(StrokeInterpolatorTest, LiveAndWholeStrokeAgree)
{
    std::vector<Dab> points;
    // 200 points on a wobbling curve that drifts right, with pressures cycling from 0.25 to 1.45
    // in steps of 0.2 and every 13th point doubled.
    for (int i = 0; i < 200; ++i) {
        const float a = i * 0.37f;
        points.push_back(dab(300 + 120 * std::cos(a) + i, 200 + 80 * std::sin(1.3f * a),
                             0.25f + (i % 7) * 0.2f));
        if (i % 13 == 0)
            points.push_back(points.back());  // the pointer rested
    }
    points.push_back(dab(5e8f, -3e8f));  // a capped segment, then back
    points.push_back(dab(10, 10));
    // 23/12 is here for its rounding, 0.5 and 4.0 for dense and sparse output. The comparisons are
    // exact, so both forms must do the same float arithmetic in the same order.
    for (float spacing : {1.75f, 23.0f / 12.0f, 0.5f, 4.0f}) {
        const std::vector<Dab> a = live(points, spacing);
        const std::vector<Dab> b = interpolate_stroke(stroke_of(points), spacing);
        ASSERT_EQ(a.size(), b.size()) << spacing;
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i].x, b[i].x) << spacing << " " << i;
            ASSERT_EQ(a[i].y, b[i].y) << spacing << " " << i;
            ASSERT_EQ(a[i].pressure, b[i].pressure) << spacing << " " << i;
        }
    }
}

TEST(StrokeInterpolatorTest, FarPointsAreCappedPerSegment)
{
    float carry = 0;
    // A segment 1e9 long at step 1.75 would need about 571 million dabs. Output stops at the
    // per-segment cap, and the last dab at 1.75 * 65536 shows that 65536 spaced dabs follow the
    // start.
    const std::vector<Dab> out = live({dab(0, 0), dab(1e9f, 0)}, 1.75f, &carry);
    EXPECT_EQ(out.size(), size_t(kMaxSpacedDabsPerSegment) + 1);
    EXPECT_EQ(out.back().x, 1.75f * 65536);
    // carry keeps the formula total - step * n after the cap
    EXPECT_EQ(carry, 1e9f - 1.75f * 65536.0f);

    // Steps beyond 2^24 per segment and steps that are not positive end too.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float spacing, pressure;
        size_t want;
    };
    // A step of 1e-7 over 100 units would need 1e9 dabs and hits the cap. A step that is zero,
    // negative or NaN, whether it comes from the spacing or the pressure, emits only the start
    // dab.
    const Case cases[] = {
        {"tiny step", 1e-7f, 1.0f, size_t(kMaxSpacedDabsPerSegment) + 1},
        {"spacing 0", 0.0f, 1.0f, 1},
        {"negative spacing", -1.0f, 1.0f, 1},
        {"pressure 0", 1.75f, 0.0f, 1},
        {"pressure NaN", 1.75f, nan, 1},
        {"spacing NaN", nan, 1.0f, 1},
    };
    for (const Case& c : cases) {
        const std::vector<Dab> points = {dab(0, 0, c.pressure), dab(100, 0, c.pressure)};
        EXPECT_EQ(live(points, c.spacing).size(), c.want) << c.name;
        EXPECT_EQ(interpolate_stroke(stroke_of(points), c.spacing).size(), c.want) << c.name;
    }
}

TEST(StrokeInterpolatorTest, PointsThatAreNotFiniteEmitNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    float carry = -1;
    // dab(0, 0) and dab(1, 0) leave carry 1.0. Every later segment has a NaN or infinite end or
    // length: -3e38 to 3e38 is 6e38 long, beyond the float maximum of about 3.4e38, so its length
    // is infinite. None of these segments emits a dab or changes the carry.
    const std::vector<Dab> out =
        live({dab(0, 0), dab(1, 0), dab(nan, 0), dab(inf, 5), dab(-3e38f, 0), dab(3e38f, 0)}, 1.75f,
             &carry);
    for (const Dab& d : out)
        EXPECT_FALSE(std::isnan(d.x) || std::isnan(d.y));
    EXPECT_EQ(out.size(), 1u);
    EXPECT_EQ(carry, 1.0f);
}

}  // namespace
