/*
 * Checks anchor_offset for both integer and float sizes: anchors 0 to 8 take a column from anchor
 * mod 3 and a row from anchor / 3, each being 0, half or all of the size, and every other anchor
 * tried, 9 and up or negative, gives a zero offset.
 */
#include "engine/anchor.h"

#include <gtest/gtest.h>

#include <climits>

TEST(Anchor, OffsetsOfTheNinePoints)
{
    struct Case {
        Anchor anchor;
        Vector2i int_offset;
        Vector2 float_offset;
    };
    // For the size (5, 7): ints halve by truncation, floats exactly.
    const Case cases[] = {
        {0, {0, 0}, {0.0f, 0.0f}},   {1, {2, 0}, {2.5f, 0.0f}},       {2, {5, 0}, {5.0f, 0.0f}},
        {3, {0, 3}, {0.0f, 3.5f}},   {4, {2, 3}, {2.5f, 3.5f}},       {5, {5, 3}, {5.0f, 3.5f}},
        {6, {0, 7}, {0.0f, 7.0f}},   {7, {2, 7}, {2.5f, 7.0f}},       {8, {5, 7}, {5.0f, 7.0f}},
        {9, {0, 0}, {0.0f, 0.0f}},   {-1, {0, 0}, {0.0f, 0.0f}},      {-3, {0, 0}, {0.0f, 0.0f}},
        {100, {0, 0}, {0.0f, 0.0f}}, {INT_MIN, {0, 0}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Vector2i i = anchor_offset(c.anchor, Vector2i{5, 7});
        EXPECT_EQ(i.x, c.int_offset.x) << c.anchor;
        EXPECT_EQ(i.y, c.int_offset.y) << c.anchor;
        Vector2 f = anchor_offset(c.anchor, Vector2{5.0f, 7.0f});
        EXPECT_EQ(f.x, c.float_offset.x) << c.anchor;
        EXPECT_EQ(f.y, c.float_offset.y) << c.anchor;
    }
}

TEST(Anchor, IntHalvesTruncateTowardZeroForNegativeSizes)
{
    // Integer division truncates, so -5 / 2 gives -2 and -7 / 2 gives -3, where flooring would
    // give -3 and -4.
    Vector2i i = anchor_offset(4, Vector2i{-5, -7});
    EXPECT_EQ(i.x, -2);
    EXPECT_EQ(i.y, -3);
}
