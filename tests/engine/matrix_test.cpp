/*
 * Tests the 4 x 4 float Matrix: zero and identity construction, copying, element-wise equality,
 * products, the translate, scale and rotate builders, and printing to a stream. Elements are
 * stored column-major in values, so index 4 * column + row holds that row and column, and
 * values[12] to values[14] hold the translation. Each builder returns a new matrix equal to the
 * old one times the new transform and leaves the receiver as it was.
 */
#include "engine/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

namespace {

// Element i holds start + i, so every element is distinct and a misplaced index changes a result.
Matrix counting_matrix(float start)
{
    Matrix m;
    for (int i = 0; i < 16; ++i)
        m.values[i] = start + static_cast<float>(i);
    return m;
}

void expect_matrix_near(const Matrix& actual, const Matrix& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.values[i], expected.values[i], tolerance) << "element " << i;
}

std::string printed(const Matrix& m)
{
    std::ostringstream out;
    out << m;
    return out.str();
}

}  // namespace

TEST(Matrix, DefaultIsZeroAndIdentityHasOnlyTheDiagonal)
{
    Matrix zero;
    Matrix id = Matrix::identity();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(zero.values[i], 0.0f) << i;
        // The diagonal is indices 0, 5, 10 and 15, exactly those divisible by 5.
        EXPECT_EQ(id.values[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    }
}

TEST(Matrix, ConstructorsAndAssignmentCopyInStorageOrder)
{
    float source[16];
    for (int i = 0; i < 16; ++i)
        source[i] = static_cast<float>(i) * 1.5f;
    Matrix from_pointer(source);
    Matrix copied(from_pointer);
    Matrix assigned;
    // Assignment must return a reference to the object assigned to.
    Matrix& returned = (assigned = from_pointer);
    EXPECT_EQ(&returned, &assigned);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(from_pointer.values[i], source[i]);
        EXPECT_EQ(copied.values[i], source[i]);
        EXPECT_EQ(assigned.values[i], source[i]);
    }
}

TEST(Matrix, EqualityComparesEveryElement)
{
    Matrix a = counting_matrix(1.0f);
    Matrix b = a;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    for (int i = 0; i < 16; ++i) {
        Matrix c = a;
        c.values[i] += 0.5f;
        EXPECT_FALSE(a == c) << i;
        EXPECT_TRUE(a != c) << i;
    }
    // Equality compares floats, so -0.0 equals 0.0.
    Matrix signed_zero;
    signed_zero.values[3] = -0.0f;
    EXPECT_TRUE(signed_zero == Matrix());
}

TEST(Matrix, NanElementMakesMatricesUnequalEvenToThemselves)
{
    Matrix m = Matrix::identity();
    m.values[7] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(m == m);
    EXPECT_TRUE(m != m);
}

TEST(Matrix, IdentityIsNeutralOnBothSides)
{
    const Matrix cases[] = {counting_matrix(1.0f), counting_matrix(-7.25f), Matrix(),
                            Matrix::identity().rotate(33.0f, 1.0f, 2.0f, 3.0f).translate(4, 5, 6)};
    for (const Matrix& m : cases) {
        // Cases include the zero matrix and a rotated, translated one, so neutrality is checked
        // beyond simple values.
        EXPECT_EQ(Matrix::identity() * m, m);
        EXPECT_EQ(m * Matrix::identity(), m);
    }
}

TEST(Matrix, ProductUsesColumnMajorElements)
{
    // Element (0, 1) of A * A with A(r, c) = 4c + r + 1: 1*5 + 5*6 + 9*7 + 13*8.
    Matrix a = counting_matrix(1.0f);
    // Index 4 is row 0, column 1 and index 1 is row 1, column 0.
    Matrix p = a * a;
    EXPECT_EQ(p.values[4], 202.0f);
    // Element (1, 0): 2*1 + 6*2 + 10*3 + 14*4.
    EXPECT_EQ(p.values[1], 100.0f);
}

TEST(Matrix, TranslateAndScaleOfIdentity)
{
    Matrix t = Matrix::identity().translate(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(t.translation_x(), 1.0f);
    EXPECT_EQ(t.translation_y(), 2.0f);
    EXPECT_EQ(t.translation_z(), 3.0f);
    Matrix expected_t = Matrix::identity();
    expected_t.values[12] = 1.0f;
    expected_t.values[13] = 2.0f;
    expected_t.values[14] = 3.0f;
    EXPECT_EQ(t, expected_t);

    Matrix s = Matrix::identity().scale(2.0f, 3.0f, 4.0f);
    Matrix expected_s;
    expected_s.values[0] = 2.0f;
    expected_s.values[5] = 3.0f;
    expected_s.values[10] = 4.0f;
    expected_s.values[15] = 1.0f;
    EXPECT_EQ(s, expected_s);
}

TEST(Matrix, BuildersApplyBeforeTheExistingTransformAndLeaveItAlone)
{
    Matrix base = Matrix::identity().translate(1.0f, 2.0f, 3.0f);
    Matrix scaled_after = base.scale(2.0f, 2.0f, 2.0f);
    EXPECT_EQ(base, Matrix::identity().translate(1.0f, 2.0f, 3.0f));
    // The scale acts on the point first, so the translation is untouched.
    EXPECT_EQ(scaled_after.translation_x(), 1.0f);
    EXPECT_EQ(scaled_after.translation_y(), 2.0f);
    EXPECT_EQ(scaled_after.translation_z(), 3.0f);

    // Translating after scaling multiplies the offset by the scale, 2 * (1, 2, 3) = (2, 4, 6);
    // likewise a turn of 90 degrees before the move sends (5, 0) to (0, 5).
    Matrix translated_after =
        Matrix::identity().scale(2.0f, 2.0f, 2.0f).translate(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(translated_after.translation_x(), 2.0f);
    EXPECT_EQ(translated_after.translation_y(), 4.0f);
    EXPECT_EQ(translated_after.translation_z(), 6.0f);

    Matrix moved_then_turned =
        Matrix::identity().translate(5.0f, 0.0f, 0.0f).rotate(90.0f, 0, 0, 1);
    EXPECT_EQ(moved_then_turned.translation_x(), 5.0f);
    EXPECT_EQ(moved_then_turned.translation_y(), 0.0f);
    Matrix turned_then_moved =
        Matrix::identity().rotate(90.0f, 0, 0, 1).translate(5.0f, 0.0f, 0.0f);
    EXPECT_NEAR(turned_then_moved.translation_x(), 0.0f, 1e-6f);
    EXPECT_EQ(turned_then_moved.translation_y(), 5.0f);
}

TEST(Matrix, RotateNinetyAboutZ)
{
    Matrix r = Matrix::identity().rotate(90.0f, 0.0f, 0.0f, 1.0f);
    // values[1] is row 1, column 0, which holds sin 90 = 1, and values[4] holds its negative.
    EXPECT_EQ(r.values[1], 1.0f);
    EXPECT_EQ(r.values[4], -1.0f);
    EXPECT_EQ(r.values[10], 1.0f);
    EXPECT_EQ(r.values[15], 1.0f);
    // cos of 90 degrees with pi taken as 3.14159265 is about 1.79e-9, not 6e-17.
    EXPECT_NEAR(r.values[0], 1.7949e-9f, 1e-12f);
    EXPECT_EQ(r.values[0], r.values[5]);
}

TEST(Matrix, RotateAboutXAndAboutTheDiagonal)
{
    Matrix rx = Matrix::identity().rotate(90.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(rx.values[6], 1.0f);
    EXPECT_EQ(rx.values[9], -1.0f);

    // 120 degrees about (1, 1, 1) sends x to y, y to z and z to x.
    Matrix cyc = Matrix::identity().rotate(120.0f, 1.0f, 1.0f, 1.0f);
    // Ones at indices 1, 6 and 8 are rows 1, 2 and 0 of columns 0, 1 and 2, so x goes to y, y to z
    // and z to x.
    Matrix expected;
    expected.values[1] = 1.0f;
    expected.values[6] = 1.0f;
    expected.values[8] = 1.0f;
    expected.values[15] = 1.0f;
    expect_matrix_near(cyc, expected, 1e-6f);
}

TEST(Matrix, RotateNormalisesTheAxis)
{
    const float angles[] = {0.0f, 30.0f, 45.5f, 90.0f, -200.0f};
    for (float angle : angles) {
        // Doubling the axis must give identical results, while (3, 0, 4), of length 5, is only
        // compared within 1e-6 with (0.6, 0, 0.8) because the division rounds.
        EXPECT_EQ(Matrix::identity().rotate(angle, 0, 0, 2),
                  Matrix::identity().rotate(angle, 0, 0, 1))
            << angle;
        expect_matrix_near(Matrix::identity().rotate(angle, 3, 0, 4),
                           Matrix::identity().rotate(angle, 0.6f, 0, 0.8f), 1e-6f);
    }
}

TEST(Matrix, RotateAboutZeroAxisLeavesTheMatrixUnchanged)
{
    Matrix m = counting_matrix(2.0f);
    // An axis of length zero cannot be normalised, and the matrix then comes back unchanged.
    Matrix r = m.rotate(45.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(r, m);
}

TEST(Matrix, PrintsFourRowsInBrackets)
{
    // Each printed row reads one row across the four columns, values[r], values[4 + r] and so on,
    // with ", " between elements, brackets around the whole and a newline at the end.
    EXPECT_EQ(printed(Matrix::identity()), "[1, 0, 0, 0\n 0, 1, 0, 0\n 0, 0, 1, 0\n 0, 0, 0, 1]\n");
    // Rows come from the column-major storage: the translation is the last column.
    EXPECT_EQ(printed(Matrix::identity().translate(1.5f, -2.0f, 3.0f)),
              "[1, 0, 0, 1.5\n 0, 1, 0, -2\n 0, 0, 1, 3\n 0, 0, 0, 1]\n");
}

TEST(Matrix, PrintingFollowsTheStreamFormat)
{
    std::ostringstream out;
    // Stream flags such as fixed and setprecision apply to every element.
    out << std::fixed << std::setprecision(2) << Matrix::identity().scale(0.5f, 1.0f, 1.0f);
    EXPECT_EQ(out.str(),
              "[0.50, 0.00, 0.00, 0.00\n 0.00, 1.00, 0.00, 0.00\n 0.00, 0.00, 1.00, 0.00\n"
              " 0.00, 0.00, 0.00, 1.00]\n");
}
