/*
 * Renders the ambient occlusion passes over a made-up scene and reads the combined colour back
 * from the GPU. The fixture puts the screen size and a perspective projection in place before each
 * test and restores identity matrices afterwards. The test clears a render target to known colour,
 * ambient light and depth, runs the effect on it, and compares a few pixels with the sum expected
 * where no light is blocked.
 */
#include "gvn/graphics/gvn_ambient_occlusion_effects.h"

#include "gvn/graphics/gvn_transform_uniforms.h"
#include "moravel/application/mv_screen_size.h"
#include "support/feedback_loop_check.h"
#include "support/internal_shader_drawing.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{

using Galvanor::Graphics::AmbientOcclusionEffects;
using Moravel::Graphics::RenderTarget;

const float kAmbient = 0.5f;
const float kSceneColour = 0.25f;

class AmbientOcclusionEffectsTest : public VantorraTest::InternalShaderTest
{
protected:
    void SetUp() override
    {
        InternalShaderTest::SetUp();
        mvImplementation::SetScreenSize(static_cast<Moravel::Graphics::PixelSpace>(Context().Width()),
                                        static_cast<Moravel::Graphics::PixelSpace>(Context().Height()));
        Galvanor::Graphics::SetViewToProjection(VantorraTest::NarrowPerspective());
        Galvanor::Graphics::ApplyTransformUniforms(Moravel::Math::Matrix4::Identity());
    }
    void TearDown() override
    {
        // The projection is set through free functions and not held by the fixture, so it is put
        // back here, before the base class finishes its own teardown.
        Galvanor::Graphics::SetViewToProjection(Moravel::Math::Matrix4::Identity());
        Galvanor::Graphics::ApplyTransformUniforms(Moravel::Math::Matrix4::Identity());
        InternalShaderTest::TearDown();
    }
};

// The scene as the lit programs leave it: colour, the unoccluded ambient light, and the depth of one flat wall
// facing the camera, where nothing occludes anything.
TEST_F(AmbientOcclusionEffectsTest, AnOpenWallGetsItsWholeAmbientLightAdded)
{
    // Attachment 0 takes the scene colour and attachment 1 the ambient light; the effect adds the
    // second to the first.
    RenderTarget scene(96, 64, std::vector<Moravel::Graphics::TextureFormat>{Moravel::Graphics::ColorRGBA16F,
                                                                             Moravel::Graphics::ColorRGBA16F},
                       Moravel::Graphics::Depth24);
    scene.BindRenderTarget(0);
    const float colour[4] = {kSceneColour, kSceneColour, kSceneColour, 1.0f};
    const float ambient[4] = {kAmbient, kAmbient, kAmbient, 1.0f};
    const float depth = 0.9f;
    glClearBufferfv(GL_COLOR, 0, colour);
    glClearBufferfv(GL_COLOR, 1, ambient);
    glClearBufferfv(GL_DEPTH, 0, &depth);
    scene.UnbindRenderTarget();

    AmbientOcclusionEffects occlusion;
    {
        VantorraTest::FeedbackLoopCheck feedback;
        occlusion.Render(scene);
        EXPECT_EQ(3, feedback.DrawCount()) << "occlusion, blur and combine";
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(feedback.Loops().empty()) << feedback.Loops().front();
    }
    EXPECT_EQ(96, occlusion.GetOcclusionTarget().GetWidth()) << "the working targets follow the scene";
    EXPECT_EQ(64, occlusion.GetBlurredTarget().GetHeight());

    std::vector<float> result(96 * 64 * 4);
    scene.BindRenderTargetTexture(0, 0);
    glReadPixels(0, 0, 96, 64, GL_RGBA, GL_FLOAT, result.data());
    scene.UnbindRenderTargetTexture(0);
    // First, centre and last pixel: index 96 * 32 + 48 is column 48 of row 32. Each pixel has four
    // floats and its red should be 0.25 + 0.5 = 0.75.
    for (size_t pixel : {size_t{0}, size_t{96 * 32 + 48}, size_t{96 * 64 - 1}})
    {
        EXPECT_NEAR(kSceneColour + kAmbient, result[pixel * 4], 0.02f) << "pixel " << pixel;
    }
    // Render has to leave depth testing enabled for whatever draws next in this context.
    GLboolean depthTest = GL_FALSE;
    glGetBooleanv(GL_DEPTH_TEST, &depthTest);
    EXPECT_EQ(GL_TRUE, depthTest);
}

} // namespace
