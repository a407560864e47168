// Strokes and the even spacing of paintbrush dabs along them. StrokeInterpolator
// spaces a stroke point by point while it is drawn, interpolate_stroke a finished
// one; both follow the same rule, so the live preview and the final rendering
// stamp the same positions.
#pragma once

#include "engine/float_mode.h"
#include "engine/rect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct Dab {
    uint32_t time;   // SDL_GetTicks when this record was made
    float x;         // canvas column
    float y;         // canvas row
    float pressure;  // 1.0 for every point the client makes
};

// Canvas coordinates become ints only after clamping to this range (NaN to the
// low end), so later sums such as x + 1 cannot overflow.
constexpr float kMaxCanvasCoordinate = 1073741824.0f;  // 2^30

// A float canvas coordinate as an int, truncated toward zero, clamped as above.
int canvas_coordinate_to_int(float v);

class Stroke {
public:
    Stroke();

    // Grows the bounds to cover the point in whole pixels, then appends it.
    void add(const Dab& dab);

    const std::vector<Dab>& points() const { return dabs; }
    // {0, 0, 0, 0} while there is no point; right and bottom exclusive.
    const Rect& bbox() const { return bounds; }
    std::size_t size() const { return dabs.size(); }

private:
    std::vector<Dab> dabs;
    Rect bounds;
};

// Spaced points emitted for one segment at most: a segment between points a
// billion pixels apart from a remote client must cost milliseconds, not hours.
constexpr long kMaxSpacedDabsPerSegment = 65536;

class StrokeInterpolator {
public:
    // spacing: distance between spaced points at pressure 1.
    explicit StrokeInterpolator(float spacing);

    // Appends the spaced points that the segment up to dab brings; the first
    // point ever given is emitted as it is.
    void add(const Dab& dab);

    // The spaced points so far; the caller reads those appended since its last look.
    std::vector<Dab>& output() { return spaced_dabs; }
    // Distance travelled since the last spaced point.
    float carried() const { return carry; }

private:
    float spacing;
    float carry;
    std::vector<Dab> spaced_dabs;
    std::vector<Dab> input_dabs;
};

// The spaced points of a whole stroke; equal to feeding its points one by one to
// a new StrokeInterpolator, except for the time stamps of the spaced points.
std::vector<Dab> interpolate_stroke(const Stroke& stroke, float spacing);
