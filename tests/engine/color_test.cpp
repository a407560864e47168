/*
 * Checks Color and its free colour functions against exact bytes: the constructor's wrap to eight
 * bits, tint_and_shade, the hue ramp of hue_to_rgb, hsv_to_rgb and rgb_to_hsv. Most tests loop
 * over a table of inputs and outputs and stream the failing input into the message.
 */
#include "engine/color.h"

#include <gtest/gtest.h>

namespace {

::testing::AssertionResult SameColor(const Color& actual, int r, int g, int b)
{
    if (actual.r == r && actual.g == g && actual.b == b)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
           << "), want (" << r << ", " << g << ", " << b << ")";
}

TEST(ColorTest, ConstructorKeepsLowEightBits)
{
    // Only the low byte of each argument is kept: 256 gives 0, -1 gives 255 and 300 gives 44.
    EXPECT_TRUE(SameColor(Color(256, -1, 300), 0, 255, 44));
    EXPECT_TRUE(SameColor(Color(), 0, 0, 0));
}

TEST(ColorTest, TintAndShade)
{
    struct Case {
        Color in;
        int shade, tint;
        int r, g, b;
    };
    // Tint 255 raises every channel to 255, and shade 255 then scales by 0, so shade wins. In the
    // last case green gives t = (32640 + 12700) / 255 = 177, then 191 * 177 / 255 = 132.
    const Case cases[] = {
        {Color(12, 200, 77), 0, 0, 12, 200, 77},      // unchanged
        {Color(12, 200, 77), 0, 255, 255, 255, 255},  // white
        {Color(12, 200, 77), 255, 0, 0, 0, 0},        // black
        {Color(12, 200, 77), 255, 255, 0, 0, 0},      // shade wins over tint
        // t = (128 * 255 + c * 127) / 255, then (255 - 64) * t / 255, truncating
        {Color(0, 100, 255), 64, 128, 95, 132, 191},
    };
    for (const Case& c : cases) {
        Color color = c.in;
        color.tint_and_shade(c.shade, c.tint);
        EXPECT_TRUE(SameColor(color, c.r, c.g, c.b)) << "shade " << c.shade << " tint " << c.tint;
    }
}

TEST(ColorTest, HueRamp)
{
    struct Case {
        int hue, r, g, b;
    };
    // Red, magenta, blue, cyan, green and yellow fall 42 hues apart, and red returns at 252; hues
    // 252 to 255 all stay pure red.
    const Case cases[] = {
        {0, 255, 0, 0},   {21, 255, 0, 127},  {42, 255, 0, 255}, {63, 127, 0, 255},
        {84, 0, 0, 255},  {126, 0, 255, 255}, {168, 0, 255, 0},  {210, 255, 255, 0},
        {251, 255, 6, 0}, {252, 255, 0, 0},   {253, 255, 0, 0},  {254, 255, 0, 0},
        {255, 255, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameColor(hue_to_rgb(c.hue), c.r, c.g, c.b)) << "hue " << c.hue;
}

TEST(ColorTest, HueRampIsContinuousIntoTheClosingRed)
{
    // Every hue stays within one ramp step of its neighbour, up to and past 252.
    Color previous = hue_to_rgb(0);
    // One step moves a channel by about 255 / 42, so a sum of 7 allows a single step with
    // rounding.
    for (int hue = 1; hue <= 255; ++hue) {
        const Color c = hue_to_rgb(hue);
        EXPECT_LE(std::abs(int(c.r) - previous.r) + std::abs(int(c.g) - previous.g) +
                      std::abs(int(c.b) - previous.b),
                  7)
            << "hue " << hue;
        previous = c;
    }
}

TEST(ColorTest, HsvToRgbAppliesTintThenShade)
{
    // The second argument of hsv_to_rgb acts as tint and its third as shade.
    for (int hue : {0, 17, 42, 100, 251, 255})
        EXPECT_EQ(hsv_to_rgb(hue, 0, 0), hue_to_rgb(hue)) << "hue " << hue;
    EXPECT_TRUE(SameColor(hsv_to_rgb(0, 255, 0), 255, 255, 255));
    EXPECT_TRUE(SameColor(hsv_to_rgb(84, 0, 255), 0, 0, 0));
    Color expected = hue_to_rgb(63);
    expected.tint_and_shade(40, 90);
    EXPECT_EQ(hsv_to_rgb(63, 90, 40), expected);
}

TEST(ColorTest, RgbToHsv)
{
    struct Case {
        Color in;
        int h, s, v;
    };
    // Value is the largest channel and saturation is 255 * (max - min) / max, so (10, 160, 50)
    // gives 255 * 150 / 160 = 239.
    const Case cases[] = {
        {Color(0, 0, 0), 0, 0, 0},
        {Color(77, 77, 77), 0, 0, 77},
        {Color(255, 0, 0), 0, 255, 255},
        {Color(0, 255, 0), 85, 255, 255},
        {Color(0, 0, 255), 170, 255, 255},
        {Color(255, 255, 0), 42, 255, 255},  // red wins the tie, (255 * 255 / 255) / 6
        // red case with g < b: (255 * -100 / 200) / 6 = -127 / 6 = -21, low byte 235
        {Color(200, 0, 100), 235, 255, 200},
        // green case: (255 * (50 - 10) / 150 + 510) / 6 = (68 + 510) / 6 = 96
        {Color(10, 160, 50), 96, 239, 160},
    };
    for (const Case& c : cases) {
        const ColorHSV hsv = rgb_to_hsv(c.in);
        EXPECT_EQ(hsv.h, c.h) << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b);
        EXPECT_EQ(hsv.s, c.s);
        EXPECT_EQ(hsv.v, c.v);
    }
}

}  // namespace
