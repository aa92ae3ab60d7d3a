#pragma once

// The one place the framework talks to OpenGL for 2D drawing: the built-in 2D program, the
// transform matrices and their stack, the GL state of a 2D pass and the batch submission.
// Two paths, chosen once per context: the shader path (OpenGL 3.2 core) and the legacy
// fixed-function path used when no 3.2 context could be had. Main thread only.
//
// Inside a graphic list's render (QuadBatchScope) the shader path gathers the quads, triangle lists
// and strips drawn with the built-in program into one batch, each vertex with the transform it was
// drawn with, and draws them together: with the same texture and the same GL state they need one draw
// call. Whatever changes the texture or other GL state (a bind of a texture, target or program, a
// colour matrix, a clear, a read-back) draws the batch first (FlushQuadBatch), so the pixels and their
// order are those of drawing each one at once.

#include "moravel/core/mv_types.h"
#include "moravel/graphics/mv_vertex.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

namespace mvImplementation
{
namespace Renderer
{

using Moravel::Core::uint32;
using Moravel::Graphics::PrimitiveType;
using Moravel::Graphics::Vertex2D;
using Moravel::Graphics::Vertex3D;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector2;

void SetLegacyOpenGL(bool legacy);
bool IsLegacyOpenGL();
void SetOpenGLES(bool openGLES);
bool IsOpenGLES();

void InitializeBasicRenderer();
void CleanupBasicRenderer();
bool HasGraphicsContext();
// The context's GL_MAX_TEXTURE_SIZE, read once when it was made; 0 without a context.
int GetMaximumTextureSize();
void LogRendererInformation();

void Begin2D();
void End2D();

void PushMatrix();
void PopMatrix();
void Translate(float x, float y, float z);
void Rotate(float degrees, float x, float y, float z);
void Scale(float x, float y, float z);
void MultiplyMatrix(const Matrix4& matrix);

void SetObjectToWorld(const Matrix4& objectToWorld);
void SetWorldToView(const Matrix4& worldToView);
void SetViewToProjection(const Matrix4& viewToProjection);
const Matrix4& GetObjectToWorld();
const Matrix4& GetWorldToView();
const Matrix4& GetViewToProjection();

void RenderVertices(const PrimitiveType& type, const Vertex2D* vertices, unsigned count);
void RenderVertices3D(const PrimitiveType& type, const Vertex3D* vertices, unsigned count);
void RenderQuad(const Vector2& topLeft, const Vector2& bottomRight, const uint32& colour, float leftU, float topV,
                float rightU, float bottomV);
void RenderQuad(const Vector2& topLeft, const Vector2& bottomRight, const uint32& topLeftColour,
                const uint32& topRightColour, const uint32& bottomLeftColour, const uint32& bottomRightColour,
                float leftU, float topV, float rightU, float bottomV);

// Draws the gathered batch now; cheap when it is empty. Every piece of code that changes GL state
// between 2D draws outside this renderer calls it first.
void FlushQuadBatch();

// The draw calls the shader path has made (vertex draws and batches), for profiling and tests.
unsigned long GetDrawCallCount();

// While one of these lives (they nest), drawing with the built-in program is gathered; the last one to
// go draws the batch.
class QuadBatchScope
{
public:
    QuadBatchScope();
    ~QuadBatchScope();
    QuadBatchScope(const QuadBatchScope&) = delete;
    QuadBatchScope& operator=(const QuadBatchScope&) = delete;
};

// The colour matrix and tint the built-in program applies to each texture sample. The identity with no
// tint, the common case, draws with a plain twin of the program that leaves the matrix out: the same
// pixels, with less work a pixel on every renderer.
void SetColorMatrixMode(bool singleChannel);
void SetColorMatrix(const Matrix4& colorMatrix, const float tint[4]);
// With false every draw uses the colour-matrix program: for tests and benchmarks that compare the two.
void UsePlainColorProgram(bool used);

bool CheckShaderCompile(unsigned shader);
bool CheckProgramLink(unsigned program);
// Takes a C string so that marking a pass in a frame allocates nothing.
void DebugMarker(const char* label);

} // namespace Renderer
} // namespace mvImplementation
