/*
 * Checks the conversions between the engine's matrices and vectors and Bullet's types. Matrix4
 * keeps the images of the axes in consecutive elements with the translation in 12 to 14, while
 * Bullet keeps them as basis columns beside a separate origin. Mixing the two up would invert
 * rotations, so one test also moves the same point through both forms.
 */
#include "moravel/math/mv_matrix.h"
#include "physics/bullet_conversions.h"

#include <gtest/gtest.h>

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

namespace
{

TEST(BulletConversions, RigidMatricesSurviveTheRoundTrip)
{
    Matrix4 rigid = Moravel::Math::CreateRotationMatrix({1, 2, 3}, 0.8f);
    rigid.m[12] = -4;
    rigid.m[13] = 5;
    rigid.m[14] = 6.5f;
    // Compared exactly, so the conversion may not send the rotation through a rounding step such
    // as a quaternion.
    EXPECT_EQ(rigid, Physics::ToMatrix4(Physics::ToBullet(rigid)));
}

TEST(BulletConversions, AxesAreRowsOnOneSideAndBasisColumnsOnTheOther)
{
    // A quarter turn about y maps the x axis to -z.
    btTransform transform;
    transform.setIdentity();
    transform.setRotation(btQuaternion(btVector3(0, 1, 0), 1.5707964f));
    transform.setOrigin(btVector3(1, 2, 3));
    const btVector3 imageOfX = transform.getBasis() * btVector3(1, 0, 0);
    ASSERT_NEAR(-1.0f, imageOfX.z(), 1e-6f);

    const Matrix4 matrix = Physics::ToMatrix4(transform);
    // Elements 0 to 2 must hold the image of the x axis, here (0, 0, -1). A transposed copy would
    // give +1 in element 2.
    EXPECT_NEAR(0.0f, matrix.m[0], 1e-6f);
    EXPECT_NEAR(0.0f, matrix.m[1], 1e-6f);
    EXPECT_NEAR(-1.0f, matrix.m[2], 1e-6f);
    EXPECT_EQ(0.0f, matrix.m[3]);
    EXPECT_EQ(0.0f, matrix.m[7]);
    EXPECT_EQ(0.0f, matrix.m[11]);
    EXPECT_EQ(1.0f, matrix.m[15]);
    EXPECT_EQ(Vector3(1, 2, 3), Vector3(matrix.m[12], matrix.m[13], matrix.m[14]));

    // Both sides move a point to the same place.
    const Vector3 point(0.5f, -1.0f, 2.0f);
    Vector3 moved;
    Moravel::Math::TransformPoint(&moved, &point, &matrix);
    const btVector3 expected = transform * Physics::ToBullet(point);
    EXPECT_NEAR(expected.x(), moved.x, 1e-5f);
    EXPECT_NEAR(expected.y(), moved.y, 1e-5f);
    EXPECT_NEAR(expected.z(), moved.z, 1e-5f);
}

TEST(BulletConversions, TheUnusedElementsAreIgnored)
{
    Matrix4 odd = Moravel::Math::CreateTranslationMatrix(1, 2, 3);
    // A btTransform has no place for elements 3, 7, 11 and 15, so they come back as 0, 0, 0 and 1.
    odd.m[3] = 7;
    odd.m[7] = 8;
    odd.m[11] = 9;
    odd.m[15] = 4;
    EXPECT_EQ(Moravel::Math::CreateTranslationMatrix(1, 2, 3), Physics::ToMatrix4(Physics::ToBullet(odd)));
}

TEST(BulletConversions, Vectors)
{
    const btVector3 converted = Physics::ToBullet(Vector3(1.5f, -2, 3));
    EXPECT_EQ(btVector3(1.5f, -2, 3), converted);
    EXPECT_EQ(0.0f, converted.w());
    EXPECT_EQ(Vector3(4, 5, -6), Physics::ToVector3(btVector3(4, 5, -6)));
}

} // namespace
