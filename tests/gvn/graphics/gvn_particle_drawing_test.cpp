/*
 * Checks on a real OpenGL context how the global particle manager batches, blends and cleans up,
 * by counting instanced draws and reading pixels back. Tests register small square meshes, queue
 * particles that refer to them, run one pass and then compare the counter and the picture. The
 * manager is shared by the whole process, so the fixture empties it before and after each test.
 * Its graphics context has to exist before a pass runs. Particles stay queued after rendering, so
 * a second pass in the same test draws the earlier ones again.
 */
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_material.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_particle_manager.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "support/draw_call_counter.h"
#include "support/internal_shader_drawing.h"
#include "support/report_recorder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{

using Galvanor::Core::MeshHandle;
using Galvanor::Core::MeshVertex;
using Galvanor::Core::theMeshManager;
using Galvanor::Graphics::ApplyMaterial;
using Galvanor::Graphics::ApplyTransformUniforms;
using Galvanor::Graphics::GetMaterial;
using Galvanor::Graphics::InvalidMaterialHandle;
using Galvanor::Graphics::Particle;
using Galvanor::Graphics::ParticleGraphicsContext;
using Galvanor::Graphics::RegisterVisualMesh;
using Galvanor::Graphics::SetViewToProjection;
using Galvanor::Graphics::SetWorldToView;
using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::theParticleManager;
using Galvanor::Graphics::theShaderManager;
using Galvanor::Graphics::UnregisterVisualMesh;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using VantorraTest::DrawCallCounter;

// Particles drawn through the global manager with the internal particle program and a camera at the origin
// looking down -z: at distance 5 the screen spans x and y from -1 to 1.
class ParticleDrawingTest : public VantorraTest::InternalShaderTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and its tear-down last, so the manager's buffer is made and
        // deleted inside the base fixture's lifetime.
        InternalShaderTest::SetUp();
        theParticleManager.ClearParticles();
        theParticleManager.CreateGraphicsContext();
    }
    void TearDown() override
    {
        // Particles hold mesh handles, so they go before the meshes they refer to.
        theParticleManager.ClearParticles();
        theParticleManager.DestroyGraphicsContext();
        for (const MeshHandle& mesh : mMeshes)
        {
            // Undoes MakeSquare in reverse: the visual registration is removed while the mesh
            // reference is still held.
            UnregisterVisualMesh(mesh);
            theMeshManager.DestroyMeshReference(mesh);
        }
        InternalShaderTest::TearDown();
    }

    // A square of side 0.05 at the origin facing +z. Every corner samples the texture's middle, where the
    // particle image is drawn (and the blank texture is white anyway).
    MeshHandle MakeSquare()
    {
        // Half the side. The quad's two triangles, 0-1-2 and 2-1-3, share the edge 1-2 and both
        // wind counter-clockwise seen from +z.
        const float h = 0.025f;
        const std::vector<MeshVertex> square = {{-h, -h, 0, 0, 0, 1, 0xFFFFFFFFu, 0.25f, 0.25f},
                                                {h, -h, 0, 0, 0, 1, 0xFFFFFFFFu, 0.25f, 0.25f},
                                                {-h, h, 0, 0, 0, 1, 0xFFFFFFFFu, 0.25f, 0.25f},
                                                {h, h, 0, 0, 0, 1, 0xFFFFFFFFu, 0.25f, 0.25f}};
        const MeshHandle mesh = theMeshManager.CreateMeshFromData(square, {0, 1, 2, 2, 1, 3}, 15);
        RegisterVisualMesh(mesh);
        // The fixture keeps the handle so that TearDown can release it; tests must not destroy it
        // themselves.
        mMeshes.push_back(mesh);
        return mesh;
    }

    // The colour is 0xAARRGGBB. With z fixed at -5, x and y are also the screen coordinates that
    // PixelX and PixelY take.
    void AddParticle(const MeshHandle& mesh, float x, float y, Moravel::Core::uint32 colour)
    {
        Particle particle;
        particle.mesh.Assign(mesh);
        particle.position = Vector3(x, y, -5.0f);
        particle.rotation = Vector3();
        particle.color.SetColor(colour);
        theParticleManager.AddParticle(particle);
    }

    // The main pass's particle step: the program bound with the camera set, then the particles drawn.
    void RenderPass()
    {
        const ShaderHandle& shader =
            gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::Particle);
        theShaderManager.PushShader(shader);
        SetViewToProjection(VantorraTest::NarrowPerspective());
        SetWorldToView(Matrix4::Identity());
        ApplyTransformUniforms(Matrix4::Identity());
        ApplyMaterial(GetMaterial(InvalidMaterialHandle()), 0);
        glEnable(GL_DEPTH_TEST);
        // Source colours count as already multiplied by alpha. Blending itself is not enabled
        // here; RenderParticles has to switch it on.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        theParticleManager.RenderParticles();
        glDisable(GL_DEPTH_TEST);
        theShaderManager.PopShader();
    }

    int PixelX(float x)
    {
        return static_cast<int>((x + 1.0f) * 0.5f * static_cast<float>(Context().Width()));
    }
    // Rows count from the top while y points up, hence the flip: y = 1 gives row 0 and y = 0 the
    // middle row.
    int PixelY(float y)
    {
        return static_cast<int>((1.0f - y) * 0.5f * static_cast<float>(Context().Height()));
    }

    ::testing::AssertionResult ShowsOnly(float x, float y, bool red, bool green)
    {
        const VantorraTest::Pixel pixel = Context().ReadPixel(PixelX(x), PixelY(y));
        // Each flag must match exactly, so a channel expected dark fails when lit. Blue must stay
        // dark in every case: white fails whatever the flags, and false, false asks for a nearly
        // black pixel.
        if ((pixel.red > 40) == red && (pixel.green > 40) == green && pixel.blue < 40)
        {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "pixel (" << int(pixel.red) << ", " << int(pixel.green)
                                             << ", " << int(pixel.blue) << ") at " << x << ", " << y;
    }

    std::vector<MeshHandle> mMeshes;
};

// Twenty columns, 0.1 apart. Squares are 0.05 wide, leaving gaps of 0.05; index 255 falls in
// column 15, at x = 0.55.
float GridX(int index)
{
    return -0.95f + 0.1f * static_cast<float>(index % 20);
}

// The row is the integer quotient: index 299 gives row 14, at y = 0.65, so 300 particles stay on
// the screen.
float GridY(int index)
{
    return -0.75f + 0.1f * static_cast<float>(index / 20);
}

TEST_F(ParticleDrawingTest, ThreeHundredParticlesOfOneMeshTakeDrawsOf256And44)
{
    const MeshHandle green = MakeSquare();
    for (int index = 0; index < 300; ++index)
    {
        AddParticle(green, GridX(index), GridY(index), 0xFF00FF00u);
    }
    DrawCallCounter counter;
    RenderPass();
    EXPECT_EQ((std::vector<int>{256, 44}), counter.Instances());
    // Picks both ends of the first row, the last particle of the first draw (255), the first of
    // the second (256) and the very last.
    for (int index : {0, 19, 255, 256, 280, 299})
    {
        EXPECT_TRUE(ShowsOnly(GridX(index), GridY(index), false, true)) << "particle " << index;
        EXPECT_TRUE(ShowsOnly(GridX(index) + 0.05f, GridY(index), false, false)) << "gap after " << index;
    }

    // A second mesh gets draws of its own, in the order of the mesh handles.
    const MeshHandle red = MakeSquare();
    for (int index = 0; index < 10; ++index)
    {
        // Shifted by half a grid step both ways, the red squares lie in the gaps between the green
        // ones and cannot be hidden by them.
        AddParticle(red, GridX(index) + 0.05f, GridY(index) + 0.05f, 0xFFFF0000u);
    }
    ClearDrawing();
    counter.Reset();
    RenderPass();
    // Handle indices depend on what was allocated earlier, so either order of the two meshes is
    // accepted. The split into 256 and 44 holds in both.
    const std::vector<int> expected =
        (red.GetIndex() < green.GetIndex()) ? std::vector<int>{10, 256, 44} : std::vector<int>{256, 44, 10};
    EXPECT_EQ(expected, counter.Instances());
    EXPECT_TRUE(ShowsOnly(GridX(3) + 0.05f, GridY(3) + 0.05f, true, false));
    EXPECT_EQ(310u, theParticleManager.GetParticleCount());
}

TEST_F(ParticleDrawingTest, RenderingLeavesDepthWritingOnAndBlendingOff)
{
    // Both states start opposite to what is expected afterwards, so the test fails if
    // RenderParticles leaves them alone. With no particles queued, this also covers the empty
    // pass.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    DrawCallCounter counter;
    RenderPass();
    EXPECT_EQ(0u, counter.Count()) << "no particles, no draws";
    // Starts at the value that would fail, as does the -1 below, so a query that writes nothing
    // cannot pass.
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(GL_TRUE, depthWrites);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint bound = -1;
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &bound);
    EXPECT_EQ(0, bound);
    EXPECT_EQ(static_cast<unsigned>(GL_NO_ERROR), VantorraTest::TestGLContext::TakeGLError());
}

// A particle's alpha shows: premultiplied, a half-faded particle adds half as much light.
TEST_F(ParticleDrawingTest, AFadedParticleDrawsFainter)
{
    const MeshHandle square = MakeSquare();
    AddParticle(square, -0.5f, 0.0f, 0xFFFFFFFFu);
    // Alpha 0x80 is 128 of 255, about half. Both squares are drawn in one pass and compared with
    // each other, since the exact brightness depends on the particle image.
    AddParticle(square, 0.5f, 0.0f, 0x80FFFFFFu);
    RenderPass();
    const int full = Context().ReadPixel(PixelX(-0.5f), PixelY(0.0f)).green;
    const int half = Context().ReadPixel(PixelX(0.5f), PixelY(0.0f)).green;
    EXPECT_GT(full, 100);
    EXPECT_GT(half, 20);
    EXPECT_LT(half, full - 30);
}

TEST_F(ParticleDrawingTest, TheGraphicsContextComesAndGoesWithTheGLContext)
{
    const ParticleGraphicsContext* context = theParticleManager.GetGraphicsContext();
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(12288, context->blockSize);
    EXPECT_EQ(theShaderManager.GetShaderProgram(
                  gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::Particle)),
              context->program);
    // The buffer name is copied out because the context can't be asked for it once destroyed.
    const unsigned buffer = context->ring.GetBuffer();
    EXPECT_TRUE(glIsBuffer(buffer));

    theParticleManager.DestroyGraphicsContext();
    EXPECT_EQ(nullptr, theParticleManager.GetGraphicsContext());
    EXPECT_FALSE(glIsBuffer(buffer)) << "the buffer goes with the context";
    EXPECT_EQ("CreateGraphicsContext() needs to be called before RenderParticles can happen.",
              VantorraTest::FirstReportOf([] { theParticleManager.RenderParticles(); }));

    // Made again, the particles draw as before.
    theParticleManager.CreateGraphicsContext();
    const MeshHandle square = MakeSquare();
    AddParticle(square, 0.0f, 0.0f, 0xFF00FF00u);
    DrawCallCounter counter;
    RenderPass();
    EXPECT_EQ((std::vector<int>{1}), counter.Instances());
    EXPECT_TRUE(ShowsOnly(0.0f, 0.0f, false, true));
}

} // namespace
