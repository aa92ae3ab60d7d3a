#pragma once

// The vector helpers that the racing kit's cars, cameras, drivers and racetrack share, kept in one place
// so that every file rounds the same way.

#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

#include <cmath>

namespace Corsaline
{

inline float Length(const Moravel::Math::Vector3& value)
{
    return std::sqrt(Moravel::Math::DotProduct(value, value));
}

// A vector shorter than 0.00001 has no direction and gives the zero vector.
inline Moravel::Math::Vector3 Normalised(const Moravel::Math::Vector3& value)
{
    const float length = Length(value);
    return length <= 0.00001f ? Moravel::Math::Vector3() : value / length;
}

// The first three entries of a row of a transform: an axis (rows 0-2) or the position (row 3).
inline Moravel::Math::Vector3 Row(const Moravel::Math::Matrix4& matrix, int row)
{
    return Moravel::Math::Vector3(matrix(row, 0), matrix(row, 1), matrix(row, 2));
}

} // namespace Corsaline
