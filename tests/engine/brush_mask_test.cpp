/*
 * Exercises generate_brush_mask, directly through make and once through BrushShape::generate, on
 * four kinds of promise: the mask's size for a shape, aspect and angle, the exact fall-off values
 * at and near the centre, the symmetries circles and spikes must show, and a null result for
 * refused parameters. Most cases use radius 10 and hardness 0.5.
 */
#include "engine/brush_mask.h"

#include "engine/brush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Mask = std::unique_ptr<GrayscaleBuffer>;

// Arguments keep generate_brush_mask's order (shape, spikes, radius, hardness, aspect, angle),
// which every case table below follows.
Mask make(int shape, int spikes, float radius, float hardness, float aspect, float angle)
{
    return generate_brush_mask(shape, spikes, radius, hardness, aspect, angle);
}

// Yields width * height values in memory order, so a whole mask compares with a single EXPECT_EQ.
std::vector<int> values(const GrayscaleBuffer& b)
{
    return std::vector<int>(b.data.get(), b.data.get() + b.width * b.height);
}

TEST(BrushMaskTest, DefaultShapeIsA21By21SoftCircle)
{
    const Mask m(BrushShape().generate());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->width, 21);
    EXPECT_EQ(m->height, 21);
    // Radius 10 gives 2 * 10 + 1 = 21 pixels a side with the centre at (10, 10); 253 there is
    // fall-off entry 0 at hardness 0.5, the same first entry the next test reads.
    EXPECT_EQ(m->at(10, 10), 253);
    EXPECT_EQ(m->at(0, 0), 0);
    // Symmetric in both axes and the diagonal, as a circle must be.
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            EXPECT_EQ(m->at(x, y), m->at(20 - x, y)) << x << "," << y;
            // Together with the left-right mirror above, the swap of x and y covers all eight
            // symmetries of the square grid.
            EXPECT_EQ(m->at(x, y), m->at(y, x)) << x << "," << y;
        }
}

TEST(BrushMaskTest, FallOffTableOfTheDefaultRadius)
{
    // Aspect ratio 0.2 scales distances along the rows by 0.2, so column 0 from
    // the centre down reads table entries 0, 1, 2, ... of radius 10, hardness 0.5.
    const Mask m = make(0, 2, 10.0f, 0.5f, 0.2f, 0.0f);
    ASSERT_TRUE(m);
    // These masks have odd sides, so halving lands on the centre pixel.
    const int cx = m->width / 2;
    const int cy = m->height / 2;
    const int want[] = {253, 252, 251, 248, 245};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m->at(cx, cy + i), want[i]) << "entry " << i;
}

TEST(BrushMaskTest, SmallMasks)
{
    struct Case {
        const char* name;
        int shape, spikes;
        float radius, hardness;
        std::vector<int> want;
    };
    const Case cases[] = {
        // distance 1.414 looks up entry 7, which is 0
        {"hard circle r1", 0, 2, 1.0f, 1.0f, {0, 102, 0, 102, 255, 102, 0, 102, 0}},
        {"radius 0.1", 0, 2, 0.1f, 0.5f, {0, 0, 0, 0, 51, 0, 0, 0, 0}},
        {"radius 0", 0, 2, 0.0f, 0.5f, {0}},
    };
    for (const Case& c : cases) {
        const Mask m = make(c.shape, c.spikes, c.radius, c.hardness, 1.0f, 0.0f);
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(values(*m), c.want) << c.name;
    }
}

TEST(BrushMaskTest, SizesFollowTheShapeAndRotation)
{
    struct Case {
        int shape, spikes;
        float radius, aspect, angle;
        int width, height;
    };
    const Case cases[] = {
        {0, 2, 10.0f, 1.0f, 0.0f, 21, 21},
        {1, 2, 10.0f, 1.0f, 45.0f, 31, 31},  // ceil(2 * 7.07)
        {2, 2, 10.0f, 1.0f, 45.0f, 17, 17},  // ceil(7.07)
        {0, 2, 10.0f, 4.0f, 0.0f, 21, 7},    // across the axis 10 / 4
        {0, 2, 10.0f, 4.0f, 90.0f, 7, 21},
        {0, 5, 10.0f, 4.0f, 30.0f, 23, 23},  // spikes: ceil(sqrt(100 + 6.25)) both ways
    };
    for (const Case& c : cases) {
        const Mask m = make(c.shape, c.spikes, c.radius, 0.5f, c.aspect, c.angle);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->width, c.width) << c.shape << " " << c.angle;
        EXPECT_EQ(m->height, c.height) << c.shape << " " << c.angle;
    }
}

TEST(BrushMaskTest, OneAndTwoSpikesAgreeForARoundCircle)
{
    // With aspect 1, one and two spikes must give identical bytes at each radius, from below one
    // pixel up to 48.
    for (float radius : {0.1f, 1.0f, 3.3f, 10.0f, 48.0f}) {
        const Mask one = make(0, 1, radius, 0.3f, 1.0f, 0.0f);
        const Mask two = make(0, 2, radius, 0.3f, 1.0f, 0.0f);
        ASSERT_TRUE(one && two);
        EXPECT_EQ(values(*one), values(*two)) << radius;
    }
}

TEST(BrushMaskTest, EvenSpikesArePointSymmetric)
{
    const Mask m = make(2, 6, 12.0f, 0.7f, 3.0f, 17.0f);
    ASSERT_TRUE(m);
    const int w = m->width;
    const int h = m->height;
    // Each pixel must equal its opposite through the centre, (w - 1 - x, h - 1 - y): a half turn
    // maps six spikes onto themselves whatever the 17-degree angle.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(m->at(x, y), m->at(w - 1 - x, h - 1 - y)) << x << "," << y;
}

TEST(BrushMaskTest, SpikesRepeatTheShapeAroundTheCentre)
{
    // Five spikes of a long thin diamond: the tip of each spike is inked, the
    // gaps between them are not.
    const Mask m = make(2, 5, 20.0f, 0.5f, 4.0f, 0.0f);
    ASSERT_TRUE(m);
    const int c = m->width / 2;
    const double pi = 3.14159265358979323846;
    // Spike k points at 2 * pi * k / 5 radians and the gap's middle lies pi / 5 further on; both
    // are sampled at distance 10, half the radius, rounded to the nearest pixel.
    for (int k = 0; k < 5; ++k) {
        const double on = 2 * pi * k / 5;
        const double off = on + pi / 5;
        const double r = 10.0;
        EXPECT_GT(
            m->at(c + int(std::lround(r * std::cos(on))), c + int(std::lround(r * std::sin(on)))),
            0)
            << "spike " << k;
        EXPECT_EQ(
            m->at(c + int(std::lround(r * std::cos(off))), c + int(std::lround(r * std::sin(off)))),
            0)
            << "gap " << k;
    }
}

TEST(BrushMaskTest, HostileParametersGiveNoMask)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        int shape, spikes;
        float radius, hardness, aspect, angle;
    };
    const Case cases[] = {
        {"shape 3", 3, 2, 10.0f, 0.5f, 1.0f, 0.0f},
        {"shape -1", -1, 2, 10.0f, 0.5f, 1.0f, 0.0f},
        {"radius NaN", 0, 2, nan, 0.5f, 1.0f, 0.0f},
        {"radius inf", 0, 2, inf, 0.5f, 1.0f, 0.0f},
        {"radius negative", 0, 2, -1.0f, 0.5f, 1.0f, 0.0f},
        {"radius beyond 1000", 0, 2, 1000.5f, 0.5f, 1.0f, 0.0f},
        {"radius huge", 1, 2, 3e38f, 0.5f, 1.0f, 0.0f},
        {"hardness NaN", 0, 2, 10.0f, nan, 1.0f, 0.0f},
        {"aspect NaN", 0, 2, 10.0f, 0.5f, nan, 0.0f},
        {"aspect 0", 0, 2, 10.0f, 0.5f, 0.0f, 0.0f},
        {"aspect 0 radius 0", 0, 2, 0.0f, 0.5f, 0.0f, 0.0f},
        {"aspect tiny", 0, 2, 10.0f, 0.5f, 1e-4f, 0.0f},
        {"mask beyond 4001", 1, 2, 1000.0f, 0.5f, 0.5f, 45.0f},  // half width 2122
        {"angle inf", 0, 2, 10.0f, 0.5f, 1.0f, inf},
        {"angle NaN", 0, 2, 10.0f, 0.5f, 1.0f, nan},
        {"spikes 361", 0, 361, 10.0f, 0.5f, 1.0f, 0.0f},
        {"spikes max", 0, 2147483647, 10.0f, 0.5f, 1.0f, 0.0f},
        {"spikes times pixels", 0, 360, 1000.0f, 0.5f, 1.0f, 0.0f},
        {"three spikes 4001 square", 0, 3, 1000.0f, 0.5f, 0.578f, 0.0f},
    };
    // Each case must come back as a null pointer rather than a mask.
    for (const Case& c : cases)
        EXPECT_FALSE(make(c.shape, c.spikes, c.radius, c.hardness, c.aspect, c.angle)) << c.name;
}

TEST(BrushMaskTest, LargestAcceptedMasks)
{
    struct Case {
        const char* name;
        int shape, spikes;
        float radius, aspect, angle;
        int width, height;
    };
    // Traced sizes: 2 * 1000 + 1 = 2001; aspect 0.5 across a 90-degree axis gives 1000 / 0.5 =
    // 2000, so 4001 wide; with spikes, ceil(sqrt(100² + 100²)) = 142 gives 285 and ceil(sqrt(48² +
    // 2.4²)) = 49 gives 99; negative spikes and aspect give the plain 2 * 5 + 1 = 11.
    const Case cases[] = {
        {"radius 1000", 0, 2, 1000.0f, 1.0f, 0.0f, 2001, 2001},
        {"4001 wide", 0, 1, 1000.0f, 0.5f, 90.0f, 4001, 2001},
        {"360 spikes", 0, 360, 100.0f, 1.0f, 10.0f, 285, 285},
        {"negative spikes", 0, -7, 5.0f, 1.0f, 0.0f, 11, 11},
        {"negative aspect", 0, 2, 5.0f, -1.0f, 0.0f, 11, 11},
        {"panel extreme", 0, 20, 48.0f, 20.0f, 180.0f, 99, 99},
    };
    for (const Case& c : cases) {
        const Mask m = make(c.shape, c.spikes, c.radius, 0.5f, c.aspect, c.angle);
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(m->width, c.width) << c.name;
        EXPECT_EQ(m->height, c.height) << c.name;
    }
    // The same mask for the same parameters, every time.
    const Mask a = make(0, 7, 30.0f, 0.2f, 2.5f, 33.0f);
    const Mask b = make(0, 7, 30.0f, 0.2f, 2.5f, 33.0f);
    EXPECT_EQ(values(*a), values(*b));
}

TEST(BrushMaskTest, HardnessBeyondOneIsAHardEdge)
{
    const Mask hard = make(0, 2, 5.0f, 1.0f, 1.0f, 0.0f);
    // Hardness 7 must give the same bytes as 1, so any value above one acts as one.
    const Mask beyond = make(0, 2, 5.0f, 7.0f, 1.0f, 0.0f);
    ASSERT_TRUE(hard && beyond);
    EXPECT_EQ(values(*hard), values(*beyond));
}

}  // namespace

namespace {

TEST(BrushMaskTest, ExactHalvesRoundAwayFromZero)
{
    // Aspect ratio 0.5 puts the value below the centre at distance 0.5, table
    // index 2.5 exactly: entry 3 (248), not the even neighbour 2 (251).
    const Mask m = make(0, 2, 10.0f, 0.5f, 0.5f, 0.0f);
    ASSERT_TRUE(m);
    const int cx = m->width / 2;
    const int cy = m->height / 2;
    EXPECT_EQ(m->at(cx, cy + 1), 248);
}

}  // namespace
