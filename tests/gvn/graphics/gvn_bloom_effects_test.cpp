#include "gvn/graphics/gvn_bloom_effects.h"

#include "moravel/application/mv_screen_size.h"
#include "support/feedback_loop_check.h"
#include "support/internal_shader_drawing.h"
#include "support/scene_uniform_defaults.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{

using Galvanor::Graphics::BloomEffects;
using Moravel::Graphics::RenderTarget;

const int kWidth = 512;
const int kHeight = 128;
const float kBackground = 0.1f;
const float kOverBright = 8.0f;

// A high-dynamic-range scene: a dark background with a small over-bright square near its left end.
class BloomEffectsTest : public VantorraTest::InternalShaderTest
{
protected:
    void SetUp() override
    {
        InternalShaderTest::SetUp();
        mvImplementation::SetScreenSize(static_cast<Moravel::Graphics::PixelSpace>(Context().Width()),
                                        static_cast<Moravel::Graphics::PixelSpace>(Context().Height()));
    }
    void TearDown() override
    {
        VantorraTest::RestoreSceneUniformDefaults();
        InternalShaderTest::TearDown();
    }

    static void FillScene(RenderTarget& scene)
    {
        scene.BindRenderTarget(0);
        scene.ClearRenderTarget(Moravel::Graphics::Color(1.0f, kBackground, kBackground, kBackground));
        glEnable(GL_SCISSOR_TEST);
        glScissor(40, 58, 12, 12);
        glClearColor(kOverBright, kOverBright, kOverBright, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        scene.UnbindRenderTarget();
    }

    // Red channel of every pixel, rows from the bottom.
    static std::vector<float> ReadRed(RenderTarget& scene)
    {
        std::vector<float> red(static_cast<size_t>(scene.GetWidth()) * scene.GetHeight());
        scene.BindRenderTarget(0);
        glReadPixels(0, 0, scene.GetWidth(), scene.GetHeight(), GL_RED, GL_FLOAT, red.data());
        scene.UnbindRenderTarget();
        return red;
    }
};

TEST_F(BloomEffectsTest, BrightensAroundTheOverBrightSquareAndNowhereElse)
{
    RenderTarget scene(kWidth, kHeight, Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::Depth24);
    FillScene(scene);
    const std::vector<float> before = ReadRed(scene);
    BloomEffects bloom;
    {
        VantorraTest::FeedbackLoopCheck feedback;
        bloom.Render(scene);
        EXPECT_EQ(6u, bloom.GetLevelCount());
        // Bright pass, two blurs on each of six levels, five up draws and the combine.
        EXPECT_EQ(1 + 12 + 5 + 1, feedback.DrawCount());
        EXPECT_TRUE(feedback.Loops().empty()) << feedback.Loops().front();
    }
    const std::vector<float> after = ReadRed(scene);
    const auto at = [](const std::vector<float>& image, int x, int y) { return image[static_cast<size_t>(y * kWidth + x)]; };

    for (int x : {34, 58, 70})
    {
        EXPECT_GT(at(after, x, 64), at(before, x, 64) + 0.005f) << "glow " << x - 52 << " pixels right of the square";
    }
    EXPECT_GT(at(after, 46, 75), at(before, 46, 75) + 0.005f) << "glow above the square";
    EXPECT_GE(at(after, 46, 64), kOverBright) << "the square itself keeps its light";
    for (int x : {400, 480, 511})
    {
        for (int y : {0, 64, 127})
        {
            EXPECT_NEAR(at(before, x, y), at(after, x, y), 1e-4f) << "far pixel " << x << "," << y;
        }
    }
    GLboolean blending = GL_TRUE;
    glGetBooleanv(GL_BLEND, &blending);
    EXPECT_EQ(GL_FALSE, blending);
}

TEST_F(BloomEffectsTest, WorkingTargetsFollowTheSceneAtLeastAHundredTexelsWide)
{
    struct Case
    {
        int width;
        int height;
        int targetWidth;
        int targetHeight;
    };
    BloomEffects bloom;
    ASSERT_NE(nullptr, bloom.GetChainTarget());
    EXPECT_EQ(Context().Width(), bloom.GetChainTarget()->GetWidth()) << "built at the window size";
    for (const Case& test : {Case{kWidth, kHeight, kWidth, kHeight}, Case{100, 100, 100, 100}, Case{60, 40, 100, 100}})
    {
        RenderTarget scene(static_cast<Moravel::Graphics::PixelSpace>(test.width),
                           static_cast<Moravel::Graphics::PixelSpace>(test.height), Moravel::Graphics::ColorRGBA16F,
                           Moravel::Graphics::Depth24);
        FillScene(scene);
        bloom.Render(scene);
        EXPECT_EQ(test.targetWidth, bloom.GetChainTarget()->GetWidth()) << test.width;
        EXPECT_EQ(test.targetHeight, bloom.GetScratchTarget()->GetHeight()) << test.height;
        EXPECT_EQ(6u, bloom.GetLevelCount()) << "a 100-texel side still has six levels to walk";
    }

    BloomEffects::DestroyGraphicsContext();
    EXPECT_EQ(nullptr, bloom.GetChainTarget());
    BloomEffects::CreateGraphicsContext();
    ASSERT_NE(nullptr, bloom.GetScratchTarget());
    EXPECT_EQ(Context().Height(), bloom.GetScratchTarget()->GetHeight());
}

} // namespace
