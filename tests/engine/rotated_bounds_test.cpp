#include "engine/rotated_bounds.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

// Found by gtest through the argument's namespace, which is the global one.
void PrintTo(const Rect& r, std::ostream* out)
{
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

std::string text(const Rect& r)
{
    std::ostringstream out;
    PrintTo(r, &out);
    return out.str();
}

struct Case {
    Rect rect;
    Vector2i center;
    float degrees;
    Rect expected;
};

}  // namespace

TEST(RotatedBounds, AboutAPoint)
{
    const Case cases[] = {
        // No turn gives the rectangle back, whatever the centre.
        {{0, 0, 10, 20}, {0, 0}, 0.0f, {0, 0, 10, 20}},
        {{0, 0, 10, 10}, {5, 5}, 0.0f, {0, 0, 10, 10}},
        {{2, 3, 12, 23}, {-3, 17}, 0.0f, {2, 3, 12, 23}},
        {{2, 3, 12, 23}, {100, -50}, 360.0f, {2, 3, 12, 23}},
        // Clockwise with y down: the right edge swings below the centre.
        {{10, 0, 10, 0}, {0, 0}, 90.0f, {0, 10, 0, 10}},
        {{0, 0, 10, 20}, {0, 0}, 90.0f, {-20, 0, 0, 10}},
        {{0, 0, 10, 20}, {0, 0}, -90.0f, {0, -10, 20, 0}},
        {{0, 0, 10, 20}, {5, 10}, 90.0f, {-5, 5, 15, 15}},
        {{0, 0, 10, 20}, {5, 10}, 180.0f, {0, 0, 10, 20}},
        {{0, 0, 10, 20}, {0, 0}, 180.0f, {-10, -20, 0, 0}},
        // Corners at 10 * cos 45 = 7.07 round to 7; the diagonal 14.14 to 14.
        {{0, 0, 10, 10}, {0, 0}, 45.0f, {-7, 0, 7, 14}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rotated_bounds(c.rect, c.center, c.degrees), c.expected)
            << text(c.rect) << " about (" << c.center.x << ", " << c.center.y << ") by "
            << c.degrees;
    }
}

TEST(RotatedBounds, AboutAnAnchorMovedBy)
{
    const Rect rect(0, 0, 10, 20);
    EXPECT_EQ(rotated_bounds(rect, 4, 0, 0, 90.0f), rotated_bounds(rect, Vector2i{5, 10}, 90.0f));
    EXPECT_EQ(rotated_bounds(rect, 4, 0, 0, 90.0f), Rect(-5, 5, 15, 15));
    EXPECT_EQ(rotated_bounds(rect, 0, 2, 3, 90.0f), rotated_bounds(rect, Vector2i{2, 3}, 90.0f));
    EXPECT_EQ(rotated_bounds(rect, 8, -1, 1, 30.0f), rotated_bounds(rect, Vector2i{9, 21}, 30.0f));
    // Not an anchor: the top left corner moved by (dx, dy).
    EXPECT_EQ(rotated_bounds(rect, 9, 4, 0, 90.0f), rotated_bounds(rect, Vector2i{4, 0}, 90.0f));
    // The size halves truncate, and the offset is added to left and top.
    const Rect odd(10, 20, 21, 41);
    EXPECT_EQ(rotated_bounds(odd, 4, 0, 0, 45.0f), rotated_bounds(odd, Vector2i{15, 30}, 45.0f));
}
