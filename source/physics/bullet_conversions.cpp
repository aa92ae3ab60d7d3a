/*
 * Copies transforms and vectors between the two libraries element by element; the matrix functions
 * use the same index rule in opposite directions.
 */
#include "physics/bullet_conversions.h"

namespace Physics
{

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

Matrix4 ToMatrix4(const btTransform& transform)
{
    const btMatrix3x3& basis = transform.getBasis();
    const btVector3& origin = transform.getOrigin();
    Matrix4 matrix;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            // Basis column c becomes row c of the matrix: basis[1][0], the y part of the x axis,
            // lands in m[1].
            matrix.m[4 * c + r] = basis[r][c];
        }
    }
    // A btTransform has no such elements, so they are filled in to make a complete affine matrix.
    matrix.m[3] = matrix.m[7] = matrix.m[11] = 0.0f;
    matrix.m[12] = origin.x();
    matrix.m[13] = origin.y();
    matrix.m[14] = origin.z();
    matrix.m[15] = 1.0f;
    return matrix;
}

btTransform ToBullet(const Matrix4& matrix)
{
    btMatrix3x3 basis;
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            // Copied without normalising, so any scale in the matrix ends up in the basis.
            basis[r][c] = matrix.m[4 * c + r];
        }
    }
    return btTransform(basis, btVector3(matrix.m[12], matrix.m[13], matrix.m[14]));
}

Vector3 ToVector3(const btVector3& vector)
{
    return Vector3(vector.x(), vector.y(), vector.z());
}

btVector3 ToBullet(const Vector3& vector)
{
    btVector3 converted(vector.x, vector.y, vector.z);
    converted.setW(0.0f);
    return converted;
}

} // namespace Physics
