#include "gvn/graphics/gvn_cascaded_shadow_maps.h"

#include "gvn/core/gvn_mesh_manager.h"
#include "gvn/graphics/gvn_camera.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_material.h"
#include "gvn/graphics/gvn_render_queue.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/graphics/mv_renderer_kind.h"
#include "support/internal_shader_drawing.h"
#include "support/scene_uniform_defaults.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

using Galvanor::Graphics::CascadedShadowMaps;
using Galvanor::Graphics::CascadeSlice;
using Galvanor::Graphics::ShadowSettings;
using Galvanor::Graphics::theShaderManager;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
namespace Graphics = Galvanor::Graphics;

struct SplitCase
{
    float shadowDistance;
    float splitBlend;
    CascadeSlice expected[4];
};

TEST(CascadeSplitsTest, BlendUniformAndLogarithmicSplitsWithHalfAPercentOverlap)
{
    const float d = 500.0f;
    const SplitCase cases[] = {
        // The defaults.
        {500.0f, 0.756842f, {{1.0f, 17.14f}, {17.06f, 34.33f}, {34.16f, 53.79f}, {53.53f, 500.0f}}},
        // Purely uniform: eighths of the distance.
        {500.0f, 0.0f, {{1.0f, 63.375f * 1.005f}, {63.375f, 125.75f * 1.005f}, {125.75f, 188.125f * 1.005f},
                        {188.125f, 500.0f}}},
        // Purely logarithmic: the distance to the power of eighths.
        {500.0f, 1.0f,
         {{1.0f, std::pow(d, 0.125f) * 1.005f},
          {std::pow(d, 0.125f), std::pow(d, 0.25f) * 1.005f},
          {std::pow(d, 0.25f), std::pow(d, 0.375f) * 1.005f},
          {std::pow(d, 0.375f), 500.0f}}},
        {100.0f, 0.5f, {{1.0f, 7.6145f}, {7.5766f, 14.5284f}, {14.4561f, 21.9836f}, {21.8742f, 100.0f}}},
    };
    for (const SplitCase& test : cases)
    {
        ShadowSettings settings;
        settings.shadowDistance = test.shadowDistance;
        settings.splitBlend = test.splitBlend;
        CascadeSlice slices[4];
        Graphics::ComputeCascadeSlices(settings, slices);
        for (int cascade = 0; cascade < 4; ++cascade)
        {
            EXPECT_NEAR(test.expected[cascade].nearDepth, slices[cascade].nearDepth, 0.01f)
                << "distance " << test.shadowDistance << " blend " << test.splitBlend << " cascade " << cascade;
            EXPECT_NEAR(test.expected[cascade].farDepth, slices[cascade].farDepth, 0.01f)
                << "distance " << test.shadowDistance << " blend " << test.splitBlend << " cascade " << cascade;
        }
    }
}

Vector3 Column(const Matrix4& matrix, int column)
{
    return Vector3(matrix(0, column), matrix(1, column), matrix(2, column));
}

TEST(LightViewTest, IsARotationLookingAwayFromTheSunEvenWithTheSunOverhead)
{
    const Vector3 suns[] = {Vector3(0.0f, 0.55f, 0.45f), Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, -3.0f, 0.0f),
                            Vector3(1.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)};
    for (const Vector3& sun : suns)
    {
        const Matrix4 view = Graphics::ComputeLightView(sun);
        const Vector3 axes[3] = {Column(view, 0), Column(view, 1), Column(view, 2)};
        for (int first = 0; first < 3; ++first)
        {
            EXPECT_NEAR(1.0f, Moravel::Math::DotProduct(axes[first], axes[first]), 1e-5f)
                << "sun " << sun.x << "," << sun.y << "," << sun.z << " axis " << first;
            for (int second = first + 1; second < 3; ++second)
            {
                EXPECT_NEAR(0.0f, Moravel::Math::DotProduct(axes[first], axes[second]), 1e-5f);
            }
        }
        // The third axis looks from the sun; the zero direction counts as the sun overhead.
        Vector3 towards(0.0f, 1.0f, 0.0f);
        const float length = Moravel::Math::Magnitude(&sun);
        if (length > 0.0f)
        {
            towards = sun / length;
        }
        EXPECT_NEAR(-1.0f, Moravel::Math::DotProduct(axes[2], towards), 1e-5f);
    }
    // The default sun's right axis is the one the cross product with world up gives.
    const Matrix4 defaultView = Graphics::ComputeLightView(Vector3(0.0f, 0.55f, 0.45f));
    EXPECT_NEAR(-1.0f, defaultView(0, 0), 1e-6f);
}

TEST(CascadeViewportTest, QuartersFollowTheAtlasSize)
{
    ShadowSettings settings;
    settings.shadowMapSize = 512;
    const int expected[4][4] = {{0, 0, 512, 512}, {512, 0, 512, 512}, {0, 512, 512, 512}, {512, 512, 512, 512}};
    for (int cascade = 0; cascade < 4; ++cascade)
    {
        int viewport[4];
        Graphics::GetCascadeViewport(settings, cascade, viewport);
        EXPECT_EQ(std::vector<int>(expected[cascade], expected[cascade] + 4), std::vector<int>(viewport, viewport + 4))
            << "cascade " << cascade;
    }
}

// A floor (the receiver) at y = 0 and a square roof (the caster) of side 2 at y = 2 over the origin, drawn
// through the scene's main pass seen from straight above.
class ShadowSceneTest : public VantorraTest::InternalShaderTest
{
protected:
    void SetUp() override
    {
        InternalShaderTest::SetUp();
        mvImplementation::SetScreenSize(static_cast<Moravel::Graphics::PixelSpace>(Context().Width()),
                                        static_cast<Moravel::Graphics::PixelSpace>(Context().Height()));
        Graphics::GetRenderQueue().CreateGraphicsContext();
        mFloor = MakeSquare(12.0f, 0.0f);
        mRoof = MakeSquare(1.0f, 2.0f);
        Graphics::Material grey{Moravel::Graphics::Color(0xFFC0C0C0u), Moravel::Graphics::TextureHandle()};
        grey.SetMetalness(0.0f);
        mMaterial = Graphics::AddOrReplaceMaterial("shadow test grey", grey);
        for (const Galvanor::Core::MeshHandle& mesh : {mFloor, mRoof})
        {
            mNodes.push_back(std::make_unique<Graphics::Graphic>());
            mNodes.back()->SetMesh(mesh);
            mNodes.back()->SetMaterial(mMaterial);
        }
        // Cascades smaller than the default: their viewports must follow the atlas.
        mSettings.shadowMapSize = 512;
        mCamera.LookAt(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 30.0f, 0.001f), Vector3(0.0f, 0.0f, -1.0f));
    }
    void TearDown() override
    {
        mNodes.clear();
        Galvanor::Core::theMeshManager.DestroyMeshReference(mFloor);
        Galvanor::Core::theMeshManager.DestroyMeshReference(mRoof);
        Graphics::GetRenderQueue().DestroyGraphicsContext();
        Graphics::SetViewToProjection(Matrix4::Identity());
        Graphics::ApplyTransformUniforms(Matrix4::Identity());
        VantorraTest::RestoreSceneUniformDefaults();
        InternalShaderTest::TearDown();
    }

    // A horizontal square of half side h at height y, facing up.
    Galvanor::Core::MeshHandle MakeSquare(float h, float y)
    {
        const auto vertex = [y](float x, float z) {
            return Galvanor::Core::MeshVertex{x, y, z, 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
        };
        return Galvanor::Core::theMeshManager.CreateMeshFromData(
            {vertex(-h, -h), vertex(h, -h), vertex(h, h), vertex(-h, h)}, {0, 2, 1, 0, 3, 2}, 15);
    }

    // Shadow update and render, then the High Detail program bound with the maps for the main pass, as the
    // scene orders them.
    void RenderShadowsForTheMainPass(CascadedShadowMaps& shadows, const Vector3& sun)
    {
        Graphics::SceneLighting lighting;
        lighting.sunDirection = sun;
        lighting.Apply();
        shadows.Update(mSettings, mCamera.GetViewToProjection(), mCamera.GetWorldToView(), lighting);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        shadows.Render(mSettings);

        ClearDrawing();
        glEnable(GL_DEPTH_TEST);
        theShaderManager.BindShader(gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::HighDetail));
        shadows.BindShadowMap(4, mSettings);
    }

    // The shadows and the main pass. With `fromUniform` the lookup's count is read from the uniform instead
    // of the build the map chose.
    void RenderFrame(CascadedShadowMaps& shadows, const Vector3& sun, bool fromUniform = false)
    {
        RenderShadowsForTheMainPass(shadows, sun);
        if (fromUniform)
        {
            theShaderManager.ResetShadowLookup();
        }
        Graphics::SetViewToProjection(mCamera.GetViewToProjection());
        Graphics::GetRenderQueue().Render(mCamera.GetWorldToView(), nullptr, 0, 1);
        shadows.UnbindShadowMap(4);
        theShaderManager.BindShader(Graphics::InvalidShaderHandle());
        glDisable(GL_DEPTH_TEST);
    }

    // The main pass of a scene without shadow maps, still with the High Detail program.
    void RenderFrameWithoutShadowMap(const Vector3& sun, bool fromUniform = false)
    {
        Graphics::SceneLighting lighting;
        lighting.sunDirection = sun;
        lighting.Apply();
        ClearDrawing();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        theShaderManager.BindShader(gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::HighDetail));
        Graphics::BindNoShadowMap(4, mSettings);
        if (fromUniform)
        {
            theShaderManager.ResetShadowLookup();
        }
        Graphics::SetViewToProjection(mCamera.GetViewToProjection());
        Graphics::GetRenderQueue().Render(mCamera.GetWorldToView(), nullptr, 0, 1);
        theShaderManager.BindShader(Graphics::InvalidShaderHandle());
        glDisable(GL_DEPTH_TEST);
    }

    // Brightness of the floor at world point (x, 0, z).
    int FloorBrightness(float x, float z)
    {
        Matrix4 worldToProjection;
        Moravel::Math::MultiplyMatrices(&worldToProjection, &mCamera.GetWorldToView(), &mCamera.GetViewToProjection());
        Vector3 clip;
        const Vector3 point(x, 0.0f, z);
        const float w = point.x * worldToProjection(0, 3) + point.y * worldToProjection(1, 3) +
                        point.z * worldToProjection(2, 3) + worldToProjection(3, 3);
        Moravel::Math::TransformPoint(&clip, &point, &worldToProjection);
        const int pixelX = static_cast<int>((clip.x / w * 0.5f + 0.5f) * static_cast<float>(Context().Width()));
        const int pixelY = static_cast<int>((0.5f - clip.y / w * 0.5f) * static_cast<float>(Context().Height()));
        const VantorraTest::Pixel pixel = Context().ReadPixel(pixelX, pixelY);
        return pixel.red + pixel.green + pixel.blue;
    }

    Galvanor::Core::MeshHandle mFloor;
    Galvanor::Core::MeshHandle mRoof;
    Graphics::MaterialHandle mMaterial;
    std::vector<std::unique_ptr<Graphics::Graphic>> mNodes;
    ShadowSettings mSettings;
    Graphics::Camera mCamera{1.0f, 2.0f, 500.0f};
};

class ShadowDrawingTest : public ShadowSceneTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ShadowDrawingTest, TheRoofShadowsTheFloorAwayFromTheSun)
{
    mSettings.singlePass = GetParam();
    CascadedShadowMaps shadows(mSettings);
    EXPECT_EQ(1024, shadows.GetShadowAtlas().GetWidth()) << "the atlas is twice the cascade size";

    // Sun in the +x half of the sky, 45 degrees high: the roof at height 2 throws its shadow 2 units towards -x.
    RenderFrame(shadows, Vector3(1.0f, 1.0f, 0.0f));
    const bool onePass = GetParam() && Graphics::IsExtensionSupported("GL_AMD_vertex_shader_viewport_index");
    EXPECT_EQ(onePass ? 4 : 1, shadows.GetViewportCount());
    const int shadowed = FloorBrightness(-2.0f, 0.0f);
    const int litMirror = FloorBrightness(2.0f, 0.0f);
    const int litBeyond = FloorBrightness(-4.5f, 0.0f);
    EXPECT_LT(shadowed * 2, litMirror) << "shadowed " << shadowed << " lit " << litMirror;
    EXPECT_LT(shadowed * 2, litBeyond) << "shadowed " << shadowed << " lit " << litBeyond;
    EXPECT_NEAR(litMirror, litBeyond, 40) << "the lit floor is even";

    // The sun moves to the -z side: the shadow follows it to +z and leaves -x.
    RenderFrame(shadows, Vector3(0.0f, 1.0f, -1.0f));
    EXPECT_LT(FloorBrightness(0.0f, 2.0f) * 2, FloorBrightness(0.0f, -2.0f));
    EXPECT_NEAR(FloorBrightness(-2.0f, 0.0f), FloorBrightness(2.0f, 0.0f), 40);

    // The sun straight overhead (noon): the shadow lies under the roof, where the roof itself is seen, and the
    // floor around it stays lit.
    RenderFrame(shadows, Vector3(0.0f, 1.0f, 0.0f));
    for (const float* matrix : {shadows.GetLightView().GetData(), shadows.GetCascadeProjection(0).GetData()})
    {
        for (int index = 0; index < 16; ++index)
        {
            EXPECT_TRUE(std::isfinite(matrix[index]));
        }
    }
    const int lit = FloorBrightness(2.0f, 0.0f);
    EXPECT_NEAR(lit, FloorBrightness(-2.0f, 0.0f), 40);
    EXPECT_NEAR(lit, FloorBrightness(0.0f, 2.0f), 40);
    EXPECT_GT(lit, 150) << "the floor is lit";
}

// The atlas depth, row 0 first.
std::vector<GLuint> ReadAtlasDepth(CascadedShadowMaps& shadows)
{
    Moravel::Graphics::RenderTarget& atlas = shadows.GetShadowAtlas();
    std::vector<GLuint> depth(static_cast<size_t>(atlas.GetWidth()) * atlas.GetHeight());
    atlas.BindRenderTarget(0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, atlas.GetWidth(), atlas.GetHeight(), GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 depth.data());
    atlas.UnbindRenderTarget();
    return depth;
}

// Casters that cannot be cut out go through the program without the cut-out test; they leave the atlas the
// cut-out program leaves, texel for texel. The second time the casters' albedo is a texture whose content was
// drawn (white), so its alpha is unknown and the cut-out program draws them.
TEST_P(ShadowDrawingTest, SolidCastersLeaveTheAtlasTheCutOutProgramLeaves)
{
    mSettings.singlePass = GetParam();
    CascadedShadowMaps shadows(mSettings);
    Graphics::SceneLighting lighting;
    lighting.sunDirection = Vector3(1.0f, 1.0f, 0.3f);
    mCamera.LookAt(Vector3(0.0f, 0.0f, 0.0f), Vector3(6.0f, 8.0f, 10.0f), Vector3(0.0f, 1.0f, 0.0f));
    shadows.Update(mSettings, mCamera.GetViewToProjection(), mCamera.GetWorldToView(), lighting);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    ASSERT_TRUE(Graphics::RenderQueue::CannotBeCutOut(mRoof, mMaterial, 0.25f));
    shadows.Render(mSettings);
    const std::vector<GLuint> solid = ReadAtlasDepth(shadows);

    Moravel::Graphics::RenderTarget white(4, 4, Moravel::Graphics::ColorARGB8, Moravel::Graphics::Unknown);
    white.BindRenderTarget(0);
    white.ClearRenderTarget(Moravel::Graphics::Color(0xFFFFFFFFu));
    white.UnbindRenderTarget();
    Graphics::Material drawnGrey = Graphics::GetMaterial(mMaterial);
    drawnGrey.SetAlbedoTexture(white.GetColorTexture(0));
    const Graphics::MaterialHandle drawn =
        Graphics::AddOrReplaceMaterial("shadow test drawn grey", drawnGrey);
    ASSERT_FALSE(Graphics::RenderQueue::CannotBeCutOut(mRoof, drawn, 0.25f));
    for (const auto& node : mNodes)
    {
        node->SetMaterial(drawn);
    }
    shadows.Render(mSettings);
    const std::vector<GLuint> cutOut = ReadAtlasDepth(shadows);
    glDisable(GL_DEPTH_TEST);

    size_t drawnTexels = 0;
    size_t differences = 0;
    for (size_t texel = 0; texel < solid.size(); ++texel)
    {
        drawnTexels += (solid[texel] != 0xFFFFFFFFu) ? 1 : 0;
        differences += (solid[texel] != cutOut[texel]) ? 1 : 0;
    }
    EXPECT_GT(drawnTexels, solid.size() / 8) << "the casters cover part of every cascade";
    EXPECT_EQ(0u, differences);
}

// The texels of one cascade's quarter of the atlas, row by row.
std::vector<GLuint> QuarterOf(const std::vector<GLuint>& atlas, int side, int cascade)
{
    std::vector<GLuint> quarter;
    const int quarterSide = side / 2;
    for (int row = 0; row < quarterSide; ++row)
    {
        const auto begin = atlas.begin() + (static_cast<std::ptrdiff_t>(cascade / 2 * quarterSide + row) * side +
                                            cascade % 2 * quarterSide);
        quarter.insert(quarter.end(), begin, begin + quarterSide);
    }
    return quarter;
}

size_t DrawnTexels(const std::vector<GLuint>& texels)
{
    return static_cast<size_t>(std::count_if(texels.begin(), texels.end(), [](GLuint depth) { return depth != 0xFFFFFFFFu; }));
}

// The cascades' projections a lit program receives, as the lookup reads them, one after the other, row by row.
std::vector<float> BoundCascadeProjections()
{
    const Graphics::ShaderHandle& shader =
        gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::HighDetail);
    theShaderManager.BindShader(shader);
    theShaderManager.CommitUniforms();
    const GLuint program = theShaderManager.GetShaderProgram(shader);
    std::vector<float> projections;
    for (const char* name : {"uSunCameraProjection[0]", "uSunCameraProjection[1]", "uSunCameraProjection[2]",
                             "uSunCameraProjection[3]"})
    {
        float values[16];
        glGetUniformfv(program, glGetUniformLocation(program, name), values);
        // GL gives the matrix column by column; the engine's matrices are kept row by row.
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
            {
                projections.push_back(values[column * 4 + row]);
            }
        }
    }
    theShaderManager.BindShader(Graphics::InvalidShaderHandle());
    return projections;
}

std::vector<float> Flattened(const Matrix4 (&matrices)[4])
{
    std::vector<float> flat;
    for (const Matrix4& matrix : matrices)
    {
        flat.insert(flat.end(), matrix.GetData(), matrix.GetData() + 16);
    }
    return flat;
}

// Where the renderer is software the two far cascades take turns while the near ones are drawn every frame;
// a quarter is cleared exactly when it is drawn, and each is looked up through the matrix it was drawn with.
TEST_F(ShadowSceneTest, TheFarCascadesTakeTurnsAndEachIsLookedUpAsItWasDrawn)
{
    if (!Graphics::RedrawsFarCascadesAlternately())
    {
        GTEST_SKIP() << "a graphics processor draws every cascade each frame";
    }
    // A floor that reaches into every cascade, seen from low over it looking along -z.
    const Galvanor::Core::MeshHandle wide = MakeSquare(300.0f, 0.0f);
    mNodes[0]->SetMesh(wide);
    CascadedShadowMaps shadows(mSettings);
    Graphics::SceneLighting lighting;
    lighting.sunDirection = Vector3(1.0f, 1.0f, 0.3f);
    const auto frame = [&](float z) {
        mCamera.LookAt(Vector3(0.0f, 0.0f, z - 100.0f), Vector3(0.0f, 5.0f, z), Vector3(0.0f, 1.0f, 0.0f));
        lighting.Apply();
        shadows.Update(mSettings, mCamera.GetViewToProjection(), mCamera.GetWorldToView(), lighting);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        shadows.Render(mSettings);
        glDisable(GL_DEPTH_TEST);
    };
    const auto redrawn = [&shadows]() {
        std::vector<bool> drawn;
        for (int cascade = 0; cascade < 4; ++cascade)
        {
            drawn.push_back(shadows.WasCascadeRedrawn(cascade));
        }
        return drawn;
    };
    const int side = shadows.GetShadowAtlas().GetWidth();

    frame(0.0f);
    EXPECT_EQ(std::vector<bool>({true, true, true, true}), redrawn()) << "a new atlas is drawn whole";
    Matrix4 first[4];
    for (int cascade = 0; cascade < 4; ++cascade)
    {
        first[cascade] = shadows.GetDrawnCascadeProjection(cascade);
    }
    const std::vector<GLuint> firstAtlas = ReadAtlasDepth(shadows);
    for (int cascade = 0; cascade < 4; ++cascade)
    {
        EXPECT_GT(DrawnTexels(QuarterOf(firstAtlas, side, cascade)), 1000u) << "cascade " << cascade;
    }

    // The camera drives on and the casters are gone: the near cascades and cascade 2 are drawn (empty) for
    // the new view, cascade 3 keeps the first frame's casters and matrix.
    for (const auto& node : mNodes)
    {
        node->SetVisible(false);
    }
    frame(-8.0f);
    EXPECT_EQ(std::vector<bool>({true, true, true, false}), redrawn());
    const std::vector<GLuint> secondAtlas = ReadAtlasDepth(shadows);
    for (int cascade = 0; cascade < 3; ++cascade)
    {
        EXPECT_EQ(0u, DrawnTexels(QuarterOf(secondAtlas, side, cascade))) << "cascade " << cascade << " cleared";
    }
    EXPECT_EQ(QuarterOf(firstAtlas, side, 3), QuarterOf(secondAtlas, side, 3)) << "cascade 3 kept";
    EXPECT_NE(std::vector<float>(first[2].GetData(), first[2].GetData() + 16),
              std::vector<float>(shadows.GetDrawnCascadeProjection(2).GetData(),
                                 shadows.GetDrawnCascadeProjection(2).GetData() + 16))
        << "cascade 2 follows the camera";
    EXPECT_EQ(std::vector<float>(first[3].GetData(), first[3].GetData() + 16),
              std::vector<float>(shadows.GetDrawnCascadeProjection(3).GetData(),
                                 shadows.GetDrawnCascadeProjection(3).GetData() + 16));
    const Matrix4 drawnWith[4] = {shadows.GetDrawnCascadeProjection(0), shadows.GetDrawnCascadeProjection(1),
                                  shadows.GetDrawnCascadeProjection(2), first[3]};
    shadows.BindShadowMap(4, mSettings);
    EXPECT_EQ(Flattened(drawnWith), BoundCascadeProjections()) << "each cascade looked up as it was drawn";
    shadows.UnbindShadowMap(4);

    // Then cascade 3's turn: its quarter is cleared and drawn for this view; cascade 2 is kept.
    frame(-16.0f);
    EXPECT_EQ(std::vector<bool>({true, true, false, true}), redrawn());
    EXPECT_EQ(0u, DrawnTexels(QuarterOf(ReadAtlasDepth(shadows), side, 3))) << "cascade 3 cleared";
    EXPECT_NE(std::vector<float>(first[3].GetData(), first[3].GetData() + 16),
              std::vector<float>(shadows.GetDrawnCascadeProjection(3).GetData(),
                                 shadows.GetDrawnCascadeProjection(3).GetData() + 16));

    // A sun that moves changes every quarter's light view: all are drawn. So they are without the choice.
    lighting.sunDirection = Vector3(1.0f, 1.0f, 0.4f);
    frame(-16.0f);
    EXPECT_EQ(std::vector<bool>({true, true, true, true}), redrawn()) << "the sun moved";
    mSettings.alternateFarCascades = false;
    frame(-24.0f);
    EXPECT_EQ(std::vector<bool>({true, true, true, true}), redrawn()) << "not chosen";

    mNodes[0]->SetMesh(mFloor);
    Galvanor::Core::theMeshManager.DestroyMeshReference(wide);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, ShadowDrawingTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SinglePass" : "FourPasses";
                         });

// The crop of cascade i is scale (-M00, M11) and offset (M30, M31) of its projection M: the light projection
// mirrors x.
TEST_F(ShadowSceneTest, StabilisedCascadesMoveInWholeTexelsAndScaleInSixtyFourthSteps)
{
    CascadedShadowMaps shadows(mSettings);
    Graphics::SceneLighting lighting;
    const float half = static_cast<float>(mSettings.shadowMapSize) * 0.5f;
    float firstScale = 0.0f;
    for (int step = 0; step < 20; ++step)
    {
        const float x = 0.013f * static_cast<float>(step);
        mCamera.LookAt(Vector3(x, 0.0f, -10.0f), Vector3(x, 5.0f, 20.0f), Vector3(0.0f, 1.0f, 0.0f));
        shadows.Update(mSettings, mCamera.GetViewToProjection(), mCamera.GetWorldToView(), lighting);
        for (int cascade = 0; cascade < 4; ++cascade)
        {
            const Matrix4& projection = shadows.GetCascadeProjection(cascade);
            for (float scale : {-projection(0, 0), projection(1, 1)})
            {
                const float steps = 64.0f / scale;
                EXPECT_NEAR(std::round(steps), steps, 1e-3f * std::abs(steps)) << "cascade " << cascade;
            }
            for (float offset : {projection(3, 0), projection(3, 1)})
            {
                EXPECT_NEAR(std::round(offset * half), offset * half, 1e-2f) << "cascade " << cascade;
            }
        }
        if (0 == step)
        {
            firstScale = shadows.GetCascadeProjection(0)(1, 1);
        }
    }
    // A camera sliding sideways keeps the size of its view slices, so the snapped scale does not change.
    EXPECT_EQ(firstScale, shadows.GetCascadeProjection(0)(1, 1));

    // Unstabilised, the crop follows the slice exactly: the slice's light-space bounds map onto -1 to 1.
    mSettings.stabilizeCascades = false;
    shadows.Update(mSettings, mCamera.GetViewToProjection(), mCamera.GetWorldToView(), lighting);
    const float steps = 64.0f / shadows.GetCascadeProjection(3)(1, 1);
    EXPECT_GT(std::abs(std::round(steps) - steps), 1e-4f) << "an unsnapped scale is no whole step";
}

// The largest difference of any channel of two pictures of the same size.
int LargestDifference(const std::vector<std::uint8_t>& left, const std::vector<std::uint8_t>& right)
{
    int largest = 0;
    for (size_t index = 0; index < left.size() && index < right.size(); ++index)
    {
        largest = std::max(largest, std::abs(static_cast<int>(left[index]) - static_cast<int>(right[index])));
    }
    return largest;
}

TEST_F(ShadowSceneTest, TheLookupBuiltForTheSampleCountShadesAsTheCountFromTheUniform)
{
    CascadedShadowMaps shadows(mSettings);
    const Vector3 sun(1.0f, 1.0f, 0.0f);
    const Graphics::ShaderHandle& shader =
        gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::HighDetail);
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const uint8_t samples : {8, 3, 16})
    {
        mSettings.poissonSamples = samples;
        RenderFrame(shadows, sun);
        EXPECT_EQ(samples, theShaderManager.GetShadowLookup());
        const unsigned fixedProgram = theShaderManager.GetShaderProgram(shader);
        const std::vector<std::uint8_t> fixed = Context().ReadPixels();
        EXPECT_LT(FloorBrightness(-2.0f, 0.0f) * 2, FloorBrightness(2.0f, 0.0f)) << "a shadow to compare";

        RenderFrame(shadows, sun, true);
        EXPECT_NE(fixedProgram, theShaderManager.GetShaderProgram(shader));
        ASSERT_EQ(fixed.size(), Context().ReadPixels().size());
        EXPECT_EQ(0, LargestDifference(fixed, Context().ReadPixels())) << static_cast<int>(samples) << " samples";
        pictures.push_back(fixed);
    }
    // The counts shade the shadow's edge differently, so the comparison above tells the counts apart.
    EXPECT_GT(LargestDifference(pictures[1], pictures[2]), 8);
}

TEST_F(ShadowSceneTest, TurningShadowsOffAndOnPicksTheLookupsBuildAndANewContextKeepsIt)
{
    CascadedShadowMaps shadows(mSettings);
    const Vector3 sun(1.0f, 1.0f, 0.0f);
    const Graphics::ShaderHandle& shader =
        gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::HighDetail);
    RenderFrame(shadows, sun);
    const unsigned withMap = theShaderManager.GetShaderProgram(shader);
    const std::vector<std::uint8_t> shadowed = Context().ReadPixels();

    // Without a map everything is lit, also the floor by the origin, where the identity lookup matrices put
    // the points inside the first cascade.
    RenderFrameWithoutShadowMap(sun);
    EXPECT_EQ(0, theShaderManager.GetShadowLookup());
    EXPECT_NE(withMap, theShaderManager.GetShaderProgram(shader));
    const int farFromTheOrigin = FloorBrightness(4.5f, 4.0f);
    EXPECT_GT(farFromTheOrigin, 150);
    EXPECT_NEAR(farFromTheOrigin, FloorBrightness(-2.0f, 0.0f), 40);
    EXPECT_NEAR(farFromTheOrigin, FloorBrightness(0.5f, 4.0f), 40);

    // Back on: the build kept from before, the same picture.
    RenderFrame(shadows, sun);
    EXPECT_EQ(withMap, theShaderManager.GetShaderProgram(shader));
    EXPECT_EQ(0, LargestDifference(shadowed, Context().ReadPixels()));

    // Off again, then the programs are built afresh for a new context: the choice holds.
    RenderFrameWithoutShadowMap(sun);
    theShaderManager.DestroyGraphicsContext();
    theShaderManager.CreateGraphicsContext();
    EXPECT_EQ(0, theShaderManager.GetShadowLookup());
    RenderFrameWithoutShadowMap(sun);
    EXPECT_NEAR(farFromTheOrigin, FloorBrightness(-2.0f, 0.0f), 40);
    RenderFrame(shadows, sun);
    EXPECT_EQ(8, theShaderManager.GetShadowLookup());
    EXPECT_EQ(0, LargestDifference(shadowed, Context().ReadPixels()));
}

TEST_F(ShadowSceneTest, WithoutShadowMapsTheLookupUniformsAreIdentities)
{
    Graphics::BindNoShadowMap(4, mSettings);
    EXPECT_EQ(0, theShaderManager.GetShadowLookup()) << "the programs are built without the lookup";
    // The lookup built for no map reads none of these: what a program with the full lookup receives is read.
    theShaderManager.ResetShadowLookup();
    const Graphics::ShaderHandle& shader =
        gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::HighDetail);
    theShaderManager.BindShader(shader);
    theShaderManager.CommitUniforms();
    const GLuint program = theShaderManager.GetShaderProgram(shader);
    const Matrix4 identity = Matrix4::Identity();
    for (const char* name : {"uSunCameraView", "uSunCameraProjection[2]"})
    {
        float values[16];
        glGetUniformfv(program, glGetUniformLocation(program, name), values);
        EXPECT_EQ(std::vector<float>(identity.GetData(), identity.GetData() + 16),
                  std::vector<float>(values, values + 16))
            << name;
    }
    GLint unit = -1;
    glGetUniformiv(program, glGetUniformLocation(program, "sShadowTexture"), &unit);
    EXPECT_EQ(4, unit);
    theShaderManager.BindShader(Graphics::InvalidShaderHandle());
}


// The receiver of the split tests: a program that paints the lookup's result grey and skips the lookup where
// its switch says so.
const char* const kLookupVertex = R"glsl(#version 150
#include "gvn_shader_api.vert"
in vec3 vsPosition;
in vec3 vsNormal;
out vec4 shadowCoordinates[4];
void main()
{
    mat4 objectToWorld;
    mat4 objectToView;
    mat4 objectToProjection;
    GetObjectTransforms(objectToWorld, objectToView, objectToProjection);
    gl_Position = vec4(vsPosition, 1.0) * objectToProjection;
    shadowCoordinates = PrepareShadowCoordinates(vsPosition, NormalFromObjectToWorld(vsNormal, objectToWorld),
                                                 objectToWorld);
}
)glsl";

const char* const kSplitLookupFragment = R"glsl(#version 150
// Split lookup test
#define SHADOW_LOOKUP_SPLIT
#include "gvn_shader_api.frag"
in vec4 shadowCoordinates[4];
out vec4 finalFragColor;
void main()
{
    float s = SampleShadowMapViewports(shadowCoordinates);
    finalFragColor = vec4(s, s, s, 1.0);
}
)glsl";

// The floor replaced by a receiver of 96 x 96 squares a quarter unit wide that casts nothing and splits its
// lookup, the filter wide (four texels): its soft edge reaches three squares past the roof's shadow, which
// the lookup's normal offset of a unit moves further, and near the edges of each
// cascade's map the lookup may read the next one, where the grid knows nothing.
class SplitLookupTest : public ShadowSceneTest
{
protected:
    void SetUp() override
    {
        ShadowSceneTest::SetUp();
        mNodes[0]->SetVisible(false);
        std::vector<Galvanor::Core::MeshVertex> vertices;
        std::vector<Moravel::Core::uint32> indices;
        const int side = kSquares;
        for (int row = 0; row <= side; ++row)
        {
            for (int column = 0; column <= side; ++column)
            {
                vertices.push_back(Galvanor::Core::MeshVertex{static_cast<float>(column - side / 2) * kSquare, 0.0f,
                                                              static_cast<float>(row - side / 2) * kSquare, 0.0f,
                                                              1.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f});
            }
        }
        for (int row = 0; row < side; ++row)
        {
            for (int column = 0; column < side; ++column)
            {
                const Moravel::Core::uint32 corner = static_cast<Moravel::Core::uint32>(row * (side + 1) + column);
                const Moravel::Core::uint32 next = corner + static_cast<Moravel::Core::uint32>(side + 1);
                indices.insert(indices.end(), {corner, next, corner + 1, corner + 1, next, next + 1});
            }
        }
        mGrid = Galvanor::Core::theMeshManager.CreateMeshFromData(vertices, indices, 15);
        mProgram = theShaderManager.CreateShaderFromData(kLookupVertex, kSplitLookupFragment, "");
        ASSERT_TRUE(mProgram.IsValid());
        theShaderManager.SetShaderUniform(mProgram, "uShadowLookupSkipped", 0);
        // The lookup's uniforms as the internal set gives them: a test that draws without a shadow pass (alone,
        // with no earlier test's pass having set them on every program) still draws with all of them set.
        VantorraTest::RestoreSceneUniformDefaults();
        mReceiver = std::make_unique<Graphics::Graphic>();
        mReceiver->SetMesh(mGrid);
        mReceiver->SetShader(mProgram);
        mReceiver->SetCastsShadows(false);
        mReceiver->SetShadowLookupSplit(true);
        for (float& radius : mSettings.poissonRadii)
        {
            radius = 4.0f;
        }
        // The lookup moves its points far along the normal: the split must count that in.
        for (float& offset : mSettings.normalOffset)
        {
            offset = 1.0f;
        }
    }
    void TearDown() override
    {
        mReceiver.reset();
        theShaderManager.DestroyShader(mProgram);
        Galvanor::Core::theMeshManager.DestroyMeshReference(mGrid);
        ShadowSceneTest::TearDown();
    }

    // The shadow pass and the main pass; with `split` the queue knows where the casters lie, and that the
    // lookup moves its points by up to `offset` along the normal.
    std::vector<std::uint8_t> Draw(CascadedShadowMaps& shadows, const Vector3& sun, bool split, float offset = 1.0f)
    {
        RenderShadowsForTheMainPass(shadows, sun);
        Graphics::RenderQueue& queue = Graphics::GetRenderQueue();
        if (split)
        {
            queue.SetShadowReach(&shadows.GetCasterGrid(), mSettings.depthBias, offset);
        }
        Graphics::SetViewToProjection(mCamera.GetViewToProjection());
        queue.Render(mCamera.GetWorldToView(), nullptr, 0, 1);
        queue.ClearShadowReach();
        shadows.UnbindShadowMap(4);
        theShaderManager.BindShader(Graphics::InvalidShaderHandle());
        glDisable(GL_DEPTH_TEST);
        return Context().ReadPixels();
    }

    static size_t IndexCount(const std::vector<Moravel::Core::int32>& runs)
    {
        size_t count = 0;
        for (const Moravel::Core::int32 run : runs)
        {
            count += static_cast<size_t>(run);
        }
        return count;
    }

    static constexpr int kSquares = 96;
    static constexpr float kSquare = 0.25f;
    Galvanor::Core::MeshHandle mGrid;
    Graphics::ShaderHandle mProgram;
    std::unique_ptr<Graphics::Graphic> mReceiver;
};

// The parts no shadow reaches are drawn without the lookup, the others with it, and the picture is the one
// the lookup gives everywhere: the roof's shadow with its wide soft edge, the floor around it lit.
TEST_F(SplitLookupTest, AReceiverDrawnSplitShowsTheShadowTheWholeLookupShows)
{
    CascadedShadowMaps shadows(mSettings);
    const Graphics::RenderQueue& queue = Graphics::GetRenderQueue();
    // The low sun throws the shadow clear of the roof: the offset moves lookups of the floor between them
    // towards the shadow.
    for (const Vector3& sun : {Vector3(1.0f, 1.0f, 0.0f), Vector3(-0.3f, 1.0f, 0.8f), Vector3(1.0f, 0.5f, 0.0f)})
    {
        const std::vector<std::uint8_t> whole = Draw(shadows, sun, false);
        const std::vector<std::uint8_t> split = Draw(shadows, sun, true);
        const size_t withLookup = IndexCount(queue.GetSplitRunCounts(true));
        const size_t without = IndexCount(queue.GetSplitRunCounts(false));
        EXPECT_EQ(static_cast<size_t>(kSquares * kSquares * 6), withLookup + without);
        EXPECT_GT(without * 3, withLookup + without) << "much of the receiver is out of the shadows' reach";
        EXPECT_GT(withLookup, 0u);
        EXPECT_EQ(0, LargestDifference(whole, split)) << "sun " << sun.x << ", " << sun.z;
        int dark = 0;
        int soft = 0;
        for (size_t index = 0; index < split.size(); index += 4)
        {
            dark += (split[index] < 20) ? 1 : 0;
            soft += (split[index] >= 20 && split[index] < 235) ? 1 : 0;
        }
        EXPECT_GT(dark, 100) << "a shadow to compare";
        EXPECT_GT(soft, 100) << "and its soft edge";
        // Each part counts every point its lookup may be moved to: without the offset fewer would be looked up.
        Draw(shadows, sun, true, 0.0f);
        EXPECT_LT(IndexCount(queue.GetSplitRunCounts(true)), withLookup);
    }
}

// A lookup moved along the normal may land on either side of its point: each part is widened by the offset
// both ways. A hand-made grid (light view and world alike, a world unit a cell, the light looking along z)
// with a caster across x from -1 to 1 high above the floor: an offset of 3 must send to the lookup exactly
// the parts a caster 3 wider on each side sends there without one.
TEST_F(SplitLookupTest, TheNormalOffsetWidensEveryPartOnBothSides)
{
    Matrix4 maps[Graphics::ShadowCasterGrid::kCascades];
    const float reaches[Graphics::ShadowCasterGrid::kCascades] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int cascade = 0; cascade < Graphics::ShadowCasterGrid::kCascades; ++cascade)
    {
        const float scale = 1.0f / static_cast<float>(Graphics::ShadowCasterGrid::kCells << cascade);
        maps[cascade] = Matrix4(scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 0.01f, 0, 0.5f, 0.5f, 0.5f, 1);
    }
    Graphics::RenderQueue& queue = Graphics::GetRenderQueue();
    const auto lookedUp = [&](float halfWidth, float offset) {
        Graphics::ShadowCasterGrid grid;
        grid.Begin(Matrix4::Identity(), maps, reaches);
        const Graphics::AxisAlignedBox caster{{-halfWidth, -1.0f, -40.0f}, {halfWidth, 1.0f, -30.0f}};
        grid.AddCasters(&caster, 1, Matrix4::Identity());
        queue.SetShadowReach(&grid, mSettings.depthBias, offset);
        Graphics::SetViewToProjection(mCamera.GetViewToProjection());
        queue.Render(mCamera.GetWorldToView(), nullptr, 0, 1);
        queue.ClearShadowReach();
        theShaderManager.BindShader(Graphics::InvalidShaderHandle());
        glDisable(GL_DEPTH_TEST);
        return IndexCount(queue.GetSplitRunCounts(true));
    };
    const size_t withoutOffset = lookedUp(1.0f, 0.0f);
    const size_t widened = lookedUp(4.0f, 0.0f);
    EXPECT_GT(withoutOffset, 0u);
    EXPECT_LT(withoutOffset, widened);
    EXPECT_LT(widened, static_cast<size_t>(kSquares * kSquares * 6)) << "parts beyond the reach stay without";
    EXPECT_EQ(widened, lookedUp(1.0f, 3.0f));
}

// Only a node that splits its lookup reads the grid: without one the shadow pass leaves every cell unknown
// rather than placing the casters.
TEST_F(SplitLookupTest, TheCastersArePlacedOnlyWhileANodeSplitsItsLookup)
{
    CascadedShadowMaps shadows(mSettings);
    const Vector3 sun(1.0f, 1.0f, 0.0f);
    Draw(shadows, sun, true);
    EXPECT_NE(Graphics::ShadowCasterGrid::kUnknown, shadows.GetCasterGrid().GetCell(1, 10, 50));
    mReceiver->SetShadowLookupSplit(false);
    Draw(shadows, sun, false);
    for (int cascade = 0; cascade < Graphics::ShadowCasterGrid::kCascades; ++cascade)
    {
        EXPECT_EQ(Graphics::ShadowCasterGrid::kUnknown, shadows.GetCasterGrid().GetCell(cascade, 10, 50));
        EXPECT_EQ(Graphics::ShadowCasterGrid::kUnknown, shadows.GetCasterGrid().GetCell(cascade, 40, 21));
    }
}

// A caster the shadow pass draws with a program of its own may be moved by its vertex stage: the grid knows
// nothing of where the shadows lie, and the receiver is drawn with its lookup everywhere.
TEST_F(SplitLookupTest, ACasterWithItsOwnInternalProgramLeavesEveryCellUnknown)
{
    CascadedShadowMaps shadows(mSettings);
    const Vector3 sun(1.0f, 1.0f, 0.0f);
    Draw(shadows, sun, true);
    EXPECT_NE(Graphics::ShadowCasterGrid::kUnknown, shadows.GetCasterGrid().GetCell(1, 10, 50));
    mNodes[1]->SetShader(gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::HighDetail));
    const std::vector<std::uint8_t> split = Draw(shadows, sun, true);
    for (int cascade = 0; cascade < Graphics::ShadowCasterGrid::kCascades; ++cascade)
    {
        EXPECT_EQ(Graphics::ShadowCasterGrid::kUnknown, shadows.GetCasterGrid().GetCell(cascade, 10, 50));
        EXPECT_EQ(Graphics::ShadowCasterGrid::kUnknown, shadows.GetCasterGrid().GetCell(cascade, 40, 21));
    }
    EXPECT_EQ(0u, IndexCount(Graphics::GetRenderQueue().GetSplitRunCounts(false)));
    EXPECT_EQ(0, LargestDifference(Draw(shadows, sun, false), split));
}

// On a graphics processor the split costs the processor more than the taps it saves: the receiver is drawn
// whole, still after what stands on it, the shadow pass places no casters, and the picture is the same.
TEST_F(SplitLookupTest, OnAGraphicsProcessorTheReceiverIsDrawnWholeAndNoCastersArePlaced)
{
    CascadedShadowMaps shadows(mSettings);
    const Graphics::RenderQueue& queue = Graphics::GetRenderQueue();
    const Vector3 sun(1.0f, 1.0f, 0.0f);
    ASSERT_TRUE(Graphics::SplitsShadowLookups()) << "the tests draw with llvmpipe";
    const std::vector<std::uint8_t> split = Draw(shadows, sun, true);
    ASSERT_GT(IndexCount(queue.GetSplitRunCounts(false)), 0u);
    Moravel::Graphics::SetRendererKindOverride("hardware");
    mvImplementation::JudgeRendererKindOfContext();
    EXPECT_FALSE(Graphics::SplitsShadowLookups());
    const std::vector<std::uint8_t> whole = Draw(shadows, sun, true);
    const bool splitAfterwards = Graphics::SplitsShadowLookups();
    const std::vector<Graphics::Graphic*>& late = queue.GetSplitList();
    Moravel::Graphics::SetRendererKindOverride(nullptr);
    mvImplementation::JudgeRendererKindOfContext();
    EXPECT_FALSE(splitAfterwards);
    EXPECT_TRUE(std::find(late.begin(), late.end(), mReceiver.get()) != late.end()) << "drawn after the clusters";
    EXPECT_EQ(0u, IndexCount(queue.GetSplitRunCounts(true)) + IndexCount(queue.GetSplitRunCounts(false)));
    for (int cascade = 0; cascade < Graphics::ShadowCasterGrid::kCascades; ++cascade)
    {
        EXPECT_EQ(Graphics::ShadowCasterGrid::kUnknown, shadows.GetCasterGrid().GetCell(cascade, 10, 50));
    }
    EXPECT_EQ(0, LargestDifference(split, whole));
}

} // namespace
