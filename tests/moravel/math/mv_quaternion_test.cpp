/*
 * Checks quaternion construction, conversion to and from row-vector matrices, and spherical
 * interpolation against references the tests build themselves. AxisAngle makes such a reference
 * from the half-angle formula, so FromMatrix, ToMatrix and Slerp are compared with something they
 * did not produce. Results then go through one of two comparisons: ExpectSameRotation where q and
 * -q are equally good, ExpectQuaternion where the sign counts too. The tests share no state, so
 * their order does not matter.
 */
#include "moravel/math/mv_quaternion.h"

#include <cmath>
#include <gtest/gtest.h>

using Moravel::Math::CreateRotationMatrix;
using Moravel::Math::DotProduct;
using Moravel::Math::Matrix4;
using Moravel::Math::Normalize;
using Moravel::Math::Quaternion;
using Moravel::Math::Vector3;

namespace
{

// q and -q are the same rotation.
void ExpectSameRotation(const Quaternion& expected, const Quaternion& actual, float tolerance = 1e-5f)
{
    // A negative dot product means actual lies on the opposite side of the sphere, so its four
    // components are flipped together before comparing. For (0, 0, 0, 1) and (0, 0, 0, -1) the dot
    // product is -1 and w is compared as 1 against 1.
    const float sign = DotProduct(expected, actual) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(expected.x, sign * actual.x, tolerance);
    EXPECT_NEAR(expected.y, sign * actual.y, tolerance);
    EXPECT_NEAR(expected.z, sign * actual.z, tolerance);
    EXPECT_NEAR(expected.w, sign * actual.w, tolerance);
}

// Strict comparison for results whose sign is part of the expectation, such as the ends of Slerp;
// -q fails here.
void ExpectQuaternion(const Quaternion& expected, const Quaternion& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

// Normalizes the axis first, so callers may pass other lengths such as (1, 2, 3). Half the angle
// goes into the sine and cosine: a half turn about z gives (0, 0, 1, 0).
Quaternion AxisAngle(Vector3 axis, float radians)
{
    Vector3 unit;
    Normalize(&unit, &axis);
    const float s = std::sin(radians / 2.0f);
    return Quaternion(unit.x * s, unit.y * s, unit.z * s, std::cos(radians / 2.0f));
}

float Length(const Quaternion& q)
{
    return std::sqrt(DotProduct(q, q));
}

} // namespace

TEST(Quaternion, DefaultIsTheIdentityRotation)
{
    const Quaternion identity;
    EXPECT_EQ(0.0f, identity.x);
    EXPECT_EQ(0.0f, identity.y);
    EXPECT_EQ(0.0f, identity.z);
    EXPECT_EQ(1.0f, identity.w);
    static_assert(sizeof(Quaternion) == 4 * sizeof(float));
}

TEST(Quaternion, FromIdentityMatrix)
{
    const Quaternion q = Quaternion::FromMatrix(Matrix4());
    EXPECT_EQ(0.0f, q.x);
    EXPECT_EQ(0.0f, q.y);
    EXPECT_EQ(0.0f, q.z);
    EXPECT_EQ(1.0f, q.w);
}

TEST(Quaternion, FromRotationMatrixGivesHalfAngleAxis)
{
    struct Case
    {
        const char* name;
        Vector3 axis;
        float radians;
    };
    // Small angles take the w branch; half turns about each axis make that axis's diagonal term dominate.
    const Case cases[] = {
        {"small about z", Vector3(0.0f, 0.0f, 1.0f), 0.4f},
        {"tilted axis", Vector3(1.0f, -2.0f, 0.5f), 1.1f},
        {"x branch", Vector3(1.0f, 0.05f, 0.0f), 3.0f},
        {"y branch", Vector3(0.1f, 1.0f, -0.05f), 3.0f},
        {"z branch", Vector3(0.0f, 0.1f, 1.0f), 3.0f},
        {"negative angle", Vector3(0.3f, 0.3f, -0.9f), -2.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // At 3 radians w is cos(1.5), about 0.07, and dividing by so small a value would magnify
        // rounding errors; the three branch rows cover that range. The matrix is the same for q
        // and -q, so the sign is left open.
        ExpectSameRotation(AxisAngle(c.axis, c.radians),
                           Quaternion::FromMatrix(CreateRotationMatrix(c.axis, c.radians)));
    }
}

TEST(Quaternion, DominantDiagonalTermPicksItsBranch)
{
    // A half turn about z: m10 dominates, so z is computed from the square root and is exactly 1.
    const Matrix4 halfTurnZ(-1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, 1.0f);
    // The diagonal is -1, -1, 1, so 1 plus its sum is 0: w is 0 and cannot serve as a divisor.
    const Quaternion q = Quaternion::FromMatrix(halfTurnZ);
    EXPECT_EQ(0.0f, q.x);
    EXPECT_EQ(0.0f, q.y);
    EXPECT_EQ(1.0f, q.z);
    EXPECT_EQ(0.0f, q.w);

    // The translation row and the fourth column are ignored.
    Matrix4 moved = halfTurnZ;
    // Element 12 starts the fourth row and element 3 ends the first one, so one value lands in
    // each ignored area.
    moved.m[12] = 50.0f;
    moved.m[3] = 7.0f;
    const Quaternion same = Quaternion::FromMatrix(moved);
    EXPECT_EQ(1.0f, same.z);
    EXPECT_EQ(0.0f, same.w);
}

TEST(Quaternion, ToMatrixIsTheRowVectorRotation)
{
    EXPECT_EQ(Matrix4(), Quaternion().ToMatrix());

    const Vector3 axes[] = {Vector3(0.0f, 1.0f, 0.0f), Vector3(1.0f, 2.0f, 3.0f), Vector3(-1.0f, 0.0f, 0.2f)};
    for (const Vector3& axis : axes)
    {
        // A transposed result would turn the opposite way and fail on the off-diagonal elements.
        const Matrix4 expected = CreateRotationMatrix(axis, 0.8f);
        const Matrix4 built = AxisAngle(axis, 0.8f).ToMatrix();
        for (int index = 0; index < 16; ++index)
        {
            EXPECT_NEAR(expected.m[index], built.m[index], 1e-5f) << "element " << index;
        }
        ExpectSameRotation(AxisAngle(axis, 0.8f), Quaternion::FromMatrix(built));
    }
}

TEST(Quaternion, SlerpEndsAreTheInputs)
{
    const Quaternion from = AxisAngle(Vector3(0.0f, 1.0f, 0.0f), 0.3f);
    const Quaternion to = AxisAngle(Vector3(1.0f, 0.0f, 1.0f), 1.9f);
    // The dot product of these inputs is positive, about 0.58, so no sign correction applies and
    // the strict comparison holds at both ends.
    ExpectQuaternion(from, Quaternion::Slerp(from, to, 0.0f));
    ExpectQuaternion(to, Quaternion::Slerp(from, to, 1.0f));
}

TEST(Quaternion, SlerpTakesTheShorterArc)
{
    const Quaternion from = AxisAngle(Vector3(0.0f, 0.0f, 1.0f), 0.2f);
    // The negation makes the dot product -cos(0.4), about -0.92, which forces the sign correction.
    // Halfway between 0.2 and 1.0 radians is then 0.6.
    const Quaternion to = -AxisAngle(Vector3(0.0f, 0.0f, 1.0f), 1.0f);

    // At t = 0 the sign-corrected start comes back: the same rotation as from.
    ExpectQuaternion(-from, Quaternion::Slerp(from, to, 0.0f));
    ExpectSameRotation(AxisAngle(Vector3(0.0f, 0.0f, 1.0f), 0.6f), Quaternion::Slerp(from, to, 0.5f));
}

TEST(Quaternion, SlerpOfOppositeSignsKeepsTheRotation)
{
    // q and -q are one rotation; blending them must not collapse to zero or jump to the identity.
    const Quaternion q = AxisAngle(Vector3(1.0f, 1.0f, 0.0f), 1.2f);
    // Without a sign correction, half of q plus half of -q is the zero vector.
    const Quaternion blended = Quaternion::Slerp(q, -q, 0.5f);
    ExpectSameRotation(q, blended);
    EXPECT_NEAR(1.0f, Length(blended), 1e-6f);
}

TEST(Quaternion, SlerpInterpolatesTheAngle)
{
    struct Case
    {
        const char* name;
        float fromAngle;
        float toAngle;
        float t;
        float expectedAngle;
    };
    const float quarter = 1.5707964f;
    // The quarter rows tell a true slerp from a normalised linear blend, because the two agree at
    // the halfway point. A quarter of 120 degrees must give 30, where the linear blend gives about
    // 27.8. From 30 to 150 degrees, three quarters of the way is 30 + 0.75 * 120 = 120.
    const Case cases[] = {
        {"90 degrees apart, halfway", 0.0f, quarter, 0.5f, quarter / 2.0f},
        {"120 degrees, a quarter of the way", 0.0f, 2.0943952f, 0.25f, 0.5235988f},
        {"from 30 to 150 degrees, three quarters", 0.5235988f, 2.6179938f, 0.75f, 2.0943952f},
        {"nearly parallel uses the normalised blend", 1.0f, 1.05f, 0.5f, 1.025f},
    };
    const Vector3 axis(0.0f, 1.0f, 0.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Quaternion blended =
            Quaternion::Slerp(AxisAngle(axis, c.fromAngle), AxisAngle(axis, c.toAngle), c.t);
        ExpectSameRotation(AxisAngle(axis, c.expectedAngle), blended);
        EXPECT_NEAR(1.0f, Length(blended), 1e-5f);
    }
}

TEST(Quaternion, SlerpOfZeroQuaternionsFallsBackToTheIdentity)
{
    // No direction to blend along: the helper vector becomes the identity instead of a division by zero.
    const Quaternion zero(0.0f, 0.0f, 0.0f, 0.0f);
    const Quaternion result = Quaternion::Slerp(zero, zero, 1.0f);
    EXPECT_FALSE(std::isnan(result.w));
    ExpectQuaternion(Quaternion(), result, 1e-6f);
}
