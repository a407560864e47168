// Colour values: the RGB record every surface write uses, the HSV record of the
// pickers, the 252-step hue ramp and the tint-and-shade arithmetic of the panel.
// Plain values; the only state is the hue table, built once on first use.
#pragma once

#include <cstdint>

struct Color {
    uint8_t r;
    uint8_t g;
    uint8_t b;

    Color() : r(0), g(0), b(0) {}
    // Keeps the low 8 bits of each argument; no clamping.
    Color(int red, int green, int blue)
        : r(static_cast<uint8_t>(red)), g(static_cast<uint8_t>(green)),
          b(static_cast<uint8_t>(blue))
    {}

    // Moves each channel toward white by tint (0..255), then toward black by shade.
    void tint_and_shade(int shade, int tint);
};

inline bool operator==(const Color& a, const Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
inline bool operator!=(const Color& a, const Color& b)
{
    return !(a == b);
}

struct ColorHSV {
    uint8_t h;
    uint8_t s;
    uint8_t v;

    ColorHSV() : h(0), s(0), v(0) {}
};

// Ramp red, magenta, blue, cyan, green, yellow, red; 42 hue steps between
// neighbours. Hues 252..255 give the closing red. hue must not be negative.
Color hue_to_rgb(int hue);

// hue_to_rgb(hue), then tint_and_shade with shade v and tint s.
Color hsv_to_rgb(int hue, int s, int v);

// Hue on a 255-step circle red, yellow, green, cyan, blue; not the scale of hue_to_rgb.
ColorHSV rgb_to_hsv(const Color& c);
