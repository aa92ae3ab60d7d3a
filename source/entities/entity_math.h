#pragma once

// Small matrix, vector and unit helpers the game-world entities share; the general vector helpers
// (Length, Normalized, Cross, Row) are the framework's.

#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

#include <cmath>

namespace Vantorra
{

// Metres per second to miles per hour.
const float kMph = 2.2369363f;
// Single-precision cosine of a quarter turn (float's cos(pi / 2), not 0).
const float kQuarterTurnCos = -4.371139e-8f;

// first x second: first applied, then second (row-vector order).
inline Moravel::Math::Matrix4 Product(const Moravel::Math::Matrix4& first,
                                      const Moravel::Math::Matrix4& second)
{
    Moravel::Math::Matrix4 product;
    Moravel::Math::MultiplyMatrices(&product, &first, &second);
    return product;
}

inline Moravel::Math::Matrix4 Translation(const Moravel::Math::Vector3& offset)
{
    return Moravel::Math::CreateTranslationMatrix(offset.x, offset.y, offset.z);
}

// A half turn about Y in single precision (its sine is float's sin(pi), not 0): an emitter turned by it
// launches along -Z.
inline const Moravel::Math::Matrix4& HalfTurnY()
{
    static const float kSin = 8.742278e-8f;
    static const Moravel::Math::Matrix4 kTurn(-1.0f, 0.0f, kSin, 0.0f,  //
                                              0.0f, 1.0f, 0.0f, 0.0f,   //
                                              -kSin, 0.0f, -1.0f, 0.0f, //
                                              0.0f, 0.0f, 0.0f, 1.0f);
    return kTurn;
}

inline Moravel::Math::Matrix4 UniformScale(float scale)
{
    return Moravel::Math::CreateScaleMatrix(scale, scale, scale);
}

// The length of the vector's ground part (x and z).
inline float HorizontalLength(const Moravel::Math::Vector3& vector)
{
    return std::sqrt(vector.x * vector.x + vector.z * vector.z);
}

} // namespace Vantorra
