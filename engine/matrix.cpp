/*
 * Implements the column-major Matrix value. The constructors copy sixteen floats. Each builder
 * makes a fresh matrix from identity and multiplies it on the right through operator*. The local
 * at helper maps a row and a column to their storage index. rotate converts degrees with kRotatePi
 * in double and builds the axis-angle matrix in float.
 */
#include "engine/matrix.h"

#include <cmath>

namespace {

// Deliberately short of full precision: rotations must match other builds bit for bit.
constexpr double kRotatePi = 3.14159265;

float at(const Matrix& m, int row, int column)
{
    // Column-major index: row 1, column 3 is values[13], the y translation.
    return m.values[4 * column + row];
}

}  // namespace

Matrix::Matrix()
{
    for (float& v : values)
        v = 0.0f;
}

Matrix::Matrix(const Matrix& other) : Matrix(other.values) {}

Matrix::Matrix(const float* source)
{
    for (int i = 0; i < 16; ++i)
        values[i] = source[i];
}

Matrix Matrix::identity()
{
    Matrix m;
    m.values[0] = m.values[5] = m.values[10] = m.values[15] = 1.0f;
    return m;
}

bool Matrix::operator==(const Matrix& other) const
{
    for (int i = 0; i < 16; ++i) {
        // Element-wise ==, so a NaN anywhere makes two matrices unequal, and +0 equals -0.
        if (!(values[i] == other.values[i]))
            return false;
    }
    return true;
}

bool Matrix::operator!=(const Matrix& other) const
{
    return !(*this == other);
}

Matrix& Matrix::operator=(const Matrix& other)
{
    for (int i = 0; i < 16; ++i)
        values[i] = other.values[i];
    return *this;
}

Matrix Matrix::operator*(const Matrix& b) const
{
    Matrix product;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k)
                product.values[4 * c + r] += at(*this, r, k) * at(b, k, c);
        }
    }
    return product;
}

Matrix Matrix::scale(float x, float y, float z) const
{
    Matrix s = identity();
    s.values[0] = x;
    s.values[5] = y;
    s.values[10] = z;
    return *this * s;
}

Matrix Matrix::translate(float x, float y, float z) const
{
    Matrix t = identity();
    t.values[12] = x;
    t.values[13] = y;
    t.values[14] = z;
    return *this * t;
}

Matrix Matrix::rotate(float degrees, float x, float y, float z) const
{
    float s = x * x + y * y + z * z;
    if (s == 0.0f)
        return *this;
    // An axis whose squared length is exactly 1 is used as given; any other is scaled to unit
    // length.
    if (s != 1.0f) {
        float length = static_cast<float>(std::sqrt(static_cast<double>(s)));
        x /= length;
        y /= length;
        z /= length;
    }
    double a = static_cast<double>(degrees) * kRotatePi / 180.0;
    float c = static_cast<float>(std::cos(a));
    float n = static_cast<float>(std::sin(a));
    float t = 1.0f - c;

    Matrix r = identity();
    // Written column-major: values[1] is row 1, column 0. A 90-degree turn about z gives c near 0
    // and n near 1, so values[1] is about 1 and values[4] about -1, taking (1, 0, 0) to about (0,
    // 1, 0).
    r.values[0] = x * x * t + c;
    r.values[1] = x * y * t + z * n;
    r.values[2] = x * z * t - y * n;
    r.values[4] = x * y * t - z * n;
    r.values[5] = y * y * t + c;
    r.values[6] = y * z * t + x * n;
    r.values[8] = x * z * t + y * n;
    r.values[9] = y * z * t - x * n;
    r.values[10] = z * z * t + c;
    return *this * r;
}

std::ostream& operator<<(std::ostream& out, const Matrix& m)
{
    // Prints row by row, reading across the columns, with the whole wrapped in one pair of
    // brackets.
    for (int r = 0; r < 4; ++r) {
        out << (r == 0 ? "[" : " ");
        for (int c = 0; c < 4; ++c) {
            if (c > 0)
                out << ", ";
            out << static_cast<double>(m.values[4 * c + r]);
        }
        out << (r == 3 ? "]\n" : "\n");
    }
    return out;
}
