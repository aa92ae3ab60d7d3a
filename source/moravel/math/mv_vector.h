#pragma once

// Two- and three-component vectors: plain values with component-wise arithmetic, plus the checked
// pointer-style helpers (magnitude, normalise, cross product, angle) used by the 2D and 3D layers.

#include "moravel/math/mv_math_checks.h"

#include <algorithm>
#include <cmath>

namespace Moravel
{
namespace Math
{

template <typename T> struct TypedVector2
{
    T x;
    T y;

    constexpr TypedVector2() : x(0), y(0) {}
    constexpr TypedVector2(T valueX, T valueY) : x(valueX), y(valueY) {}

    TypedVector2& operator+=(const TypedVector2& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    TypedVector2& operator-=(const TypedVector2& other)
    {
        x -= other.x;
        y -= other.y;
        return *this;
    }
    TypedVector2& operator*=(T scalar)
    {
        x *= scalar;
        y *= scalar;
        return *this;
    }
    TypedVector2& operator/=(T scalar)
    {
        x /= scalar;
        y /= scalar;
        return *this;
    }
};

template <typename T> struct TypedVector3
{
    T x;
    T y;
    T z;

    constexpr TypedVector3() : x(0), y(0), z(0) {}
    constexpr TypedVector3(T valueX, T valueY, T valueZ) : x(valueX), y(valueY), z(valueZ) {}

    TypedVector3& operator+=(const TypedVector3& other)
    {
        x += other.x;
        y += other.y;
        z += other.z;
        return *this;
    }
    TypedVector3& operator-=(const TypedVector3& other)
    {
        x -= other.x;
        y -= other.y;
        z -= other.z;
        return *this;
    }
    TypedVector3& operator*=(T scalar)
    {
        x *= scalar;
        y *= scalar;
        z *= scalar;
        return *this;
    }
    TypedVector3& operator/=(T scalar)
    {
        x /= scalar;
        y /= scalar;
        z /= scalar;
        return *this;
    }
};

using Vector2 = TypedVector2<float>;
using Vector3 = TypedVector3<float>;

template <typename T> TypedVector2<T> operator+(TypedVector2<T> left, const TypedVector2<T>& right)
{
    return left += right;
}
template <typename T> TypedVector2<T> operator-(TypedVector2<T> left, const TypedVector2<T>& right)
{
    return left -= right;
}
template <typename T> TypedVector2<T> operator-(const TypedVector2<T>& value)
{
    return TypedVector2<T>(-value.x, -value.y);
}
template <typename T> TypedVector2<T> operator*(TypedVector2<T> vector, T scalar)
{
    return vector *= scalar;
}
template <typename T> TypedVector2<T> operator*(T scalar, TypedVector2<T> vector)
{
    return vector *= scalar;
}
template <typename T> TypedVector2<T> operator/(TypedVector2<T> vector, T scalar)
{
    return vector /= scalar;
}

// Component-wise product, used for scaling sizes by per-axis factors.
template <typename T> TypedVector2<T> operator*(const TypedVector2<T>& left, const TypedVector2<T>& right)
{
    return TypedVector2<T>(left.x * right.x, left.y * right.y);
}

template <typename T> bool operator==(const TypedVector2<T>& left, const TypedVector2<T>& right)
{
    return left.x == right.x && left.y == right.y;
}
template <typename T> bool operator!=(const TypedVector2<T>& left, const TypedVector2<T>& right)
{
    return !(left == right);
}

template <typename T> TypedVector3<T> operator+(TypedVector3<T> left, const TypedVector3<T>& right)
{
    return left += right;
}
template <typename T> TypedVector3<T> operator-(TypedVector3<T> left, const TypedVector3<T>& right)
{
    return left -= right;
}
template <typename T> TypedVector3<T> operator-(const TypedVector3<T>& value)
{
    return TypedVector3<T>(-value.x, -value.y, -value.z);
}
template <typename T> TypedVector3<T> operator*(TypedVector3<T> vector, T scalar)
{
    return vector *= scalar;
}
template <typename T> TypedVector3<T> operator*(T scalar, TypedVector3<T> vector)
{
    return vector *= scalar;
}
template <typename T> TypedVector3<T> operator/(TypedVector3<T> vector, T scalar)
{
    return vector /= scalar;
}

template <typename T> TypedVector3<T> operator*(const TypedVector3<T>& left, const TypedVector3<T>& right)
{
    return TypedVector3<T>(left.x * right.x, left.y * right.y, left.z * right.z);
}

template <typename T> bool operator==(const TypedVector3<T>& left, const TypedVector3<T>& right)
{
    return left.x == right.x && left.y == right.y && left.z == right.z;
}
template <typename T> bool operator!=(const TypedVector3<T>& left, const TypedVector3<T>& right)
{
    return !(left == right);
}

template <typename T> T DotProduct(const TypedVector2<T>& left, const TypedVector2<T>& right)
{
    return left.x * right.x + left.y * right.y;
}

template <typename T> T DotProduct(const TypedVector3<T>& left, const TypedVector3<T>& right)
{
    return left.x * right.x + left.y * right.y + left.z * right.z;
}

template <typename T> T Magnitude(const TypedVector2<T>* input)
{
    if (!Implementation::CheckPointers({{input, "input"}}))
    {
        return T(0);
    }
    return std::sqrt(DotProduct(*input, *input));
}

template <typename T> T Magnitude(const TypedVector3<T>* input)
{
    if (!Implementation::CheckPointers({{input, "input"}}))
    {
        return T(0);
    }
    return std::sqrt(DotProduct(*input, *input));
}

// A vector too short to have a meaningful direction normalises to zero rather than to infinities.
template <typename T> void Normalize(TypedVector3<T>* result, const TypedVector3<T>* input)
{
    const bool valid = Implementation::CheckPointers({{result, "result"}, {input, "input"}});
    // Measured even when result is null, so a null input is reported a second time here as well.
    const T magnitude = Magnitude(input);
    if (!valid)
    {
        return;
    }

    if (std::abs(magnitude) <= T(0.00001))
    {
        *result = TypedVector3<T>();
        return;
    }
    *result = *input / magnitude;
}

// result = leftSide x rightSide. Every argument problem is reported before giving up, so a caller with
// several mistakes hears about all of them.
template <typename T>
void CrossProduct(TypedVector3<T>* result, const TypedVector3<T>* leftSide, const TypedVector3<T>* rightSide)
{
    const bool valid =
        Implementation::CheckPointers({{result, "result"}, {leftSide, "leftSide"}, {rightSide, "rightSide"}});
    if (leftSide == rightSide)
    {
        Core::Error::ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Invalid parameter; expected leftSide to be different from rightSide.");
    }
    if (result == leftSide || result == rightSide)
    {
        Core::Error::ReportError(
            __FILE__, __LINE__,
            "Invalid parameter; expected result to be different than leftSide and rightSide");
    }
    if (!valid)
    {
        return;
    }

    // Computed from copies so an aliased result still receives the true product.
    const TypedVector3<T> l = *leftSide;
    const TypedVector3<T> r = *rightSide;
    result->x = l.y * r.z - r.y * l.z;
    result->y = l.z * r.x - l.x * r.z;
    result->z = l.x * r.y - r.x * l.y;
}

// Value forms of Magnitude, Normalize and CrossProduct, for use inside expressions.
template <typename T> T Length(const TypedVector3<T>& value)
{
    return Magnitude(&value);
}

// The zero vector for a vector of length 0.00001 or less, as Normalize gives.
template <typename T> TypedVector3<T> Normalized(const TypedVector3<T>& value)
{
    TypedVector3<T> unit;
    Normalize(&unit, &value);
    return unit;
}

// left x right. The operands are copies, so a vector crossed with itself gives zero without a report.
template <typename T> TypedVector3<T> Cross(TypedVector3<T> left, TypedVector3<T> right)
{
    TypedVector3<T> product;
    CrossProduct(&product, &left, &right);
    return product;
}

// Angle in radians, in [0, pi]; 0 when either vector is too short to have a direction.
inline float AngleBetween(const Vector3* a, const Vector3* b)
{
    const float magnitudes = Magnitude(a) * Magnitude(b);
    if (std::abs(magnitudes) <= 0.00001f || nullptr == a || nullptr == b)
    {
        return 0.0f;
    }
    const double dot = static_cast<double>(b->x) * a->x + static_cast<double>(b->y) * a->y +
                       static_cast<double>(b->z) * a->z;
    const double cosine = std::clamp(dot / magnitudes, -1.0, 1.0);
    return static_cast<float>(std::acos(cosine));
}

} // namespace Math
} // namespace Moravel
