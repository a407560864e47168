// Two-component vectors: Vector2 (floats) for directions and canvas points,
// Vector2i (ints) for screen points and sizes (x the width, y the height).
// Plain values.
#pragma once

#include <ostream>

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    float length() const;
    // A zero vector has no direction: both leave it (0, 0).
    void normalize();
    Vector2 normalized() const;
    // Same length, angle measured from the x axis toward the y axis.
    Vector2 with_angle(float radians) const;
};

std::ostream& operator<<(std::ostream& out, const Vector2& v);

struct Vector2i {
    int x = 0;
    int y = 0;
};
