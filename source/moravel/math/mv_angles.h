#pragma once

// Degree and radian conversion. The 2D layers keep angles in degrees; the 3D layers, physics and
// quaternions use radians.

namespace Moravel
{
namespace Math
{

// The float nearest to pi.
constexpr float Pi = 3.1415927f;

constexpr float DegreesToRadians(float degrees)
{
    return degrees * Pi / 180.0f;
}

constexpr float RadiansToDegrees(float radians)
{
    return 180.0f * radians / Pi;
}

} // namespace Math
} // namespace Moravel
