// The sea drawn in parts: the screen bounds of the sea's patch within the shadows' reach, and, on a real GL
// context with the game's water program and a real shadow atlas, the same picture as the sea drawn whole
// with the lookup everywhere, a caster's shadow on it included.

#include "entities/water_entity.h"
#include "entities/water_shadow_reach.h"
#include "gvn/core/gvn_mesh_manager.h"
#include "gvn/graphics/gvn_cascaded_shadow_maps.h"
#include "gvn/graphics/gvn_render_queue.h"
#include "gvn/graphics/gvn_scene_lighting.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "moravel/application/mv_screen_size.h"
#include "scenes/world_shaders.h"
#include "support/internal_shader_drawing.h"
#include "support/scene_uniform_defaults.h"
#include "support/test_paths.h"
#include "support/working_folder_scope.h"

#include <GL/glew.h>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

using Galvanor::Graphics::theShaderManager;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Vantorra::ComputeShadowReachOnScreen;
using Vantorra::ScissorBox;

Matrix4 Product(const Matrix4& left, const Matrix4& right)
{
    Matrix4 result;
    Moravel::Math::MultiplyMatrices(&result, &left, &right);
    return result;
}

// A camera 10 above the origin looking straight down with a 90 degree view: the plane at height 0 shows x
// and z from -10 to 10 across a square viewport.
Matrix4 DownwardWorldToClip()
{
    mvImplementation::SetScreenSize(100, 100);
    Galvanor::Graphics::Camera camera(1.5707964f, 1.0f, 100.0f);
    camera.LookAt(Vector3(0.0f, 0.0f, 0.001f), Vector3(0.0f, 10.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f));
    return Product(camera.GetWorldToView(), camera.GetViewToProjection());
}

TEST(ShadowReachOnScreenTest, BoundsThePlanesPatchInReachOrSaysEmptyOrWhole)
{
    const Matrix4 worldToClip = DownwardWorldToClip();
    const int viewport[4] = {0, 0, 100, 100};
    // The sun overhead: light-view x and y are world x and z up to sign and order.
    const Matrix4 overhead = Galvanor::Graphics::ComputeLightView(Vector3(0.0f, 1.0f, 0.0f));
    const float small[2][2] = {{-1.0f, -1.0f}, {1.0f, 1.0f}};
    const ScissorBox patch = ComputeShadowReachOnScreen(0.0f, overhead, small[0], small[1], worldToClip, viewport);
    // 2 units of 20 seen across 100 pixels: 10 pixels around the middle, a pixel more each way.
    EXPECT_NEAR(44, patch.x, 1);
    EXPECT_NEAR(44, patch.y, 1);
    EXPECT_NEAR(12, patch.width, 2);
    EXPECT_NEAR(12, patch.height, 2);

    const struct
    {
        const char* what;
        Vector3 sun;
        float minimum[2];
        float maximum[2];
        bool empty;
        bool whole;
    } cases[] = {
        {"nothing drawn: the box is inside out", Vector3(0, 1, 0), {1, 1}, {-1, -1}, true, false},
        {"a patch wider than the view is cut to it", Vector3(0, 1, 0), {-500, -500}, {500, 500}, false, true},
        {"a sun on the horizon grazes the plane", Vector3(1, 0, 0), {-1, -1}, {1, 1}, false, true},
        {"a patch beside the view", Vector3(0, 1, 0), {40, 40}, {50, 50}, true, false},
    };
    for (const auto& entry : cases)
    {
        const Matrix4 lightView = Galvanor::Graphics::ComputeLightView(entry.sun);
        const ScissorBox box =
            ComputeShadowReachOnScreen(0.0f, lightView, entry.minimum, entry.maximum, worldToClip, viewport);
        EXPECT_EQ(entry.empty, box.IsEmpty()) << entry.what;
        const bool whole = 0 == box.x && 0 == box.y && 100 == box.width && 100 == box.height;
        EXPECT_EQ(entry.whole, whole) << entry.what;
    }

    // A low sun slants the patch: at height -3 it lies 3 units away from the sun under the same light box.
    const Matrix4 slanted = Galvanor::Graphics::ComputeLightView(Vector3(1.0f, 1.0f, 0.0f));
    const float atOrigin[2][2] = {{-0.5f, -0.5f}, {0.5f, 0.5f}};
    const ScissorBox high = ComputeShadowReachOnScreen(0.0f, slanted, atOrigin[0], atOrigin[1], worldToClip, viewport);
    const ScissorBox low = ComputeShadowReachOnScreen(-3.0f, slanted, atOrigin[0], atOrigin[1], worldToClip, viewport);
    ASSERT_FALSE(high.IsEmpty());
    ASSERT_FALSE(low.IsEmpty());
    EXPECT_NE(high.x, low.x) << "the patch moves along x, away from the sun's side";
    EXPECT_NEAR(high.y, low.y, 3);
}

// The patch behind the camera is cut at the near side: a camera looking level along -z over the plane.
TEST(ShadowReachOnScreenTest, APatchPartlyBehindTheCameraKeepsOnlyWhatLiesInFront)
{
    mvImplementation::SetScreenSize(100, 100);
    Galvanor::Graphics::Camera camera(1.5707964f, 0.1f, 100.0f);
    camera.LookAt(Vector3(0.0f, 1.0f, -10.0f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    const Matrix4 worldToClip = Product(camera.GetWorldToView(), camera.GetViewToProjection());
    const int viewport[4] = {0, 0, 100, 100};
    const Matrix4 overhead = Galvanor::Graphics::ComputeLightView(Vector3(0.0f, 1.0f, 0.0f));
    const float minimum[2] = {-1.0f, -20.0f};
    const float maximum[2] = {1.0f, 20.0f};
    const ScissorBox box = ComputeShadowReachOnScreen(0.0f, overhead, minimum, maximum, worldToClip, viewport);
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_LT(box.y + box.height, 52) << "the plane below the eye shows in the lower half only";
    EXPECT_EQ(0, box.y) << "the patch runs up to the camera, out of the view's bottom";
}

// The game's own mesh, material and shader files, entered before the graphics context is made.
class InGameFolder
{
protected:
    VantorraTest::WorkingFolderScope mWorkingFolder{VantorraTest::SourceDirectory()};
};

class SeaShadowTest : private InGameFolder, public VantorraTest::InternalShaderTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mWorkingFolder.Entered());
        InternalShaderTest::SetUp();
        mvImplementation::SetScreenSize(static_cast<Moravel::Graphics::PixelSpace>(Context().Width()),
                                        static_cast<Moravel::Graphics::PixelSpace>(Context().Height()));
        Galvanor::Graphics::GetRenderQueue().CreateGraphicsContext();
        Vantorra::CreateWorldShaders();
        ASSERT_TRUE(Vantorra::theWaterEffectShader.IsValid());
        mSettings.shadowMapSize = 512;
        mShadows = std::make_unique<Galvanor::Graphics::CascadedShadowMaps>(mSettings);
    }
    void TearDown() override
    {
        mShadows.reset();
        Vantorra::DestroyWorldShaders();
        Galvanor::Graphics::GetRenderQueue().DestroyGraphicsContext();
        Galvanor::Graphics::SetViewToProjection(Matrix4::Identity());
        Galvanor::Graphics::ApplyTransformUniforms(Matrix4::Identity());
        VantorraTest::RestoreSceneUniformDefaults();
        InternalShaderTest::TearDown();
    }

    // The shadow atlas, then the main pass with the sea in parts (or whole); the picture read back.
    std::vector<std::uint8_t> Draw(Vantorra::WaterEntity& water, bool inParts, ScissorBox* reachOnScreen)
    {
        VantorraTest::LightingInputs inputs;
        inputs.sunDirection = {1.0, 1.0, 0.3};
        inputs.exposure = 0.0;
        inputs.white = {1.0, 1.0, 1.0};
        Galvanor::Graphics::SceneLighting lighting;
        lighting.sunDirection = Vector3(1.0f, 1.0f, 0.3f);
        lighting.Apply();
        SetLightingSwitches(inputs);
        Galvanor::Graphics::CascadedShadowMaps& shadows = *mShadows;
        shadows.Update(mSettings, mCamera.GetViewToProjection(), mCamera.GetWorldToView(), lighting);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        shadows.Render(mSettings);
        float minimum[2];
        float maximum[2];
        EXPECT_TRUE(shadows.GetShadowReach(minimum, maximum));
        if (inParts)
        {
            water.GetShadowReach().SetReach(shadows.GetLightView(), minimum, maximum);
            const int viewport[4] = {0, 0, Context().Width(), Context().Height()};
            *reachOnScreen = ComputeShadowReachOnScreen(
                water.GetGraphic().GetTransform().m[13], shadows.GetLightView(), minimum, maximum,
                Product(mCamera.GetWorldToView(), mCamera.GetViewToProjection()), viewport);
        }
        else
        {
            water.GetShadowReach().ClearReach();
        }
        ClearDrawing();
        glEnable(GL_DEPTH_TEST);
        shadows.BindShadowMap(4, mSettings);
        Galvanor::Graphics::SetViewToProjection(mCamera.GetViewToProjection());
        Galvanor::Graphics::GetRenderQueue().Render(mCamera.GetWorldToView(), nullptr, 0, 1);
        shadows.UnbindShadowMap(4);
        theShaderManager.BindShader(Galvanor::Graphics::InvalidShaderHandle());
        glDisable(GL_DEPTH_TEST);
        water.GetShadowReach().ClearReach();
        return Context().ReadPixels();
    }

    Galvanor::Graphics::ShadowSettings mSettings;
    Galvanor::Graphics::Camera mCamera{1.0f, 0.5f, 500.0f};
    std::unique_ptr<Galvanor::Graphics::CascadedShadowMaps> mShadows;
};

TEST_F(SeaShadowTest, TheSeaInPartsShowsTheWholeSeasPictureWithTheCastersShadowOnIt)
{
    Vantorra::WaterEntity water;
    water.SetVisible(true);
    mCamera.LookAt(Vector3(0.0f, water.GetHeight(), 0.0f), Vector3(0.0f, water.GetHeight() + 30.0f, 12.0f),
                   Vector3(0.0f, 1.0f, 0.0f));
    water.FollowCamera(mCamera);
    // A plank 1.5 above the sea beside the middle of the view; its shadow falls away from the sun, to -x.
    const float h = 1.0f;
    const float y = water.GetHeight() + 1.5f;
    const auto vertex = [y](float x, float z)
    { return Galvanor::Core::MeshVertex{x, y, z, 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f}; };
    const Galvanor::Core::MeshHandle plank = Galvanor::Core::theMeshManager.CreateMeshFromData(
        {vertex(1.0f - h, -h), vertex(1.0f + h, -h), vertex(1.0f + h, h), vertex(1.0f - h, h)}, {0, 2, 1, 0, 3, 2},
        15);
    {
        Galvanor::Graphics::Graphic caster;
        caster.SetMesh(plank);

        ScissorBox reach;
        const std::vector<std::uint8_t> parts = Draw(water, true, &reach);
        const std::vector<std::uint8_t> whole = Draw(water, false, nullptr);
        ASSERT_EQ(parts.size(), whole.size());
        const int width = Context().Width();
        const int height = Context().Height();
        EXPECT_FALSE(reach.IsEmpty());
        EXPECT_LT(reach.width * reach.height, width * height / 2) << "most of the sea is drawn without the lookup";
        EXPECT_GT(reach.width * reach.height, 0);
        int largest = 0;
        for (size_t index = 0; index < parts.size(); ++index)
        {
            largest = std::max(largest, std::abs(int(parts[index]) - int(whole[index])));
        }
        EXPECT_LE(largest, 1) << "the largest channel difference";

        // The shadow on the sea: where the plank's shadow lies (x = 1 - 1.5 under a sun at 45 degrees in x),
        // against the open sea beyond the plank on the sun's side.
        const auto brightness = [&](float x, float z)
        {
            const Matrix4 worldToClip = Product(mCamera.GetWorldToView(), mCamera.GetViewToProjection());
            const float* m = worldToClip.m;
            const float p[3] = {x, water.GetHeight(), z};
            const float cx = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
            const float cy = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
            const float cw = p[0] * m[3] + p[1] * m[7] + p[2] * m[11] + m[15];
            const int px = static_cast<int>((cx / cw * 0.5f + 0.5f) * static_cast<float>(width));
            const int py = static_cast<int>((0.5f - cy / cw * 0.5f) * static_cast<float>(height));
            const size_t at = 4u * (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px));
            return int(parts[at]) + int(parts[at + 1]) + int(parts[at + 2]);
        };
        const int shadowed = brightness(-0.5f, -0.45f);
        const int lit = brightness(-0.5f, 2.5f);
        EXPECT_LT(shadowed + 20, lit) << "shadowed " << shadowed << " lit " << lit;
    }
    Galvanor::Core::theMeshManager.DestroyMeshReference(plank);
}

} // namespace
