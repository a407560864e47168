// Brush masks generated from a shape's parameters. Every client generates the
// mask of every remote brush itself, so the same parameters must give the same
// bytes everywhere; the parameters come from the network and are bounded by
// the limits below.
#pragma once

#include "engine/grayscale_buffer.h"

#include <memory>

// Limits on generated masks, which remote clients choose. The panel stays far
// inside them (radius 0.1..48, spikes 2..20, aspect ratio 1..20: at most a
// 137 x 137 mask). The work bound counts the cost of a mask value, about
// spikes + 20 units with more than two spikes (an atan2 and up to spikes / 2
// turns) and 10 without; 2.8e8 units keep every accepted mask under about a
// quarter of a second here. Anything beyond gives no mask.
constexpr double kMaxBrushRadius = 1000.0;
constexpr int kMaxBrushMaskSide = 4001;
constexpr int kMaxBrushSpikes = 360;
constexpr double kMaxBrushMaskWork = 2.8e8;

// A new mask owned by the caller, or null: for a shape other than 0..2, for
// parameters that are not finite, and for parameters beyond the limits above.
std::unique_ptr<GrayscaleBuffer> generate_brush_mask(int shape, int spikes, float radius,
                                                     float hardness, float aspect_ratio,
                                                     float angle);
