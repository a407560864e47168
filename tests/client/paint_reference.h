// Pixels as the engine alone computes them, to hold the client's canvas
// against, and an independent reading of PNG files (ImageMagick's convert).
#pragma once

#include "engine/brush.h"
#include "engine/stroke.h"
#include "engine/stroke_buffer.h"
#include "engine/surface.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// The packed rows of a 24-bit surface: width * 3 bytes per row, pitch dropped.
inline std::string packed_rgb(SDL_Surface* s)
{
    std::string out;
    const size_t row = static_cast<size_t>(s->w) * 3;
    out.reserve(row * static_cast<size_t>(s->h));
    for (int y = 0; y < s->h; ++y)
        out.append(static_cast<const char*>(s->pixels) + static_cast<size_t>(y) * s->pitch, row);
    return out;
}

// A white picture into which each stroke is stamped and composited over the
// whole surface: no rectangle of the canvas's own is involved.
class ReferencePicture {
public:
    ReferencePicture(int width, int height)
        : surface(create_surface(width, height)), buffer(width, height)
    {
        SDL_FillRect(surface.get(), nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
    }

    void paint(const Stroke& stroke, const Brush& brush)
    {
        const Rect all(0, 0, surface->w, surface->h);
        buffer.clear(all);
        buffer.set_brush(&brush);
        buffer.render(stroke, brush);
        buffer.composite(surface.get(), all, 0, 0);
    }

    std::string rgb() const { return packed_rgb(surface.get()); }

    SurfacePtr surface;
    StrokeBuffer buffer;
};

inline Stroke make_stroke(const std::vector<std::pair<float, float>>& points)
{
    Stroke s;
    for (const auto& p : points)
        s.add(Dab{0, p.first, p.second, 1.0f});
    return s;
}

struct DecodedImage {
    bool ok = false;
    int width = 0;
    int height = 0;
    int bit_depth = 0;
    int color_type = -1;
    std::string rgb;  // packed rows as convert decodes them
};

inline uint32_t big_endian32(const std::string& b, size_t at)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3]));
}

// The header fields from the file's IHDR chunk, the pixels through
// /usr/bin/convert as a binary PPM.
inline DecodedImage decode_png(const std::string& png_path, const std::string& work_dir)
{
    DecodedImage img;
    const std::string file = test_support::read_file(png_path);
    static const char signature[] = "\x89PNG\r\n\x1a\n";
    if (file.size() < 33 || file.compare(0, 8, std::string(signature, 8)) != 0 ||
        file.compare(12, 4, "IHDR") != 0)
        return img;
    img.bit_depth = static_cast<uint8_t>(file[24]);
    img.color_type = static_cast<uint8_t>(file[25]);

    const std::string ppm_path = work_dir + "/decoded.ppm";
    const test_support::ProcessResult r = test_support::run_process(
        {"/usr/bin/convert", png_path, "-depth", "8", ppm_path}, "", 60000);
    if (r.status != 0 || r.timed_out)
        return img;
    const std::string ppm = test_support::read_file(ppm_path);
    // "P6\n<w> <h>\n<max>\n" then the pixels
    int w = 0, h = 0, max = 0, used = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255)
        return img;
    const size_t start = static_cast<size_t>(used) + 1;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
    if (ppm.size() != start + bytes)
        return img;
    img.width = w;
    img.height = h;
    img.rgb = ppm.substr(start);
    img.ok = static_cast<uint32_t>(w) == big_endian32(file, 16) &&
             static_cast<uint32_t>(h) == big_endian32(file, 20);
    return img;
}
