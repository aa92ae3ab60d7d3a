#pragma once

// The 4x4 transform matrix in row-vector convention: a point p = (x, y, z, 1) maps to p x M, rows 0 to 2
// are the images of the x, y and z axes and row 3 is the translation (m[12], m[13], m[14]). The sixteen
// floats in storage order are what OpenGL expects of a column-major matrix, so they are handed over as is.
// A product A x B applies A first, then B. The 3x3 matrix serves the double-precision collision geometry.

#include "moravel/math/mv_math_checks.h"
#include "moravel/math/mv_vector.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Moravel
{
namespace Math
{

struct Matrix4
{
    float m[16];

    constexpr Matrix4()
        : m{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}
    {
    }

    // Elements in storage order, row by row.
    constexpr Matrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                      float m8, float m9, float m10, float m11, float m12, float m13, float m14, float m15)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15}
    {
    }

    static constexpr Matrix4 Identity() { return Matrix4(); }

    float& operator()(int row, int column) { return m[4 * row + column]; }
    constexpr float operator()(int row, int column) const { return m[4 * row + column]; }

    const float* GetData() const { return m; }
};

inline bool operator==(const Matrix4& left, const Matrix4& right)
{
    for (int index = 0; index < 16; ++index)
    {
        if (left.m[index] != right.m[index])
        {
            return false;
        }
    }
    return true;
}
inline bool operator!=(const Matrix4& left, const Matrix4& right)
{
    return !(left == right);
}

// Nine values, element (row r, column c) at index 3r + c; identity by default.
template <typename T> struct TypedMatrix3
{
    T m[9];

    constexpr TypedMatrix3() : m{1, 0, 0, 0, 1, 0, 0, 0, 1} {}
    constexpr TypedMatrix3(T m0, T m1, T m2, T m3, T m4, T m5, T m6, T m7, T m8)
        : m{m0, m1, m2, m3, m4, m5, m6, m7, m8}
    {
    }

    T& operator()(int row, int column) { return m[3 * row + column]; }
    constexpr T operator()(int row, int column) const { return m[3 * row + column]; }
};

using Matrix3 = TypedMatrix3<double>;

namespace Implementation
{

inline Matrix4 Multiply(const Matrix4& leftSide, const Matrix4& rightSide)
{
    Matrix4 product;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                sum += leftSide(row, k) * rightSide(k, column);
            }
            product(row, column) = sum;
        }
    }
    return product;
}

} // namespace Implementation

// result = leftSide x rightSide. Callers never multiply in place; an aliased result is reported, and if the
// report returns the product is still computed correctly from copies.
inline void MultiplyMatrices(Matrix4* result, const Matrix4* leftSide, const Matrix4* rightSide)
{
    if (!Implementation::CheckPointers(
            {{result, "result"}, {leftSide, "leftSide"}, {rightSide, "rightSide"}}))
    {
        return;
    }
    if (result == leftSide || result == rightSide)
    {
        Core::Error::ReportError(__FILE__, __LINE__,
                                 "mvExternalError: Invalid parameter; expected result to be different than "
                                 "leftSide and rightSide");
    }
    *result = Implementation::Multiply(*leftSide, *rightSide);
}

namespace Implementation
{

// p x M with no perspective division; the translation row is added only for points (w = 1).
inline void Transform(Vector3* result, const Vector3* input, const Matrix4* matrix, bool isPoint)
{
    if (!CheckPointers({{result, "result"}, {input, "input"}, {matrix, "matrix"}}))
    {
        return;
    }
    if (result == input)
    {
        Core::Error::ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Invalid parameter; expected result to be different than inputVector");
    }
    const Vector3 p = *input;
    const float* m = matrix->m;
    Vector3 transformed(p.x * m[0] + p.y * m[4] + p.z * m[8], p.x * m[1] + p.y * m[5] + p.z * m[9],
                        p.x * m[2] + p.y * m[6] + p.z * m[10]);
    if (isPoint)
    {
        transformed.x += m[12];
        transformed.y += m[13];
        transformed.z += m[14];
    }
    *result = transformed;
}

} // namespace Implementation

// p x M with w = 1 and no perspective division.
inline void TransformPoint(Vector3* result, const Vector3* input, const Matrix4* matrix)
{
    Implementation::Transform(result, input, matrix, true);
}

// As TransformPoint without the translation: for directions and offsets.
inline void TransformDirection(Vector3* result, const Vector3* input, const Matrix4* matrix)
{
    Implementation::Transform(result, input, matrix, false);
}

// Component i of the result is row i of the matrix dotted with the input.
template <typename T>
void TransformByMatrix3(TypedVector3<T>* result, const TypedMatrix3<T>* matrix, const TypedVector3<T>* input)
{
    if (!Implementation::CheckPointers({{result, "result"}, {matrix, "matrix"}, {input, "input"}}))
    {
        return;
    }
    if (result == input)
    {
        Core::Error::ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Invalid parameter; expected result to be different than inputVector.");
    }
    const TypedVector3<T> v = *input;
    const TypedMatrix3<T>& a = *matrix;
    *result = TypedVector3<T>(a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
                              a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
                              a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z);
}

// Inverse of a rotation-and-translation transform: the rotation is transposed and the translation turned
// back. Scale or shear gives a wrong inverse; use ComputeInverse for those.
inline void ComputeRigidInverse(Matrix4* result, const Matrix4* input)
{
    if (!Implementation::CheckPointers({{result, "result"}, {input, "input"}}))
    {
        return;
    }
    if (result == input)
    {
        Core::Error::ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Invalid parameter, expected result to be different than input.");
    }

    const Matrix4 source = *input;
    Matrix4 inverse;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            inverse(row, column) = source(column, row);
        }
        inverse(row, 3) = 0.0f;
    }
    for (int j = 0; j < 3; ++j)
    {
        inverse(3, j) =
            -(source.m[12] * source(j, 0) + source.m[13] * source(j, 1) + source.m[14] * source(j, 2));
    }
    inverse.m[15] = source.m[15];
    *result = inverse;
}

namespace Implementation
{

// One elimination step of Gauss-Jordan on rows of [matrix | inverse]: the pivot row is scaled to a
// leading one and its column is cleared from every other row.
inline void EliminateColumn(double (&rows)[4][8], int column)
{
    const double scale = 1.0 / rows[column][column];
    for (double& value : rows[column])
    {
        value *= scale;
    }
    for (int row = 0; row < 4; ++row)
    {
        const double factor = rows[row][column];
        if (row == column || 0.0 == factor)
        {
            continue;
        }
        for (int index = 0; index < 8; ++index)
        {
            rows[row][index] -= factor * rows[column][index];
        }
    }
}

} // namespace Implementation

// General inverse by Gauss-Jordan elimination in double precision with partial pivoting. Singularity is
// judged against the size of the matrix's own entries, not by a fixed determinant: a prop scaled to 0.02
// has a determinant of 8e-6 and a perfectly good inverse. A singular or non-finite matrix has no usable
// inverse: the result then receives the input itself and false is returned, so a caller such as the
// node tree goes on with the matrix unchanged. The result may be the input.
inline bool ComputeInverse(Matrix4* result, const Matrix4* input)
{
    if (!Implementation::CheckPointers({{result, "result"}, {input, "input"}}))
    {
        return false;
    }

    double rows[4][8];
    double largest = 0.0;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            rows[row][column] = (*input)(row, column);
            rows[row][column + 4] = (row == column) ? 1.0 : 0.0;
            largest = std::max(largest, std::abs(rows[row][column]));
        }
    }
    bool invertible = std::isfinite(largest) && largest > 0.0;
    for (int column = 0; invertible && column < 4; ++column)
    {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
        {
            if (std::abs(rows[row][column]) > std::abs(rows[pivot][column]))
            {
                pivot = row;
            }
        }
        // Float entries multiply exactly in double, so a singular matrix leaves a pivot of rounding size.
        invertible = std::abs(rows[pivot][column]) > largest * 1e-12;
        if (invertible)
        {
            std::swap(rows[pivot], rows[column]);
            Implementation::EliminateColumn(rows, column);
        }
    }

    Matrix4 inverse;
    for (int index = 0; invertible && index < 16; ++index)
    {
        inverse.m[index] = static_cast<float>(rows[index / 4][index % 4 + 4]);
        invertible = std::isfinite(inverse.m[index]);
    }
    *result = invertible ? inverse : *input;
    return invertible;
}

inline Matrix4 Transpose(const Matrix4& input)
{
    Matrix4 transposed;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            transposed(row, column) = input(column, row);
        }
    }
    return transposed;
}

// The first three entries of a row: the image of an axis (rows 0-2) or the translation (row 3).
inline Vector3 Row(const Matrix4& matrix, int row)
{
    return Vector3(matrix(row, 0), matrix(row, 1), matrix(row, 2));
}

inline Matrix4 CreateTranslationMatrix(float x, float y, float z)
{
    Matrix4 translation;
    translation.m[12] = x;
    translation.m[13] = y;
    translation.m[14] = z;
    return translation;
}

inline Matrix4 CreateScaleMatrix(float x, float y, float z)
{
    Matrix4 scale;
    scale.m[0] = x;
    scale.m[5] = y;
    scale.m[10] = z;
    return scale;
}

// Right-handed rotation by radians about the axis, laid out for row vectors (p x R). The axis is normalised
// first; an axis of length 1e-5 or less becomes zero, leaving cos(radians) on the diagonal.
inline Matrix4 CreateRotationMatrix(const Vector3& axis, float radians)
{
    Vector3 unit;
    Normalize(&unit, &axis);
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float l = 1.0f - c;
    const float x = unit.x;
    const float y = unit.y;
    const float z = unit.z;
    return Matrix4(l * x * x + c, l * x * y + s * z, l * x * z - s * y, 0.0f, //
                   l * x * y - s * z, l * y * y + c, l * y * z + s * x, 0.0f, //
                   l * x * z + s * y, l * y * z - s * x, l * z * z + c, 0.0f, //
                   0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace Math
} // namespace Moravel
