/*
 * Forwards matrix changes to the 2D renderer, which holds the matrices and their stack, then hands
 * the resulting object matrix to the shader manager so that the shaders follow it. The wrappers
 * that upload read the matrix back only after the change, or the shaders would lag one step
 * behind.
 */
#include "gvn/graphics/gvn_transform_uniforms.h"

#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/graphics/implementation/mvi_renderer.h"

#include <GL/glew.h>

namespace Galvanor
{
namespace Graphics
{
namespace
{

namespace Renderer = mvImplementation::Renderer;

void ApplyCurrentObjectMatrix()
{
    ApplyTransformUniforms(Renderer::GetObjectToWorld());
}

// For 0xFF804020 a shift of 16 picks 0x80, giving 128 / 255, about 0.5.
float ChannelOf(Moravel::Core::uint32 packed, int shift)
{
    return static_cast<float>((packed >> shift) & 0xFF) / 255.0f;
}

} // namespace

void ApplyTransformUniforms(const Matrix4& objectToWorld)
{
    theShaderManager.ApplyTransformUniforms(objectToWorld);
}

const Matrix4& GetViewToProjection()
{
    return Renderer::GetViewToProjection();
}
const Matrix4& GetWorldToView()
{
    return Renderer::GetWorldToView();
}
const Matrix4& GetObjectToWorld()
{
    return Renderer::GetObjectToWorld();
}
// Shaders keep the old "uViewToProjection" until the next ApplyTransformUniforms, called directly
// or through a function such as Translate.
void SetViewToProjection(const Matrix4& viewToProjection)
{
    Renderer::SetViewToProjection(viewToProjection);
}
void SetWorldToView(const Matrix4& worldToView)
{
    Renderer::SetWorldToView(worldToView);
}

// Saves without uploading; PopMatrix has to upload, as the shaders still hold the matrix it
// discards.
void PushMatrix()
{
    Renderer::PushMatrix();
}

void PopMatrix()
{
    Renderer::PopMatrix();
    ApplyCurrentObjectMatrix();
}

void MultiplyMatrix(const Matrix4& matrix)
{
    Renderer::MultiplyMatrix(matrix);
    ApplyCurrentObjectMatrix();
}

void Translate(const Moravel::Math::Vector3& offset)
{
    Translate(offset.x, offset.y, offset.z);
}

void Translate(float x, float y, float z)
{
    Renderer::Translate(x, y, z);
    ApplyCurrentObjectMatrix();
}

void Rotate(float degrees, float x, float y, float z)
{
    Renderer::Rotate(degrees, x, y, z);
    ApplyCurrentObjectMatrix();
}

void Scale(float x, float y, float z)
{
    Renderer::Scale(x, y, z);
    ApplyCurrentObjectMatrix();
}

void ClearScreen(float red, float green, float blue, float alpha)
{
    glClearColor(red, green, blue, alpha);
    // OpenGL clears depth only while depth writes are enabled, and only inside the scissor box
    // when that test is on.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ClearScreen(const Moravel::Graphics::Color& color)
{
    const Moravel::Core::uint32 packed = color.GetColorARGB();
    ClearScreen(ChannelOf(packed, 16), ChannelOf(packed, 8), ChannelOf(packed, 0), ChannelOf(packed, 24));
}

} // namespace Graphics
} // namespace Galvanor
