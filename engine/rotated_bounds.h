// The bounding rectangle of a Rect turned about a point, clockwise on a
// display whose y axis points down. Right and bottom are taken as corner
// coordinates, like left and top.
#pragma once

#include "engine/anchor.h"
#include "engine/rect.h"
#include "engine/vector2.h"

Rect rotated_bounds(const Rect& rect, const Vector2i& center, float degrees);
// Turns about the rectangle's anchor point moved by (dx, dy).
Rect rotated_bounds(const Rect& rect, Anchor anchor, int dx, int dy, float degrees);
