// Turns strokes into paint: stamps a brush mask at stroke points into a grey
// coverage buffer as large as the canvas and composites that coverage in the
// brush colour onto a surface. Owns the coverage, the stroke in progress and its
// interpolator; the brush is the caller's and must outlive its use here. Only
// the buffer writes its coverage: it keeps, for every row, the columns outside
// which the row is 0, and clears and composites no other values.
#pragma once

#include "engine/brush.h"
#include "engine/coverage_composite.h"
#include "engine/grayscale_buffer.h"
#include "engine/rect.h"
#include "engine/stroke.h"

#include <SDL.h>

#include <memory>
#include <vector>

class StrokeBuffer {
public:
    // Coverage of width x height, all 0; no brush yet.
    StrokeBuffer(int width, int height);
    ~StrokeBuffer();
    StrokeBuffer(const StrokeBuffer&) = delete;
    StrokeBuffer& operator=(const StrokeBuffer&) = delete;

    // The brush add stamps with and composite paints with; not owned, only read.
    void set_brush(const Brush* brush);
    // Sets the coverage inside rect (clipped) to 0.
    void clear(const Rect& rect);
    // Adds one point of the stroke in progress and stamps what it brings.
    void add(const Dab& dab);
    // Ends the stroke in progress: coverage all 0, no points, no interpolator.
    void finish();
    // Stamps a whole finished stroke with brush b; the buffer's own brush,
    // stroke and interpolator are not used.
    void render(const Stroke& stroke, const Brush& b);
    // Paints the coverage at (x - origin_x, y - origin_y) into pixel (x, y) of dst
    // for every pixel of rect, in the brush colour scaled by its opacity. The
    // caller clips rect to dst and to the shifted coverage; rect.left < 0 is fatal.
    void composite(SDL_Surface* dst, const Rect& rect, int origin_x, int origin_y);

    const GrayscaleBuffer& coverage_buffer() const { return *coverage; }
    const Stroke& current_stroke() const { return *stroke; }
    const Brush* current_brush() const { return brush; }
    int width() const { return coverage->width; }
    int height() const { return coverage->height; }

private:
    // Finds, for each row of mask, the columns that a stamp of it raises.
    void measure(const GrayscaleBuffer& mask);
    // Stamps mask centred on (x, y), with the columns measure found for it.
    void stamp(const GrayscaleBuffer& mask, float x, float y);
    void stamp_all(const GrayscaleBuffer& mask, std::vector<Dab>::const_iterator first,
                   std::vector<Dab>::const_iterator last);

    std::unique_ptr<GrayscaleBuffer> coverage;
    std::unique_ptr<Stroke> stroke;
    const Brush* brush;
    std::unique_ptr<StrokeInterpolator> interpolator;
    // Per coverage row, the columns outside which it is 0: every stamp widens
    // them, clearing narrows them where it can.
    std::vector<CoverageSpan> stamped;
    // Per row of the mask being stamped, the columns of values of 4 and more;
    // smaller ones add 0.
    std::vector<CoverageSpan> mask_rows;
};
