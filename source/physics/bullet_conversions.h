#pragma once

// Conversions between the framework's math types and Bullet's. A Matrix4 keeps one axis per row (row-vector
// convention) and a btTransform one axis per column of its basis, so the 3x3 parts are transposes of each
// other; the translation is elements 12, 13 and 14 on one side and the origin on the other.

#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace Physics
{

Moravel::Math::Matrix4 ToMatrix4(const btTransform& transform);
// Elements 3, 7, 11 and 15 are ignored.
btTransform ToBullet(const Moravel::Math::Matrix4& matrix);
Moravel::Math::Vector3 ToVector3(const btVector3& vector);
// The fourth component is 0.
btVector3 ToBullet(const Moravel::Math::Vector3& vector);

} // namespace Physics
