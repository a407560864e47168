/*
 * Checks Quaternion's length and normalize, its conversion to a rotation matrix and its slerp. The
 * slerp cases cover the ends of the arc, the near-linear branch, a negative dot product and
 * degenerate inputs. Components are compared through a per-component tolerance, and exact equality
 * is used only where the arithmetic is exact.
 */
#include "engine/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float kHalfSqrt2 = 0.70710678f;

// Checks each of w, x, y and z on its own, so a failure names the component that is off.
void expect_quaternion_near(const Quaternion& actual, const Quaternion& expected, float tolerance)
{
    EXPECT_NEAR(actual.w, expected.w, tolerance);
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

bool finite(const Quaternion& q)
{
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

}  // namespace

TEST(Quaternion, LengthAndNormalize)
{
    // The squares sum to 1 + 4 + 4 + 16 = 25, whose root 5 is exact in float, so EXPECT_EQ holds;
    // normalizing divides each component by 5.
    Quaternion q{1.0f, 2.0f, 2.0f, 4.0f};
    EXPECT_EQ(q.length(), 5.0f);
    q.normalize();
    expect_quaternion_near(q, Quaternion{0.2f, 0.4f, 0.4f, 0.8f}, 1e-7f);
    EXPECT_NEAR(q.length(), 1.0f, 1e-6f);
}

TEST(Quaternion, NormalizeOfZeroLeavesItZero)
{
    // The default quaternion has length 0; normalize must leave it at zero rather than divide by
    // that length and give NaN.
    Quaternion q;
    q.normalize();
    EXPECT_EQ(q.w, 0.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
}

TEST(Quaternion, ToMatrix)
{
    EXPECT_EQ((Quaternion{1.0f, 0.0f, 0.0f, 0.0f}.to_matrix()), Matrix::identity());

    // Half a turn about x flips y and z.
    Matrix flip = Quaternion{0.0f, 1.0f, 0.0f, 0.0f}.to_matrix();
    Matrix expected;
    // Indices 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix: x is kept, and y and z are
    // negated.
    expected.values[0] = 1.0f;
    expected.values[5] = -1.0f;
    expected.values[10] = -1.0f;
    expected.values[15] = 1.0f;
    EXPECT_EQ(flip, expected);

    // A quarter turn about z, compared with the matrix builder.
    Matrix quarter = Quaternion{kHalfSqrt2, 0.0f, 0.0f, kHalfSqrt2}.to_matrix();
    Matrix built = Matrix::identity().rotate(90.0f, 0.0f, 0.0f, 1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(quarter.values[i], built.values[i], 1e-6f) << i;
}

TEST(Quaternion, ToMatrixDoesNotNormalise)
{
    // With x = 2 the diagonal entry is 1 - 2(x² + z²) = 1 - 8 = -7; a normalized input would have
    // given -1.
    Matrix m = Quaternion{0.0f, 2.0f, 0.0f, 0.0f}.to_matrix();
    EXPECT_EQ(m.values[5], -7.0f);
    EXPECT_EQ(m.values[10], -7.0f);
}

struct SlerpCase {
    const char* name;
    Quaternion from;
    Quaternion to;
    float t;
    Quaternion expected;
};

TEST(Quaternion, SlerpTable)
{
    const Quaternion id{1.0f, 0.0f, 0.0f, 0.0f};
    const Quaternion half_z{0.0f, 0.0f, 0.0f, 1.0f};
    // 4 * 0.25 = 1, so this is a unit quaternion.
    const Quaternion unit{0.5f, 0.5f, 0.5f, 0.5f};
    const SlerpCase cases[] = {
        {"itself, linear branch", unit, unit, 0.3f, unit},
        {"t 0 on the arc gives from", id, half_z, 0.0f, id},
        {"t 1 on the arc gives to", id, half_z, 1.0f, half_z},
        {"half way to half a turn", id, half_z, 0.5f,
         Quaternion{kHalfSqrt2, 0.0f, 0.0f, kHalfSqrt2}},
        // d = -0.707: no sign flip, so the long way (135 degrees of arc) is taken.
        {"negative dot keeps the long path", id, Quaternion{-kHalfSqrt2, 0.0f, 0.0f, kHalfSqrt2},
         0.5f, Quaternion{0.38268343f, 0.0f, 0.0f, 0.92387953f}},
        // Linear branch: the halfway blend, normalised.
        {"close quaternions blend linearly", id, Quaternion{0.995037f, 0.0995037f, 0.0f, 0.0f},
         0.5f, Quaternion{0.99875853f, 0.04981370f, 0.0f, 0.0f}},
    };
    for (const SlerpCase& c : cases) {
        SCOPED_TRACE(c.name);
        expect_quaternion_near(Quaternion::slerp(c.from, c.to, c.t), c.expected, 2e-6f);
    }
}

TEST(Quaternion, SlerpAtZeroOnTheArcReturnsFromExactly)
{
    // The dot product with the target is 0.5, so slerp takes the arc branch; EXPECT_EQ requires
    // the weights at t = 0 to reproduce from bit for bit.
    Quaternion from{0.5f, -0.5f, 0.5f, 0.5f};
    Quaternion result = Quaternion::slerp(from, Quaternion{0.0f, 0.0f, 1.0f, 0.0f}, 0.0f);
    EXPECT_EQ(result.w, from.w);
    EXPECT_EQ(result.x, from.x);
    EXPECT_EQ(result.y, from.y);
    EXPECT_EQ(result.z, from.z);
}

TEST(Quaternion, SlerpStaysFiniteForOppositeAndZeroQuaternions)
{
    // The dot product is -1, so the arc angle is π and sin of it is 0.
    const Quaternion id{1.0f, 0.0f, 0.0f, 0.0f};
    // q and -q: nothing is left of `to` once `from` is taken out.
    Quaternion opposite = Quaternion::slerp(id, Quaternion{-1.0f, 0.0f, 0.0f, 0.0f}, 0.25f);
    EXPECT_TRUE(finite(opposite));
    // With θ = π and t = 0.25 the result has turned π/4 along the arc, so w = cos(π/4).
    EXPECT_NEAR(opposite.w, std::cos(3.14159265f * 0.25f), 1e-6f);
    // A dot product below -1 is clamped before acos.
    EXPECT_TRUE(finite(Quaternion::slerp(id, Quaternion{-3.0f, 0.0f, 0.0f, 0.0f}, 0.5f)));
    // Zero quaternions give a dot product of 0 and no direction to normalize; the result must
    // still be finite.
    EXPECT_TRUE(finite(Quaternion::slerp(Quaternion{}, Quaternion{}, 0.5f)));
    EXPECT_TRUE(finite(Quaternion::slerp(id, Quaternion{}, 0.5f)));
}
