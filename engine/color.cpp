#include "engine/color.h"

namespace {

constexpr int kHueSteps = 42;  // hue steps between neighbouring ramp entries
constexpr int kRampEntries = 7;

const Color* hue_table()
{
    // Built once, on first use, under the one-time initialisation of a local static.
    static const Color table[kRampEntries] = {
        Color(255, 0, 0), Color(255, 0, 255), Color(0, 0, 255), Color(0, 255, 255),
        Color(0, 255, 0), Color(255, 255, 0), Color(255, 0, 0),
    };
    return table;
}

uint8_t tint_and_shade_channel(int c, int shade, int tint)
{
    const int t = (tint * 255 + c * (255 - tint)) / 255;
    return static_cast<uint8_t>((255 - shade) * t / 255);
}

}  // namespace

void Color::tint_and_shade(int shade, int tint)
{
    r = tint_and_shade_channel(r, shade, tint);
    g = tint_and_shade_channel(g, shade, tint);
    b = tint_and_shade_channel(b, shade, tint);
}

Color hue_to_rgb(int hue)
{
    const Color* table = hue_table();
    if (hue < 0)
        hue = 0;
    const int i = hue / kHueSteps;
    // Hues 252..255 would blend toward an eighth entry: they stay the closing red.
    if (i >= kRampEntries - 1)
        return table[kRampEntries - 1];
    const int w = hue - kHueSteps * i;
    const Color& a = table[i];
    const Color& b = table[i + 1];
    return Color(((kHueSteps - w) * a.r + w * b.r) / kHueSteps,
                 ((kHueSteps - w) * a.g + w * b.g) / kHueSteps,
                 ((kHueSteps - w) * a.b + w * b.b) / kHueSteps);
}

Color hsv_to_rgb(int hue, int s, int v)
{
    Color c = hue_to_rgb(hue);
    c.tint_and_shade(v, s);
    return c;
}

ColorHSV rgb_to_hsv(const Color& c)
{
    const int r = c.r;
    const int g = c.g;
    const int b = c.b;
    int max = r;
    if (g > max)
        max = g;
    if (b > max)
        max = b;
    int min = r;
    if (g < min)
        min = g;
    if (b < min)
        min = b;

    const int v = max;
    const int s = max == 0 ? 0 : (max - min) * 255 / max;
    int h = 0;
    if (max != min) {
        const int range = max - min;
        if (max == r)
            h = (255 * (g - b) / range) / 6;
        else if (max == g)
            h = (255 * (b - r) / range + 510) / 6;
        else
            h = (255 * (r - g) / range + 1020) / 6;
    }

    ColorHSV out;
    // Low 8 bits: a negative red-case hue wraps into the top of the byte range.
    out.h = static_cast<uint8_t>(h & 0xff);
    out.s = static_cast<uint8_t>(s);
    out.v = static_cast<uint8_t>(v);
    return out;
}
