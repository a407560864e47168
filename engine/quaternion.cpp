/*
 * Quaternion arithmetic kept in float, with square roots and trigonometry done in double and then
 * narrowed. slerp relies on normalize both in its near-linear branch and for the direction it
 * turns toward. to_matrix fills only the rotation block of a zeroed Matrix.
 */
#include "engine/quaternion.h"

#include <cmath>

namespace {

// Above this dot product the arc is too short for acos to be accurate.
constexpr float kLinearThreshold = 0.995f;

}  // namespace

float Quaternion::length() const
{
    float s = w * w + x * x + y * y + z * z;
    return static_cast<float>(std::sqrt(static_cast<double>(s)));
}

void Quaternion::normalize()
{
    float l = length();
    if (l == 0.0f)
        return;
    w /= l;
    x /= l;
    y /= l;
    z /= l;
}

Matrix Quaternion::to_matrix() const
{
    Matrix m;
    // The rotation block of the quaternion, column-major; values[15] is 1 and the translation
    // stays zero from Matrix().
    m.values[0] = 1.0f - 2.0f * (y * y + z * z);
    m.values[1] = 2.0f * (x * y + w * z);
    m.values[2] = 2.0f * (x * z - w * y);
    m.values[4] = 2.0f * (x * y - w * z);
    m.values[5] = 1.0f - 2.0f * (x * x + z * z);
    m.values[6] = 2.0f * (y * z + w * x);
    m.values[8] = 2.0f * (x * z + w * y);
    m.values[9] = 2.0f * (y * z - w * x);
    m.values[10] = 1.0f - 2.0f * (x * x + y * y);
    m.values[15] = 1.0f;
    return m;
}

Quaternion Quaternion::slerp(const Quaternion& from, const Quaternion& to, float t)
{
    float d = from.w * to.w + from.x * to.x + from.y * to.y + from.z * to.z;
    // Near-parallel inputs are blended linearly and renormalised, so even t = 0 returns from
    // scaled to unit length.
    if (d > kLinearThreshold) {
        Quaternion q{from.w + t * (to.w - from.w), from.x + t * (to.x - from.x),
                     from.y + t * (to.y - from.y), from.z + t * (to.z - from.z)};
        q.normalize();
        return q;
    }
    // Rounding can push the dot product past ±1, where acos is undefined.
    if (d < -1.0f)
        d = -1.0f;
    if (d > 1.0f)
        d = 1.0f;
    float theta = static_cast<float>(std::acos(static_cast<double>(d))) * t;
    // v is the part of to perpendicular to from, scaled to unit length; the result turns from
    // toward it by theta. t = 0 gives from unchanged; with unit inputs, t = 1 gives d * from +
    // sqrt(1 - d * d) * v, which is to.
    Quaternion v{to.w - d * from.w, to.x - d * from.x, to.y - d * from.y, to.z - d * from.z};
    v.normalize();
    float c = static_cast<float>(std::cos(static_cast<double>(theta)));
    float n = static_cast<float>(std::sin(static_cast<double>(theta)));
    return Quaternion{from.w * c + v.w * n, from.x * c + v.x * n, from.y * c + v.y * n,
                      from.z * c + v.z * n};
}
