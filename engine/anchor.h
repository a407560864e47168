// The nine anchor points of a box, numbered in reading order from 0 (top left)
// to 8 (bottom right). Any other number, negative ones included, is no point
// and gives the offset (0, 0).
#pragma once

#include "engine/vector2.h"

using Anchor = int;

// Halves are integer divisions truncating toward zero.
Vector2i anchor_offset(Anchor anchor, const Vector2i& size);
Vector2 anchor_offset(Anchor anchor, const Vector2& size);
