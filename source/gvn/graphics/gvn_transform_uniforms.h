#pragma once

// The engine's matrix functions: wrappers over the 2D renderer's matrices and matrix stack that also bring
// every shader's transform uniforms up to date, and clearing the screen.

#include "moravel/graphics/mv_color.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

namespace Galvanor
{
namespace Graphics
{

using Moravel::Math::Matrix4;

// The renderer writes "uObjectToProjection" into the current program; "uObjectToView",
// "uViewToProjection", "uWorldToView" and "uObjectToWorld" are set on every live shader.
void ApplyTransformUniforms(const Matrix4& objectToWorld);

const Matrix4& GetViewToProjection();
const Matrix4& GetWorldToView();
const Matrix4& GetObjectToWorld();
// These re-apply the renderer's object matrix but not the other transform uniforms.
void SetViewToProjection(const Matrix4& viewToProjection);
void SetWorldToView(const Matrix4& worldToView);

void PushMatrix();
// Each of these changes the object matrix and then applies the transform uniforms.
void PopMatrix();
void MultiplyMatrix(const Matrix4& matrix);
void Translate(const Moravel::Math::Vector3& offset);
void Translate(float x, float y, float z);
void Rotate(float degrees, float x, float y, float z);
void Scale(float x, float y, float z);

// Clears colour and depth.
void ClearScreen(float red, float green, float blue, float alpha);
void ClearScreen(const Moravel::Graphics::Color& color);

} // namespace Graphics
} // namespace Galvanor
