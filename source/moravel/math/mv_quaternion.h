#pragma once

// Rotation quaternions, used where rotations are blended: ghost replays and skeletal animation take the
// rotation out of a transform, slerp it and build the transform again.

#include "moravel/math/mv_matrix.h"

#include <algorithm>
#include <cmath>

namespace Moravel
{
namespace Math
{

struct Quaternion
{
    float x;
    float y;
    float z;
    float w; // scalar part

    constexpr Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternion(float valueX, float valueY, float valueZ, float valueW)
        : x(valueX), y(valueY), z(valueZ), w(valueW)
    {
    }

    static Quaternion FromMatrix(const Matrix4& matrix);
    static Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t);

    // The rotation as a row-vector transform without translation (the inverse of FromMatrix for unit length).
    Matrix4 ToMatrix() const;
};

inline Quaternion operator+(const Quaternion& left, const Quaternion& right)
{
    return Quaternion(left.x + right.x, left.y + right.y, left.z + right.z, left.w + right.w);
}
inline Quaternion operator-(const Quaternion& left, const Quaternion& right)
{
    return Quaternion(left.x - right.x, left.y - right.y, left.z - right.z, left.w - right.w);
}
inline Quaternion operator-(const Quaternion& value)
{
    return Quaternion(-value.x, -value.y, -value.z, -value.w);
}
inline Quaternion operator*(const Quaternion& value, float scalar)
{
    return Quaternion(value.x * scalar, value.y * scalar, value.z * scalar, value.w * scalar);
}
inline Quaternion operator*(float scalar, const Quaternion& value)
{
    return value * scalar;
}

inline float DotProduct(const Quaternion& left, const Quaternion& right)
{
    return left.x * right.x + left.y * right.y + left.z * right.z + left.w * right.w;
}

// Reads only the rotation part. Builds from the largest of the four diagonal combinations so the square root
// never works on a small, badly conditioned value; the result is not normalised.
inline Quaternion Quaternion::FromMatrix(const Matrix4& matrix)
{
    const float* m = matrix.m;
    const float fourW = m[0] + m[5] + m[10];
    const float fourX = m[0] - m[5] - m[10];
    const float fourY = m[5] - m[0] - m[10];
    const float fourZ = m[10] - m[0] - m[5];

    // Strict comparisons: ties keep the earlier of w, x, y, z.
    int pick = 0;
    float biggest = fourW;
    if (fourX > biggest)
    {
        biggest = fourX;
        pick = 1;
    }
    if (fourY > biggest)
    {
        biggest = fourY;
        pick = 2;
    }
    if (fourZ > biggest)
    {
        biggest = fourZ;
        pick = 3;
    }

    const float big = std::sqrt(biggest + 1.0f) * 0.5f;
    const float mult = 0.25f / big;
    switch (pick)
    {
    case 1:
        return Quaternion(big, (m[1] + m[4]) * mult, (m[2] + m[8]) * mult, (m[6] - m[9]) * mult);
    case 2:
        return Quaternion((m[1] + m[4]) * mult, big, (m[6] + m[9]) * mult, (m[8] - m[2]) * mult);
    case 3:
        return Quaternion((m[2] + m[8]) * mult, (m[6] + m[9]) * mult, big, (m[1] - m[4]) * mult);
    default:
        return Quaternion((m[6] - m[9]) * mult, (m[8] - m[2]) * mult, (m[1] - m[4]) * mult, big);
    }
}

namespace Implementation
{

// Divides by the length; too short a quaternion has no direction and falls back to the identity rotation.
inline Quaternion NormalizedOrIdentity(const Quaternion& value)
{
    const float length = std::sqrt(DotProduct(value, value));
    if (std::abs(length) <= 0.00001f)
    {
        return Quaternion();
    }
    return value * (1.0f / length);
}

} // namespace Implementation

// Blends along the shorter arc: the start is negated when the two point into opposite hemispheres, so
// t = 0 gives that sign-corrected start (the same rotation) and t = 1 gives `to`.
inline Quaternion Quaternion::Slerp(const Quaternion& from, const Quaternion& to, float t)
{
    Quaternion start = from;
    float d = DotProduct(from, to);
    if (d < 0.0f)
    {
        start = -from;
        d = -d;
    }

    // Nearly parallel: acos loses precision, a normalised straight blend is exact enough.
    if (d > 0.995f)
    {
        return Implementation::NormalizedOrIdentity(start * (1.0f - t) + to * t);
    }

    d = std::clamp(d, -1.0f, 1.0f);
    const Quaternion perpendicular = Implementation::NormalizedOrIdentity(to - start * d);
    const float theta = std::acos(d) * t;
    return start * std::cos(theta) + perpendicular * std::sin(theta);
}

inline Matrix4 Quaternion::ToMatrix() const
{
    return Matrix4(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f, //
                   2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f, //
                   2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f, //
                   0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace Math
} // namespace Moravel
