/*
 * Blurs off-screen pictures that hold a single white column and reads the pixels back to judge how
 * the light spreads. The fixture enters the source folder, sets up drawing and then the mesh
 * context, and takes them down in reverse. PaintColumn and Row both bind the target and unbind it
 * again, so the blur runs between them on a target that is not bound. One test checks the shape of
 * the spread and the GL state left behind; the other holds several sizes against a 64 x 32 result.
 */
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_render_target.h"
#include "renderer/blur_post_process.h"
#include "support/shader_drawing.h"
#include "support/test_paths.h"

#include <GL/glew.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace
{

using Moravel::Graphics::RenderTarget;

// Blurs targets with the game's blur program from the data folder through the global shader manager.
class BlurTest : public VantorraTest::ShaderDrawingTest
{
protected:
    BlurTest() { UseGlobalShaderManager(); }
    void SetUp() override
    {
        mPreviousDirectory = std::filesystem::current_path();
        // Relative paths such as the data folder's resolve from here, so the change comes before
        // the rest of the setup, and the old folder is kept to return to.
        std::filesystem::current_path(VantorraTest::SourceDirectory());
        ShaderDrawingTest::SetUp();
        Galvanor::Graphics::CreateMeshGraphicsContext();
    }
    void TearDown() override
    {
        Galvanor::Graphics::DestroyMeshGraphicsContext();
        ShaderDrawingTest::TearDown();
        std::filesystem::current_path(mPreviousDirectory);
    }

    // Black with one white column at x (all rows).
    void PaintColumn(RenderTarget& target, float x)
    {
        target.BindRenderTarget(0);
        mvImplementation::Renderer::Begin2D();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The box is one texel wide and as high as the target, so x = 32 lights texel 32 and
        // leaves 31 black.
        Moravel::Graphics::BoxShape column(Moravel::Graphics::Color(0xFFFFFFFFu), Moravel::Math::Vector2{x, 0.0f},
                                           1.0f, static_cast<float>(target.GetHeight()));
        column.Render();
        target.UnbindRenderTarget();
    }

    // Red channel of one row of the target.
    std::vector<int> Row(RenderTarget& target, int y)
    {
        target.BindRenderTarget(0);
        std::vector<int> row;
        for (int x = 0; x < target.GetWidth(); ++x)
        {
            row.push_back(Context().ReadPixel(x, y).red);
        }
        target.UnbindRenderTarget();
        return row;
    }

    std::filesystem::path mPreviousDirectory;
};

TEST_F(BlurTest, ASharpColumnSpreadsSymmetricallyKeepingItsLightAndTheDepthTestEndsOn)
{
    RenderTarget target(64, 32, Moravel::Graphics::ColorARGB8, Moravel::Graphics::Unknown);
    PaintColumn(target, 32.0f);
    std::vector<int> before = Row(target, 16);
    ASSERT_EQ(255, before[32]);
    ASSERT_EQ(0, before[31]);

    // A program other than the blur's is bound and the depth test is switched off, so the checks
    // after the blur can tell the two apart: the program comes back as it was, while the depth
    // test ends on although it was off before.
    const Galvanor::Graphics::ShaderHandle previous = MakeShader(VantorraTest::kMaterialColorFragmentShader);
    Manager().BindShader(previous);
    glDisable(GL_DEPTH_TEST);
    Vantorra::BlurRenderTarget(target);
    EXPECT_EQ(GL_TRUE, glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(previous, Manager().GetBoundShader());
    // GL never reports -1 here, so the 0 below must come from the query.
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(0, framebuffer);

    const std::vector<int> after = Row(target, 16);
    EXPECT_LT(after[32], 128) << "the column's light is spread out";
    EXPECT_GT(after[32], after[36]);
    EXPECT_GT(after[36], 0) << "four passes of nine taps two texels apart reach past four texels";
    // Texels 28 and 36 both lie four from the column at 32. The tolerance of 2 leaves room for
    // 8-bit rounding.
    EXPECT_NEAR(after[28], after[36], 2);
    EXPECT_NEAR(after[31], after[33], 2);
    int total = 0;
    for (const int value : after)
    {
        total += value;
    }
    // The row held a single texel of 255 before, so that is the sum to expect. Rounding of many
    // dim texels to 8 bits can shift it, hence the wide tolerance.
    EXPECT_NEAR(255, total, 40) << "the weights sum to one";
    // Rows are blurred alike: the column was the same in every row.
    EXPECT_EQ(after, Row(target, 5));
}

// The window was resized: the scene's picture comes at another size, and it is blurred as a picture of that
// size from the start would be: the same spread in texels across and down, nothing lost at its edges.
TEST_F(BlurTest, ATargetOfAnotherSizeIsBlurredAsOneOfThatSizeFromTheStart)
{
    RenderTarget first(64, 32, Moravel::Graphics::ColorARGB8, Moravel::Graphics::Unknown);
    PaintColumn(first, 32.0f);
    Vantorra::BlurRenderTarget(first);
    const std::vector<int> reference = Row(first, 16);

    // One size is wider and lower than the first, one narrower and taller, and the last is the
    // first size again, so whatever an earlier call leaves behind must not show in a later one.
    // The column stands in the middle of each.
    const struct
    {
        int width;
        int height;
        float column;
    } sizes[] = {{128, 16, 64.0f}, {40, 48, 20.0f}, {64, 32, 32.0f}};
    for (const auto& size : sizes)
    {
        RenderTarget resized(static_cast<Moravel::Graphics::PixelSpace>(size.width),
                             static_cast<Moravel::Graphics::PixelSpace>(size.height), Moravel::Graphics::ColorARGB8,
                             Moravel::Graphics::Unknown);
        PaintColumn(resized, size.column);
        Vantorra::BlurRenderTarget(resized);
        const std::vector<int> after = Row(resized, size.height / 2);
        const int column = static_cast<int>(size.column);
        // Twelve texels either side fit the narrowest target: around column 20 they cover 8 to 32
        // of its 40 texels, and in the reference 20 to 44 of 64.
        for (int offset = -12; offset <= 12; ++offset)
        {
            EXPECT_NEAR(reference[static_cast<size_t>(32 + offset)], after[static_cast<size_t>(column + offset)], 2)
                << size.width << " x " << size.height << ", " << offset << " texels from the column";
        }
        // The column fills the whole height, so a blur downwards should change nothing, unless
        // samples past the edge bring in black and darken the outer rows.
        EXPECT_EQ(after, Row(resized, 0)) << size.width << " x " << size.height << ": the top row as the middle one";
        EXPECT_EQ(after, Row(resized, size.height - 1)) << size.width << " x " << size.height << ": the bottom row";
    }
}

} // namespace
