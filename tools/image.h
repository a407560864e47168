// An 8-bit RGBA picture in memory, rows top to bottom, 4 bytes per pixel in
// the order red, green, blue, alpha; what the generator draws into and writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r, g, b, a;
};

struct Image {
    int width;
    int height;
    std::vector<uint8_t> pixels;

    Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}

    void set(int x, int y, Rgba c)
    {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
    Rgba get(int x, int y) const
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    }
};

// Writes an 8-bit PNG, RGB when every pixel is opaque and RGBA otherwise;
// false with a line on stderr when it cannot.
bool write_png(const Image& image, const std::string& path);
