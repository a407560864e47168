// Paints a grey coverage in one colour onto a 24- or 32-bit surface: the inner
// loop of showing a stroke. The caller has locked dst and clipped rect to dst
// and to the coverage shifted by the origin; nothing is checked per pixel.
#pragma once

#include "engine/color.h"
#include "engine/grayscale_buffer.h"
#include "engine/rect.h"

#include <SDL.h>

// For every pixel (x, y) of rect: a = c * opacity / 255 with c the coverage at
// (x - origin_x, y - origin_y); each colour byte = ((255 - a) * byte + a * k) / 255,
// truncating. The display surface `screen` takes its byte order from its pixel
// format, every other surface red, green, blue in its first three bytes.
void composite_coverage(SDL_Surface* dst, const Rect& rect, const GrayscaleBuffer& coverage,
                        int origin_x, int origin_y, const Color& color, unsigned opacity);
