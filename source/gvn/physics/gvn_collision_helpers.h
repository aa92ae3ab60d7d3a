#pragma once

// Small vector helpers shared by the collision geometry's source files.

#include "gvn/physics/gvn_collision.h"

#include <cmath>

namespace gvnImplementation
{
namespace Collision
{

using Galvanor::Physics::Vector3d;

// Written out x, y, z in that order.
inline double Dot(const Vector3d& left, const Vector3d& right)
{
    return Moravel::Math::DotProduct(left, right);
}

inline double SquaredLength(const Vector3d& value)
{
    return Dot(value, value);
}

// Zero for a vector no longer than the single-precision tolerance.
inline Vector3d NormalizeOrZero(const Vector3d& value)
{
    const double length = std::sqrt(SquaredLength(value));
    return (length <= Galvanor::Physics::kSingleTolerance) ? Vector3d() : value / length;
}

inline double Clamp01(double value)
{
    return (value < 0.0) ? 0.0 : (value > 1.0) ? 1.0 : value;
}

// Where the plane cuts the segment, as a fraction of it: (P.n - S.n) / ((E - S).n), with no tolerance.
inline double SegmentPlaneFraction(const Vector3d& start, const Vector3d& end, const Vector3d& planePoint,
                                   const Vector3d& planeNormal)
{
    return (Dot(planePoint, planeNormal) - Dot(start, planeNormal)) / Dot(end - start, planeNormal);
}

} // namespace Collision
} // namespace gvnImplementation
