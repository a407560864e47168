// A 4 x 4 float matrix for affine transforms, stored column-major: row r,
// column c is values[4c + r], so the translation sits in values[12..14].
// A plain value; the builders return a new matrix and never change this one.
#pragma once

#include <ostream>

struct Matrix {
    float values[16];

    Matrix();
    Matrix(const Matrix& other);
    explicit Matrix(const float* source);

    static Matrix identity();

    float translation_x() const { return values[12]; }
    float translation_y() const { return values[13]; }
    float translation_z() const { return values[14]; }

    bool operator==(const Matrix& other) const;
    bool operator!=(const Matrix& other) const;
    Matrix& operator=(const Matrix& other);
    Matrix operator*(const Matrix& b) const;

    // Each returns this * builder, so the new step applies to a point first.
    Matrix scale(float x, float y, float z) const;
    Matrix translate(float x, float y, float z) const;
    // A zero axis has no direction: the matrix comes back unchanged.
    Matrix rotate(float degrees, float x, float y, float z) const;
};

std::ostream& operator<<(std::ostream& out, const Matrix& m);
