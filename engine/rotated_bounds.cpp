#include "engine/rotated_bounds.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds half up. Truncating (int)(v + 0.5) would pull negative offsets one
// pixel toward the centre, so even a turn by 0 would shrink the rectangle.
int round_half_up(float v)
{
    return static_cast<int>(std::floor(v + 0.5f));
}

Vector2i turn(int px, int py, const Vector2i& center, float degrees)
{
    // Differences in 64 bits: the corners may lie far apart in int.
    float dx = static_cast<float>(static_cast<long long>(px) - center.x);
    float dy = static_cast<float>(static_cast<long long>(py) - center.y);
    float r = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    float angle = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    float u = static_cast<float>(static_cast<double>(angle) +
                                 (static_cast<double>(degrees) + 180.0) * kPi / 180.0);
    float c = static_cast<float>(std::cos(static_cast<double>(u)));
    float n = static_cast<float>(std::sin(static_cast<double>(u)));
    // u is the turned angle plus a half turn, hence the signs.
    return Vector2i{center.x + round_half_up(-(r * c)), center.y - round_half_up(r * n)};
}

}  // namespace

Rect rotated_bounds(const Rect& rect, const Vector2i& center, float degrees)
{
    const int xs[4] = {rect.left, rect.right, rect.left, rect.right};
    const int ys[4] = {rect.top, rect.top, rect.bottom, rect.bottom};
    Vector2i first = turn(xs[0], ys[0], center, degrees);
    Rect bounds(first.x, first.y, first.x, first.y);
    for (int i = 1; i < 4; ++i) {
        Vector2i p = turn(xs[i], ys[i], center, degrees);
        bounds.left = std::min(bounds.left, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.right = std::max(bounds.right, p.x);
        bounds.bottom = std::max(bounds.bottom, p.y);
    }
    return bounds;
}

Rect rotated_bounds(const Rect& rect, Anchor anchor, int dx, int dy, float degrees)
{
    Vector2i size{rect.right - rect.left, rect.bottom - rect.top};
    Vector2i offset = anchor_offset(anchor, size);
    Vector2i center{rect.left + offset.x + dx, rect.top + offset.y + dy};
    return rotated_bounds(rect, center, degrees);
}
