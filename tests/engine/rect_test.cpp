/*
 * Checks Rect's width, height and intersect, and the free intersect_sdl_rect on SDL_Rect. Rect
 * holds left, top, right and bottom, and its intersection may leave it inverted. SDL_Rect holds x,
 * y, w and h, and its intersection yields a size of 0 when the rectangles do not overlap.
 */
#include "engine/rect.h"

#include <gtest/gtest.h>

namespace {

TEST(RectTest, WidthAndHeightMayBeNegative)
{
    // The size is right minus left and bottom minus top: 10 - 2 = 8 and 4 - 3 = 1.
    EXPECT_EQ(Rect(2, 3, 10, 4).width(), 8);
    EXPECT_EQ(Rect(2, 3, 10, 4).height(), 1);
    EXPECT_EQ(Rect(5, 5, 1, 2).width(), -4);
    EXPECT_EQ(Rect(5, 5, 1, 2).height(), -3);
}

TEST(RectTest, Intersect)
{
    struct Case {
        Rect a, b, want;
    };
    // The intersection takes the larger left and top and the smaller right and bottom. In the
    // first case that is max(0, 5), max(0, -3), min(10, 20) and min(10, 7), giving (5, 0, 10, 7).
    const Case cases[] = {
        {Rect(0, 0, 10, 10), Rect(5, -3, 20, 7), Rect(5, 0, 10, 7)},
        {Rect(0, 0, 10, 10), Rect(2, 2, 4, 4), Rect(2, 2, 4, 4)},
        // apart: left >= right, width negative, nothing normalised
        {Rect(0, 0, 10, 10), Rect(20, 0, 30, 10), Rect(20, 0, 10, 10)},
    };
    for (const Case& c : cases) {
        Rect r = c.a;
        r.intersect(c.b);
        EXPECT_EQ(r, c.want);
    }
    // Left becomes 20 and right stays 10, so the width is -10 and empty() reports the result.
    Rect apart(0, 0, 10, 10);
    apart.intersect(Rect(20, 0, 30, 10));
    EXPECT_TRUE(apart.empty());
    EXPECT_LT(apart.width(), 0);
}

TEST(RectTest, IntersectSdlRect)
{
    struct Case {
        SDL_Rect a, b, want;
    };
    // In the apart cases the x becomes 20 and min(10, 30) - 20 is negative, which clamps to 0. In
    // the last case the right edges 90000 and 92000 need more than 16 bits, and 90000 - 32000 =
    // 58000.
    const Case cases[] = {
        {{0, 0, 100, 50}, {10, 20, 200, 200}, {10, 20, 90, 30}},
        {{-10, -10, 30, 30}, {0, 0, 5, 5}, {0, 0, 5, 5}},
        {{0, 0, 10, 10}, {20, 0, 10, 10}, {20, 0, 0, 10}},  // apart in x: width 0
        {{0, 0, 10, 10}, {0, 30, 10, 10}, {0, 30, 10, 0}},  // apart in y: height 0
        {{30000, 0, 60000, 10},
         {32000, 0, 60000, 10},
         {32000, 0, 58000, 10}},  // sums beyond 16 bits
    };
    for (const Case& c : cases) {
        SDL_Rect a = c.a;
        intersect_sdl_rect(a, c.b);
        EXPECT_EQ(a.x, c.want.x);
        EXPECT_EQ(a.y, c.want.y);
        EXPECT_EQ(a.w, c.want.w);
        EXPECT_EQ(a.h, c.want.h);
    }
}

}  // namespace
