// A rotation quaternion: w is the scalar part. A plain value; nothing here
// normalises behind the caller's back except `normalize` and `slerp`.
#pragma once

#include "engine/matrix.h"

struct Quaternion {
    float w = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    float length() const;
    // A zero quaternion has no direction and is left as it is.
    void normalize();
    // Uses the components as they are; a non-unit quaternion also scales.
    Matrix to_matrix() const;

    // No sign flip for a negative dot product: may take the longer way round.
    static Quaternion slerp(const Quaternion& from, const Quaternion& to, float t);
};
