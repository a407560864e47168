/*
 * Tests Vector2's length, its copying and in-place normalisation, with_angle, and stream output.
 * with_angle keeps a vector's length but points it at an absolute angle in radians, measured from
 * +x toward +y. A zero vector stays zero under both normalisation and with_angle, with no NaN.
 */
#include "engine/vector2.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(Vector2, LengthAndNormalisation)
{
    Vector2 v{3.0f, 4.0f};
    EXPECT_EQ(v.length(), 5.0f);
    Vector2 n = v.normalized();
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    // normalized leaves the original vector untouched.
    EXPECT_EQ(v.x, 3.0f);
    v.normalize();
    EXPECT_EQ(v.x, n.x);
    EXPECT_EQ(v.y, n.y);
}

TEST(Vector2, ZeroVectorStaysZero)
{
    Vector2 zero;
    Vector2 n = zero.normalized();
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
    zero.normalize();
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    Vector2 turned = Vector2{}.with_angle(1.0f);
    EXPECT_EQ(turned.x, 0.0f);
    EXPECT_EQ(turned.y, 0.0f);
}

TEST(Vector2, WithAngleKeepsTheLength)
{
    struct Case {
        Vector2 v;
        float radians;
        Vector2 expected;
    };
    // (3, 4) has length 5, so each of its results has length 5; (1, 1) at pi/4 keeps its own
    // direction.
    const Case cases[] = {
        {{3.0f, 4.0f}, 0.0f, {5.0f, 0.0f}},
        {{3.0f, 4.0f}, 1.5707963f, {0.0f, 5.0f}},
        {{0.0f, -2.0f}, 3.14159265f, {-2.0f, 0.0f}},
        {{1.0f, 1.0f}, 0.78539816f, {1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        Vector2 r = c.v.with_angle(c.radians);
        EXPECT_NEAR(r.x, c.expected.x, 1e-6f) << c.radians;
        EXPECT_NEAR(r.y, c.expected.y, 1e-6f) << c.radians;
    }
    Vector2 exact = Vector2{3.0f, 4.0f}.with_angle(0.0f);
    EXPECT_EQ(exact.x, 5.0f);
    EXPECT_EQ(exact.y, 0.0f);
}

TEST(Vector2, Prints)
{
    std::ostringstream out;
    // Default float formatting prints -2.0 as -2.
    out << Vector2{1.5f, -2.0f};
    EXPECT_EQ(out.str(), "(1.5, -2)");
}
