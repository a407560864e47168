/*
 * Length, normalizing and re-angling of a float vector, with the square root and trigonometry done
 * in double and narrowed back to float.
 */
#include "engine/vector2.h"

#include <cmath>

float Vector2::length() const
{
    float s = x * x + y * y;
    return static_cast<float>(std::sqrt(static_cast<double>(s)));
}

void Vector2::normalize()
{
    *this = normalized();
}

Vector2 Vector2::normalized() const
{
    float l = length();
    if (l == 0.0f)
        return *this;
    return Vector2{x / l, y / l};
}

Vector2 Vector2::with_angle(float radians) const
{
    // The old direction is dropped: only the length is kept and laid along the given angle.
    float l = length();
    float c = static_cast<float>(std::cos(static_cast<double>(radians)));
    float n = static_cast<float>(std::sin(static_cast<double>(radians)));
    return Vector2{l * c, l * n};
}

std::ostream& operator<<(std::ostream& out, const Vector2& v)
{
    return out << "(" << v.x << ", " << v.y << ")";
}
