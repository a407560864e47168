// Brush masks generated from a shape's parameters. Every client generates the
// mask of every remote brush itself, so the same parameters must give the same
// bytes everywhere; the parameters come from the network and are bounded by
// the limits in engine/brush.h.
#pragma once

#include "engine/grayscale_buffer.h"

// A new mask owned by the caller, or null: for a shape other than 0..2, for
// parameters that are not finite, and for parameters beyond those limits.
GrayscaleBuffer* generate_brush_mask(int shape, int spikes, float radius, float hardness,
                                     float aspect_ratio, float angle);
