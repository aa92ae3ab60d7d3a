/*
 * Draws with the same shaders, uniform buffer and mesh in two GL contexts in turn, to show that
 * they survive the loss of the first. The handles are filled once in the first context, the
 * engine's GL objects are destroyed and created again in the second, and pixels are read back to
 * prove that programs, uniform values and buffer contents returned. Nothing is set a second time,
 * so a value that was not restored shows up as a wrong colour. The shader stack also crosses the
 * change, with one push left open.
 */
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "gvn/graphics/implementation/gvy_uniform_buffer.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/graphics_context_scope.h"
#include "support/shader_drawing.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace
{

using Galvanor::Core::MeshVertex;
using Galvanor::Core::theMeshManager;
using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::theShaderManager;
using Galvanor::Graphics::UniformBuffer;
using Galvanor::Graphics::VisualMeshHandle;
using VantorraTest::GraphicsContextScope;
using VantorraTest::PixelIs;
using VantorraTest::TestGLContext;
namespace Graphics = Galvanor::Graphics;
namespace Renderer = mvImplementation::Renderer;

// Adds the translation of entry 0 of the block to the material colour.
const char* const kBufferedFragment = R"glsl(#version 150
layout(std140) uniform ubAnimationTransforms
{
    mat4 animationTransforms[256];
};
uniform vec4 uMaterialColor;
in vec4 colour;
out vec4 finalFragColor;
void main() { finalFragColor = colour * uMaterialColor + vec4(animationTransforms[0][3].xyz, 0.0); }
)glsl";

// A second GL context, kept to the end of the run like the shared ones.
TestGLContext& OtherGLContext()
{
    static TestGLContext* context = new TestGLContext(TestGLContext::Profile::Core32);
    return *context;
}

void CreateEngineContexts()
{
    theShaderManager.CreateGraphicsContext();
    UniformBuffer::CreateGraphicsContext();
    Graphics::CreateMeshGraphicsContext();
}

// Takes the parts down in the reverse order of their creation. The context they were made in must
// still be current, so this comes before its scope ends.
void DestroyEngineContexts()
{
    Graphics::DestroyMeshGraphicsContext();
    UniformBuffer::DestroyGraphicsContext();
    theShaderManager.DestroyGraphicsContext();
}

void BeginFrame(GraphicsContextScope& scope)
{
    scope.ClearScreen();
    Renderer::Begin2D();
    // Without culling the squares appear whichever way their triangles wind under the 2D
    // projection.
    glDisable(GL_CULL_FACE);
}

// The unit square scaled to half size 10 around (x, y).
void DrawSquareAt(const Galvanor::Core::MeshHandle& mesh, float x, float y)
{
    Graphics::PushMatrix();
    // The position is written after the scale, so it is not multiplied by 10. A square at x = 20
    // covers 10 to 30 and one at 60 covers 50 to 70, so they never overlap.
    Moravel::Math::Matrix4 placement = Moravel::Math::CreateScaleMatrix(10, 10, 1);
    placement.m[12] = x;
    placement.m[13] = y;
    Graphics::MultiplyMatrix(placement);
    Graphics::RenderMesh(mesh);
    Graphics::PopMatrix();
}

TEST(GraphicsContextCycleTest, ProgramsUniformValuesBuffersAndMeshesWorkInANewContext)
{
    ASSERT_TRUE(OtherGLContext().IsValid()) << OtherGLContext().Error();
    VantorraTest::ShaderFolder files;
    const std::string vertex = files.Write("placing.vert", VantorraTest::kPlacingVertexShader);
    const std::string fragment = files.Write("buffered.frag", kBufferedFragment);
    const std::vector<MeshVertex> corners = {{-1, -1, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                                             {1, -1, 0, 0, 0, 1, 0xFFFFFFFF, 1, 0},
                                             {-1, 1, 0, 0, 0, 1, 0xFFFFFFFF, 0, 1},
                                             {1, 1, 0, 0, 0, 1, 0xFFFFFFFF, 1, 1}};

    // Declared outside the block because these objects must outlive the first context.
    ShaderHandle fromFiles;
    ShaderHandle fromData;
    VisualMeshHandle square;
    UniformBuffer buffer;
    {
        GraphicsContextScope first;
        CreateEngineContexts();
        fromFiles = theShaderManager.CreateShaderFromFiles(vertex, fragment, "");
        fromData =
            theShaderManager.CreateShaderFromData(VantorraTest::kPlacingVertexShader, kBufferedFragment, "");
        // The visual handle takes its own hold on the mesh, so the creation reference can be
        // dropped on the next line.
        square.Assign(theMeshManager.CreateMeshFromData(corners, {0, 2, 1, 2, 3, 1}, 15));
        theMeshManager.DestroyMeshReference(square);
        theShaderManager.SetShaderUniformVector4(fromFiles, "uMaterialColor", 1, 0, 0, 1);
        theShaderManager.SetShaderUniformVector4(fromData, "uMaterialColor", 0, 1, 0, 1);
        // The shader adds this translation to the colour: red (1, 0, 0) plus (0, 0, 1) gives 255,
        // 0, 255, and green gives 0, 255, 255.
        buffer.AddMatrix(Moravel::Math::CreateTranslationMatrix(0, 0, 1));

        BeginFrame(first);
        theShaderManager.PushShader(fromFiles);
        buffer.Bind(fromFiles, "ubAnimationTransforms");
        DrawSquareAt(square, 20, 20);
        EXPECT_TRUE(PixelIs(first.Context(), 20, 20, 255, 0, 255));
        // The window's context goes while the shader is bound.
        DestroyEngineContexts();
    }

    GraphicsContextScope second(OtherGLContext());
    CreateEngineContexts();
    // Checked before any bind, so the buffer object must come from creating the contexts, not from
    // its first use.
    EXPECT_NE(0u, buffer.GetBufferObject());
    BeginFrame(second);
    // No program of ours is current in the new context, so none counts as bound.
    EXPECT_EQ(Galvanor::Graphics::InvalidShaderHandle(), theShaderManager.GetBoundShader());
    theShaderManager.PushShader(fromFiles);
    buffer.Bind(fromFiles, "ubAnimationTransforms");
    DrawSquareAt(square, 20, 20);
    // Replaces the top of the stack without pushing. With the push from the first context that
    // leaves two entries, hence the two pops below.
    theShaderManager.BindShader(fromData);
    // Bound again because a uniform block's binding belongs to each program.
    buffer.Bind(fromData, "ubAnimationTransforms");
    DrawSquareAt(square, 60, 20);
    buffer.Unbind();
    EXPECT_TRUE(PixelIs(second.Context(), 20, 20, 255, 0, 255));
    EXPECT_TRUE(PixelIs(second.Context(), 60, 20, 0, 255, 255));

    // Back to the renderer's program of the new context (the push before the loss is popped too), which
    // draws 2D where the matrix says.
    theShaderManager.PopShader();
    theShaderManager.PopShader();
    Renderer::PushMatrix();
    Renderer::Translate(100, 10, 0);
    Moravel::Graphics::theTextureManager.BindTexture(Moravel::Graphics::kBlankTexture);
    // The quad runs from (100, 10) to (110, 20), so (105, 15) is its middle. The colour holds red
    // in its lowest byte, so 0xFF00FFFF reads back as 255, 255, 0.
    Renderer::RenderQuad(Moravel::Math::Vector2{0, 0}, Moravel::Math::Vector2{10, 10}, 0xFF00FFFF, 0, 0, 1,
                         1);
    Renderer::PopMatrix();
    Renderer::End2D();
    EXPECT_TRUE(PixelIs(second.Context(), 105, 15, 255, 255, 0));

    // The mesh and shaders are given up while the second context is still current and the managers
    // still have their GL objects.
    square.Assign(Galvanor::Core::MeshHandle());
    theShaderManager.DestroyShader(fromFiles);
    theShaderManager.DestroyShader(fromData);
    DestroyEngineContexts();
}

} // namespace
