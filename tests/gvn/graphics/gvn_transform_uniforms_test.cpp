/*
 * Draws small squares and reads pixels back to check that transform changes reach whichever
 * program draws next. The renderer's own 2D program and shaders from the shader manager share one
 * current matrix, so the tests change it while one is bound and then draw with the other. Most
 * squares run from 0 to 10 on both axes, which lets the sampled pixel tell which matrix was in
 * force. A 3D draw commits the pending uniforms first.
 */
#include "gvn/graphics/gvn_shader_manager.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/shader_drawing.h"

#include <gtest/gtest.h>

namespace
{

using Galvanor::Graphics::InvalidShaderHandle;
using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::theShaderManager;
using Moravel::Math::Matrix4;
using VantorraTest::FillRectangle3D;
using VantorraTest::kBlue;
using VantorraTest::kGreen;
using VantorraTest::kRed;
using VantorraTest::PixelIs;
namespace Graphics = Galvanor::Graphics;
namespace Renderer = mvImplementation::Renderer;

// The transform functions work on the process-wide manager.
class TransformUniformsTest : public VantorraTest::ShaderDrawingTest
{
protected:
    TransformUniformsTest() { UseGlobalShaderManager(); }

    void SetUp() override
    {
        VantorraTest::ShaderDrawingTest::SetUp();
        mShader = MakeShader(VantorraTest::kMaterialColorFragmentShader);
        // All ones, so the pixel checks can expect the fill colour itself.
        theShaderManager.SetShaderUniformVector4(mShader, "uMaterialColor", 1, 1, 1, 1);
    }

    // A 2D box through the renderer's own program.
    void DrawBox(float left, float top, float right, float bottom, Moravel::Core::uint32 colour)
    {
        Moravel::Graphics::theTextureManager.BindTexture(Moravel::Graphics::kBlankTexture);
        Renderer::RenderQuad(Moravel::Math::Vector2{left, top}, Moravel::Math::Vector2{right, bottom}, colour,
                             0, 0, 1, 1);
    }

    void Draw3D(float left, float top, float right, float bottom, Moravel::Core::uint32 colour)
    {
        // Has to come before the fill: matrix or uniform changes made since the last draw must be
        // in the program by then.
        theShaderManager.CommitUniforms();
        FillRectangle3D(left, top, right, bottom, colour);
    }

    ShaderHandle mShader;
};

// The square lands at x 60..70 under the first translation and at 160..170 once the second is
// added to it. The pop brings it back to the origin, hence the samples at x 65, 165 and 5.
TEST_F(TransformUniformsTest, MatrixChangesReachTheBoundProgramAndEveryShadersCache)
{
    const ShaderHandle other = MakeShader(VantorraTest::kMaterialColorFragmentShader);
    theShaderManager.PushShader(mShader);
    Graphics::PushMatrix();
    Graphics::MultiplyMatrix(Moravel::Math::CreateTranslationMatrix(60, 40, 0));
    Draw3D(0, 0, 10, 10, kGreen);
    Graphics::Translate(Moravel::Math::Vector3{100, 0, 0});
    Draw3D(0, 0, 10, 10, kBlue);
    Graphics::PopMatrix();
    Draw3D(0, 0, 10, 10, kRed);
    theShaderManager.PopShader();
    EXPECT_TRUE(PixelIs(Context(), 65, 45, 0, 255, 0));
    EXPECT_TRUE(PixelIs(Context(), 165, 45, 0, 0, 255));
    EXPECT_TRUE(PixelIs(Context(), 5, 5, 255, 0, 0));

    // This test never binds the other shader, yet its table must show the move. The translation
    // sits in elements 12, 13 and 14 of the matrix.
    Graphics::Translate(7, 8, 9);
    const float* objectToWorld =
        theShaderManager.GetUniformTable(other)->Find("uObjectToWorld")->GetFloatValues();
    EXPECT_EQ(7.0f, objectToWorld[12]);
    EXPECT_EQ(9.0f, objectToWorld[14]);
    const float* objectToView =
        theShaderManager.GetUniformTable(other)->Find("uObjectToView")->GetFloatValues();
    EXPECT_EQ(8.0f, objectToView[13]);
}

TEST_F(TransformUniformsTest, TheTwoDimensionalProgramSeesChangesMadeWhileAnotherWasBound)
{
    DrawBox(0, 0, 10, 10, kRed);
    theShaderManager.BindShader(mShader);
    Graphics::Translate(100, 20, 0);
    Draw3D(0, 0, 10, 10, kBlue);
    theShaderManager.BindShader(InvalidShaderHandle());
    // Drawn where the matrix now says, not where the renderer's program last drew.
    DrawBox(0, 0, 10, 10, kGreen);
    // With a stale matrix the green box would cover the red one here and leave blue at (105, 25).
    EXPECT_TRUE(PixelIs(Context(), 5, 5, 255, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 105, 25, 0, 255, 0));
}

TEST_F(TransformUniformsTest, AShaderBoundWithoutAPushDrawsWithTheCurrentMatrix)
{
    // Binding and unbinding first gives the shader an earlier use, before the matrix changes
    // behind its back.
    theShaderManager.BindShader(mShader);
    theShaderManager.BindShader(InvalidShaderHandle());
    // A 2D transform while the renderer's program is current never reached the shader's program.
    Renderer::Translate(50, 50, 0);
    theShaderManager.BindShader(mShader);
    Draw3D(0, 0, 10, 10, kGreen);
    EXPECT_TRUE(PixelIs(Context(), 55, 55, 0, 255, 0));
    EXPECT_TRUE(PixelIs(Context(), 5, 5, 0, 0, 0));
}

TEST_F(TransformUniformsTest, ACachedObjectToProjectionNeverOverwritesTheRenderersMatrix)
{
    // Default values are set by name on every shader, the renderer's matrix among them.
    const Matrix4 identity;
    // An identity reaching the program would pass the corners 0 and 10 straight on as clip
    // coordinates, of which only the part up to 1 is visible.
    theShaderManager.SetShaderUniform("uObjectToProjection", identity.m, 16);
    theShaderManager.BindShader(mShader);
    Renderer::Translate(30, 30, 0);
    Draw3D(0, 0, 10, 10, kGreen);
    EXPECT_TRUE(PixelIs(Context(), 35, 35, 0, 255, 0));
    // Under the identity the square would cover the top right of the screen.
    EXPECT_TRUE(PixelIs(Context(), 200, 50, 0, 0, 0));
}

TEST_F(TransformUniformsTest, ClearScreenTakesThePackedColour)
{
    // The bytes from the top are alpha, red, green and blue: 0x33 is red, 0x66 green and 0x99
    // blue.
    Graphics::ClearScreen(Moravel::Graphics::Color(0xFF336699));
    EXPECT_TRUE(PixelIs(Context(), 10, 10, 0x33, 0x66, 0x99, 1));
    Graphics::ClearScreen(0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_TRUE(PixelIs(Context(), 10, 10, 0, 255, 0, 1));
}

} // namespace
