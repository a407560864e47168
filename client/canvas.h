// The shared picture of the session: one 24-bit surface (red, green, blue in
// memory, rows at the surface's pitch) into which every committed stroke of
// every painter is composited with the canvas's own stroke buffer. The canvas
// owns both; others may read `surface` but change it only through this class.
#pragma once

#include "engine/brush.h"
#include "engine/rect.h"
#include "engine/stroke.h"
#include "engine/stroke_buffer.h"
#include "engine/surface.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

enum class PngSave { written, name_taken, failed };

class Canvas {
public:
    // A black surface of width x height; a surface SDL cannot make ends the
    // process with status 1. Start-up clears it right away.
    Canvas(int width, int height);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Draws a finished stroke; the view and the navigator are told of the
    // stroke's rectangle grown by half the brush size and cut to the canvas.
    // A brush without a mask changes nothing.
    void apply_stroke(const Stroke& stroke, const Brush& brush);
    // The whole picture becomes white; only the view is told.
    void clear();
    // False outside the canvas, rgb then untouched.
    bool get_pixel(int x, int y, uint8_t rgb[3]) const;
    // The whole picture as an 8-bit RGB PNG in a new file of that name:
    // name_taken, with no line, when any entry stands at the name already (a
    // dangling link too; it is left alone); failed, with the line "Error:
    // Couldn't write <file>", when the file cannot be made or written, and then
    // no file is left behind. libpng is handed the surface's own rows, and all
    // but libpng's working memory is at hand before the file is made. The
    // surface is unlocked on every way out.
    PngSave save_png(const std::string& file);
    // Copies the picture under screen_rect onto dst, canvas pixel (0, 0)
    // standing at (origin_x, origin_y) on dst.
    void draw(SDL_Surface* dst, const Rect& screen_rect, int origin_x, int origin_y);

    int width() const { return surface->w; }
    int height() const { return surface->h; }

    // Read directly by the navigator and the view.
    const SurfacePtr surface;

private:
    std::unique_ptr<StrokeBuffer> stroke_buffer;
};
