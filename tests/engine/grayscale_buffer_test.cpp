/*
 * Exercises GrayscaleBuffer, a width by height grid of bytes: construction and fill, clipped
 * rectangle fills, four blend modes and their placement at any offset, conversion from an SDL
 * surface, and the assertions that guard at() and unknown modes. values() flattens a buffer so
 * each case compares the whole grid at once.
 */
#include "engine/grayscale_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> values(const GrayscaleBuffer& b)
{
    // Copies width * height bytes in storage order, so each expected vector is listed row by row.
    return std::vector<int>(b.data.get(), b.data.get() + b.width * b.height);
}

TEST(GrayscaleBufferTest, ConstructAndFill)
{
    GrayscaleBuffer b(3, 2, 9);
    EXPECT_EQ(b.width, 3);
    EXPECT_EQ(b.height, 2);
    EXPECT_EQ(values(b), std::vector<int>(6, 9));
    b.fill(200);
    EXPECT_EQ(values(b), std::vector<int>(6, 200));
    // at(x, y) maps to data[y * width + x], here 1 * 3 + 2 = 5.
    b.at(2, 1) = 5;
    EXPECT_EQ(b.data[5], 5);  // the last value of data
    b.at(1, 0) = 6;
    EXPECT_EQ(b.data[1], 6);
}

TEST(GrayscaleBufferTest, FillRectClips)
{
    struct Case {
        Rect rect;
        std::vector<int> want;
    };
    // A Rect runs from left and top up to but not including right and bottom: (1, 0, 3, 1) fills
    // indices 1 and 2, (-5, 1, 2, 99) clips to columns 0 and 1 of rows 1 and 2, and a right below
    // left fills nothing.
    const Case cases[] = {
        {Rect(1, 0, 3, 1), {0, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Rect(-5, 1, 2, 99), {0, 0, 0, 0, 7, 7, 0, 0, 7, 7, 0, 0}},  // partly outside
        {Rect(4, 0, 9, 3), std::vector<int>(12, 0)},                 // wholly outside
        {Rect(2, 2, 1, 3), std::vector<int>(12, 0)},                 // empty
    };
    for (const Case& c : cases) {
        GrayscaleBuffer b(4, 3, 0);
        b.fill_rect(c.rect, 7);
        EXPECT_EQ(values(b), c.want) << c.rect.left << "," << c.rect.top;
    }
}

TEST(GrayscaleBufferTest, BlendModes)
{
    struct Case {
        int mode;
        int d, s, want;
    };
    // Mode 1 adds s / 4 and saturates: 10 + 9 / 4 = 12, 0 + 3 / 4 = 0, and 250 + 50 is capped at
    // 255. Mode 2 adds with the same cap; mode 3 subtracts with a floor of 0.
    const Case cases[] = {
        {0, 90, 13, 13},                                                       // copy
        {1, 250, 200, 255}, {1, 0, 3, 0},    {1, 0, 255, 63}, {1, 10, 9, 12},  // add a quarter
        {2, 200, 100, 255}, {2, 10, 20, 30},                                   // add
        {3, 10, 20, 0},     {3, 30, 20, 10},                                   // subtract
    };
    for (const Case& c : cases) {
        GrayscaleBuffer dst(1, 1, static_cast<uint8_t>(c.d));
        GrayscaleBuffer src(1, 1, static_cast<uint8_t>(c.s));
        dst.blend(src, 0, 0, c.mode);
        EXPECT_EQ(dst.data[0], c.want) << "mode " << c.mode << " d " << c.d << " s " << c.s;
    }
}

TEST(GrayscaleBufferTest, FiveFullQuarterStampsSaturate)
{
    GrayscaleBuffer dst(1, 1, 0);
    GrayscaleBuffer src(1, 1, 255);
    // Each stamp adds 255 / 4 = 63, so the fifth would reach 315 and is capped at 255.
    const int want[] = {63, 126, 189, 252, 255};
    for (int w : want) {
        dst.blend(src, 0, 0, GrayscaleBuffer::ADD_QUARTER);
        EXPECT_EQ(dst.data[0], w);
    }
}

TEST(GrayscaleBufferTest, BlendPlacementClipsToBothBuffers)
{
    // A 3 x 2 source of distinct values placed on a 4 x 3 buffer.
    GrayscaleBuffer src(3, 2, 0);
    for (int i = 0; i < 6; ++i)
        src.data[i] = static_cast<uint8_t>(i + 1);
    struct Case {
        int x, y;
        std::vector<int> want;
    };
    // A negative offset starts the copy inside the source, and offsets near the int limits must
    // write nothing.
    const Case cases[] = {
        {0, 0, {1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0}},
        {2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},    // right and bottom cut
        {-1, -1, {5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // from source column 1, row 1
        {-3, 0, std::vector<int>(12, 0)},
        {4, 0, std::vector<int>(12, 0)},
        {0, 3, std::vector<int>(12, 0)},
        {-2000000000, 2000000000, std::vector<int>(12, 0)},
        {2147483647, -2147483647 - 1, std::vector<int>(12, 0)},
    };
    for (const Case& c : cases) {
        GrayscaleBuffer dst(4, 3, 0);
        dst.blend(src, c.x, c.y, GrayscaleBuffer::COPY);
        EXPECT_EQ(values(dst), c.want) << "at " << c.x << "," << c.y;
    }
}

TEST(GrayscaleBufferTest, FromSurface)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // 32-bit RGBA; rows padded beyond width * 4 by a pitch of our own.
    const int w = 5;
    const int pitch = 28;
    std::vector<Uint8> pixels(static_cast<size_t>(pitch) * 2, 0xee);
    SDL_Surface* s = SDL_CreateRGBSurfaceFrom(pixels.data(), w, 2, 32, pitch, 0x000000ff,
                                              0x0000ff00, 0x00ff0000, 0xff000000);
    ASSERT_TRUE(s);
    const Uint8 px[][4] = {{0, 0, 0, 255},      {255, 255, 255, 255}, {128, 128, 128, 255},
                           {0, 0, 0, 0},        {30, 60, 90, 128},    {10, 20, 30, 255},
                           {100, 100, 100, 10}, {0, 255, 0, 255},     {1, 1, 1, 255},
                           {254, 254, 254, 255}};
    // Pixel i goes to row i / w at that row's pitch offset, so bytes 20 to 27 of each row keep
    // 0xee and must be skipped.
    for (int i = 0; i < 10; ++i) {
        Uint8* p = pixels.data() + (i / w) * pitch + (i % w) * 4;
        for (int k = 0; k < 4; ++k)
            p[k] = px[i][k];
    }
    GrayscaleBuffer b(s);
    SDL_FreeSurface(s);
    SDL_Quit();
    // Worked: pixel (30, 60, 90, 128) gives (255 - 60) * 128 / 255 = 97, and a pixel with alpha 0
    // gives 0.
    EXPECT_EQ(b.width, 5);
    EXPECT_EQ(b.height, 2);
    // (255 - (r + g + b) / 3) * a / 255
    EXPECT_EQ(values(b), (std::vector<int>{255, 0, 127, 0, 97, 235, 6, 170, 254, 1}));
}

using GrayscaleBufferDeathTest = ::testing::Test;

TEST(GrayscaleBufferDeathTest, UnknownBlendModeAsserts)
{
    GrayscaleBuffer dst(4, 4, 0);
    GrayscaleBuffer src(2, 2, 0);
    // The mode is checked before any clipping, so a placement wholly outside the buffer or a
    // negative mode still fails the assertion.
    EXPECT_DEATH(
        dst.blend(src, 1, 1, 7),
        "engine/grayscale_buffer\\.cpp:[0-9]+: Assertion `!\"Unknown blend mode\"' failed");
    EXPECT_DEATH(dst.blend(src, 100, 100, 7), "Unknown blend mode");  // wholly outside
    EXPECT_DEATH(dst.blend(src, 0, 0, -1), "Unknown blend mode");
}

TEST(GrayscaleBufferDeathTest, AtOutsideAsserts)
{
    GrayscaleBuffer b(3, 2, 0);
    // One past the last column or row, or a negative coordinate, fails the bounds assertion.
    const char* text = "engine/grayscale_buffer\\.h:[0-9]+: Assertion `x >= 0 && x < width && y >= "
                       "0 && y < height' "
                       "failed";
    EXPECT_DEATH(b.at(3, 0), text);
    EXPECT_DEATH(b.at(0, 2), text);
    EXPECT_DEATH(b.at(-1, 0), text);
}

}  // namespace
