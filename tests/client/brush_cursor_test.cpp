// The brush outline cursor: its bitmaps for given masks, and the cursor the
// panel makes current from the local brush.
#include "client/brush_cursor.h"

#include "tests/client/client_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One character per cursor pixel: '.' transparent, '#' black, 'o' white.
std::vector<std::string> picture(int width, int height, const uint8_t* data, const uint8_t* mask)
{
    const int bytes_per_row = width / 8;
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const int i = y * bytes_per_row + x / 8;
            const int bit = 0x80 >> (x % 8);
            row += !(mask[i] & bit) ? '.' : (data[i] & bit) ? '#' : 'o';
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> picture(const BrushCursorBitmaps& b)
{
    EXPECT_EQ(b.data.size(), b.mask.size());
    EXPECT_EQ(b.data.size(), size_t(b.width / 8 * b.height));
    return picture(b.width, b.height, b.data.data(), b.mask.data());
}

// The default brush, a soft circle of radius 10 whose values pass 64 about six
// pixels from the centre.
const std::vector<std::string> kDefaultBrushCursor = {
    "........................", "........................", "........................",
    "........................", "........o#o#o...........", "......#o#o#o#o#.........",
    ".....#o.......o#........", ".....o....#....o........", "....o#....#....#o.......",
    "....#o....o....o#.......", "....o#.##o#o##.#o.......", "....#o....o....o#.......",
    "....o#....#....#o.......", ".....o....#....o........", ".....#o.......o#........",
    "......#o#o#o#o#.........", "........o#o#o...........", "........................",
    "........................", "........................", "........................",
};

TEST(BrushCursorBitmaps, DefaultBrushShowsRingAndCross)
{
    Brush brush;
    ASSERT_NE(brush.mask_buffer, nullptr);
    ASSERT_EQ(brush.mask_buffer->width, 21);
    const BrushCursorBitmaps b = brush_cursor_bitmaps(*brush.mask_buffer);
    EXPECT_EQ(b.width, 24);
    EXPECT_EQ(b.height, 21);
    EXPECT_EQ(b.hot_x, 10);
    EXPECT_EQ(b.hot_y, 10);
    EXPECT_EQ(picture(b), kDefaultBrushCursor);
}

// A mask of one value everywhere.
struct MaskCase {
    const char* name;
    int width;
    int height;
    int fill;
    std::vector<std::string> expected;
};

// gtest lists each parameter; printed as raw bytes its padding would be read
// uninitialised.
void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << c.name;
}

class CraftedMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(CraftedMask, Bitmaps)
{
    const MaskCase& c = GetParam();
    GrayscaleBuffer mask(c.width, c.height, uint8_t(c.fill));
    const BrushCursorBitmaps b = brush_cursor_bitmaps(mask);
    EXPECT_EQ(b.width, 8 * (c.width / 8 + 1));
    EXPECT_EQ(b.hot_x, c.width / 2);
    EXPECT_EQ(b.hot_y, c.height / 2);
    EXPECT_EQ(picture(b), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, CraftedMask,
    ::testing::Values(
        // Values that never cross 64 leave only the cross, from 8 pixels up.
        MaskCase{"AllAboveGivesCrossOnly",
                 9,
                 9,
                 200,
                 {"................", "....#...........", "....#...........", "....o...........",
                  ".##o#o##........", "....o...........", "....#...........", "....#...........",
                  "................"}},
        MaskCase{"EightSquareHasCross",
                 8,
                 8,
                 0,
                 {"................", "....#...........", "....#...........", "....o...........",
                  ".##o#o##........", "....o...........", "....#...........", "....#..........."}},
        MaskCase{"SevenWideHasNoCross", 7, 20, 255, std::vector<std::string>(20, "........")},
        MaskCase{"SevenHighHasNoCross", 20, 7, 255,
                 std::vector<std::string>(7, "........................")},
        MaskCase{"OnePixel", 1, 1, 255, {"........"}},
        MaskCase{"TwoWideNoOutline", 2, 5, 0, std::vector<std::string>(5, "........")}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

TEST(BrushCursorBitmaps, ExactlySixtyFourCountsOnNeitherSide)
{
    // Row 1 reads 0, 64, 200, 64, 0: each inner pixel's left and right
    // neighbours decide, the pixel's own value is not read.
    GrayscaleBuffer mask(5, 3, 0);
    const uint8_t row[5] = {0, 64, 200, 64, 0};
    for (int x = 0; x < 5; ++x)
        mask.at(x, 1) = row[x];
    const BrushCursorBitmaps b = brush_cursor_bitmaps(mask);
    // x = 1: 0 | 200 crosses; x = 2: 64 | 64 neither; x = 3: 200 | 0 crosses.
    // Up and down neighbours are 0 | 0. White where x + y is even.
    EXPECT_EQ(picture(b), (std::vector<std::string>{"........", ".o.o....", "........"}));
}

TEST(BrushCursorBitmaps, BorderRowsAndColumnsAreNeverOutline)
{
    // A bright border around a dark inside: only inner pixels may be outline.
    GrayscaleBuffer mask(4, 4, 255);
    mask.fill_rect(Rect(1, 1, 3, 3), 0);
    const std::vector<std::string> rows = picture(brush_cursor_bitmaps(mask));
    EXPECT_EQ(rows[0], "........");
    EXPECT_EQ(rows[3], "........");
    for (const std::string& r : rows) {
        EXPECT_EQ(r[0], '.');
        EXPECT_EQ(r[3], '.');
    }
    // (1, 1): left 255, right 0 -> outline, white (1 + 1 even); (2, 1) black.
    EXPECT_EQ(rows[1], ".o#.....");
    EXPECT_EQ(rows[2], ".#o.....");
}

// The cursor the panel makes: SDL keeps its own copy of the bitmaps.
using BrushCursor = ClientPanelTest;

std::vector<std::string> current_cursor_picture()
{
    SDL_Cursor* c = SDL_GetCursor();
    return picture(c->area.w, c->area.h, c->data, c->mask);
}

TEST_F(BrushCursor, StartUpShowsDefaultBrushOutline)
{
    SDL_Cursor* c = SDL_GetCursor();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, world.default_cursor);
    EXPECT_EQ(c->area.w, 24);
    EXPECT_EQ(c->area.h, 21);
    EXPECT_EQ(c->hot_x, 10);
    EXPECT_EQ(c->hot_y, 10);
    EXPECT_EQ(current_cursor_picture(), kDefaultBrushCursor);
}

TEST_F(BrushCursor, RadiusFiveBuildsOneBelowKeepsTheLast)
{
    controller->set_radius(20.0f);
    SDL_Cursor* large = SDL_GetCursor();
    ASSERT_EQ(local_brush->mask_buffer->width, 41);
    EXPECT_EQ(large->area.w, 48);
    EXPECT_EQ(large->area.h, 41);
    const std::vector<std::string> large_picture =
        picture(brush_cursor_bitmaps(*local_brush->mask_buffer));
    EXPECT_EQ(current_cursor_picture(), large_picture);

    controller->set_radius(4.999f);
    EXPECT_EQ(SDL_GetCursor(), large) << "below 5 the cursor is not rebuilt";
    EXPECT_EQ(current_cursor_picture(), large_picture);
    EXPECT_EQ(local_brush->mask_buffer->width, 11) << "but the brush itself changed";

    controller->set_radius(5.0f);
    SDL_Cursor* small = SDL_GetCursor();
    EXPECT_NE(small, large);
    EXPECT_EQ(small->area.w, 16);
    EXPECT_EQ(small->area.h, 11);
    EXPECT_EQ(small->hot_x, 5);
    EXPECT_EQ(small->hot_y, 5);
    EXPECT_EQ(current_cursor_picture(), picture(brush_cursor_bitmaps(*local_brush->mask_buffer)));
}

TEST_F(BrushCursor, ManyRebuildsReleaseTheOldCursors)
{
    // Each rebuild frees the cursor made before; under the leak checker a kept
    // one would show. The last one goes with the panel.
    for (int i = 0; i < 50; ++i)
        controller->set_radius(6.0f + float(i % 5));
    EXPECT_EQ(SDL_GetCursor()->area.w, 8 * (local_brush->mask_buffer->width / 8 + 1));
}

}  // namespace
