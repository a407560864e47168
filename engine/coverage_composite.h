// Paints a grey coverage in one colour onto a 24- or 32-bit surface: the inner
// loop of showing a stroke. The caller has locked dst and clipped rect to dst
// and to the coverage shifted by the origin; nothing is checked per pixel.
#pragma once

#include "engine/color.h"
#include "engine/grayscale_buffer.h"
#include "engine/rect.h"
#include "engine/row_kernels.h"

#include <SDL.h>

// The columns [left, right) of one coverage row outside which all its values
// are 0; empty when left >= right.
struct CoverageSpan {
    int left;
    int right;
};

// For every pixel (x, y) of rect: a = c * opacity / 255 with c the coverage at
// (x - origin_x, y - origin_y); each colour byte = ((255 - a) * byte + a * k) / 255,
// truncating. The display surface `screen` takes its byte order from its pixel
// format, every other surface red, green, blue in its first three bytes.
// Pixels whose a is 0 keep their bytes, as the formula does, and are skipped:
// spans, when given, hold one CoverageSpan per coverage row, and only their
// columns are read.
void composite_coverage(SDL_Surface* dst, const Rect& rect, const GrayscaleBuffer& coverage,
                        const CoverageSpan* spans, int origin_x, int origin_y, const Color& color,
                        uint8_t opacity, RowPath path = kFastRowPath);
