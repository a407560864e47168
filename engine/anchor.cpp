/*
 * Turns an anchor number into its offset inside a box of the given size, in integers or floats.
 */
#include "engine/anchor.h"

namespace {

constexpr Anchor kFirstAnchor = 0;
constexpr Anchor kLastAnchor = 8;

bool is_anchor(Anchor anchor)
{
    return anchor >= kFirstAnchor && anchor <= kLastAnchor;
}

// Column and row of the anchor: 0 start, 1 middle, 2 end.
int column_of(Anchor anchor)
{
    return anchor % 3;
}
int row_of(Anchor anchor)
{
    return anchor / 3;
}

}  // namespace

Vector2i anchor_offset(Anchor anchor, const Vector2i& size)
{
    // Numbers outside 0 to 8 are rejected first, since % and / would make rows and columns from
    // them.
    if (!is_anchor(anchor))
        return Vector2i{0, 0};
    int column = column_of(anchor);
    int row = row_of(anchor);
    // Column 1 takes half the size and column 2 the whole: anchor 5 (column 2, row 1) on size (10,
    // 7) gives (10, 3).
    int x = column == 0 ? 0 : column == 1 ? size.x / 2 : size.x;
    int y = row == 0 ? 0 : row == 1 ? size.y / 2 : size.y;
    return Vector2i{x, y};
}

Vector2 anchor_offset(Anchor anchor, const Vector2& size)
{
    if (!is_anchor(anchor))
        return Vector2{0.0f, 0.0f};
    int column = column_of(anchor);
    int row = row_of(anchor);
    float x = column == 0 ? 0.0f : column == 1 ? size.x * 0.5f : size.x;
    float y = row == 0 ? 0.0f : row == 1 ? size.y * 0.5f : size.y;
    return Vector2{x, y};
}
