#include "gvn/graphics/gvn_decal.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_gl_viewport.h"
#include "moravel/graphics/mv_render_target.h"
#include "support/internal_shader_drawing.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

using Galvanor::Graphics::AddOrReplaceMaterial;
using Galvanor::Graphics::ApplyTransformUniforms;
using Galvanor::Graphics::Decal;
using Galvanor::Graphics::GetDecals;
using Galvanor::Graphics::GetObjectToWorld;
using Galvanor::Graphics::InvalidMaterialHandle;
using Galvanor::Graphics::Material;
using Galvanor::Graphics::MaterialHandle;
using Galvanor::Graphics::Matrix4;
using Galvanor::Graphics::MultiplyMatrix;
using Galvanor::Graphics::PopMatrix;
using Galvanor::Graphics::PushMatrix;
using Galvanor::Graphics::RegisterVisualMesh;
using Galvanor::Graphics::RenderDecals;
using Galvanor::Graphics::RenderMesh;
using Galvanor::Graphics::SetViewToProjection;
using Galvanor::Graphics::SetWorldToView;
using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::TextureHandle;
using Galvanor::Graphics::theShaderManager;
using Galvanor::Graphics::UnregisterVisualMesh;
using Moravel::Graphics::RenderTarget;
using VantorraTest::LightingInputs;
using VantorraTest::Vec3;

TEST(DecalListTest, DecalsKeepThemselvesInTheList)
{
    ASSERT_TRUE(GetDecals().empty());
    auto first = std::make_unique<Decal>(Moravel::Math::CreateTranslationMatrix(1, 0, 0));
    Decal second(Moravel::Math::CreateTranslationMatrix(2, 0, 0));
    Decal third(Moravel::Math::CreateTranslationMatrix(3, 0, 0));
    EXPECT_EQ((std::vector<Decal*>{first.get(), &second, &third}), GetDecals());
    EXPECT_EQ(InvalidMaterialHandle(), first->GetMaterial());
    EXPECT_TRUE(first->IsVisible());

    first.reset();
    EXPECT_EQ((std::vector<Decal*>{&third, &second}), GetDecals());
    {
        third.SetVisible(false);
        third.SetMaterial(7u);
        const Decal copy(third);
        EXPECT_EQ(3u, GetDecals().size());
        EXPECT_EQ(&copy, GetDecals().back());
        EXPECT_FALSE(copy.IsVisible());
        EXPECT_EQ(7u, copy.GetMaterial());
        EXPECT_EQ(3.0f, copy.GetTransform().m[12]);
    }
    EXPECT_EQ(2u, GetDecals().size());
    third.SetMaterial(std::string());
    EXPECT_EQ(InvalidMaterialHandle(), third.GetMaterial());
}

// The scene is a wall at z = -5 facing a camera at the origin, drawn into a 64 x 64 target for its depth.
class DecalDrawingTest : public VantorraTest::InternalShaderTest
{
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        InternalShaderTest::SetUp();
        const std::vector<Galvanor::Core::MeshVertex> vertices = {{-3, -3, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                                                                  {3, -3, 0, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
                                                                  {-3, 3, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 1},
                                                                  {3, 3, 0, 0, 0, 1, 0xFFFFFFFFu, 1, 1}};
        mWall = Galvanor::Core::theMeshManager.CreateMeshFromData(vertices, {0, 1, 2, 2, 1, 3}, 15);
        RegisterVisualMesh(mWall);
        mTarget = std::make_unique<RenderTarget>(kSize, kSize, Moravel::Graphics::ColorARGB8,
                                                 Moravel::Graphics::Depth24);
        mWallShader = MakeShader(VantorraTest::kMaterialColorFragmentShader);
    }

    void TearDown() override
    {
        mTarget.reset();
        UnregisterVisualMesh(mWall);
        Galvanor::Core::theMeshManager.DestroyMeshReference(mWall);
        InternalShaderTest::TearDown();
    }

    // A camera at the origin looking down -z: at distance 5 the screen spans x and y from -1 to 1.
    void SetCamera()
    {
        SetViewToProjection(VantorraTest::NarrowPerspective());
        SetWorldToView(Matrix4::Identity());
        ApplyTransformUniforms(Matrix4::Identity());
    }

    // The wall's depth into the target, then the default frame buffer cleared with a viewport of the same
    // size.
    void DrawWall()
    {
        mTarget->BindRenderTarget(0);
        mTarget->ClearRenderTarget(Moravel::Graphics::Color(0xFF000000u));
        glEnable(GL_DEPTH_TEST);
        theShaderManager.PushShader(mWallShader);
        SetCamera();
        theShaderManager.SetShaderUniformVector4(mWallShader, "uMaterialColor", 1, 1, 1, 1);
        PushMatrix();
        MultiplyMatrix(Moravel::Math::CreateTranslationMatrix(0, 0, -5));
        RenderMesh(mWall);
        PopMatrix();
        theShaderManager.PopShader();
        glDisable(GL_DEPTH_TEST);
        mTarget->UnbindRenderTarget();
        ClearDrawing();
        Moravel::Graphics::GLViewport::Set(0, 0, kSize, kSize);
        SetCamera();
    }

    // Pixel (x, y) of the 64 x 64 viewport, counted from its top-left corner.
    VantorraTest::Pixel ViewportPixel(int x, int y)
    {
        return Context().ReadPixel(x, Context().Height() - kSize + y);
    }

    Galvanor::Core::MeshHandle mWall;
    std::unique_ptr<RenderTarget> mTarget;
    ShaderHandle mWallShader;
};

TEST_F(DecalDrawingTest, TheFirstRenderPointsTheDecalProgramAtUnitFiveEvenWithoutDecals)
{
    ASSERT_TRUE(GetDecals().empty());
    const ShaderHandle decalShader =
        gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::Decal);
    RenderDecals(nullptr);
    EXPECT_EQ(0, theShaderManager.GetUniformTable(decalShader)->Find("sDepthTexture")->GetIntegerValue());

    const ShaderHandle bound = theShaderManager.GetBoundShader();
    const TextureHandle unitFive = Moravel::Graphics::theTextureManager.GetBoundTexture(5);
    RenderDecals(mTarget.get());
    EXPECT_EQ(5, theShaderManager.GetUniformTable(decalShader)->Find("sDepthTexture")->GetIntegerValue());
    EXPECT_EQ(bound, theShaderManager.GetBoundShader());
    // Without decals the pass binds nothing: unit 5 keeps what it held (a material's map, in a process whose
    // earlier tests applied one there).
    EXPECT_EQ(unitFive, Moravel::Graphics::theTextureManager.GetBoundTexture(5));
}

TEST_F(DecalDrawingTest, AnInvisibleDecalLeavesTheStateAsItWas)
{
    DrawWall();
    Decal decal(Moravel::Math::CreateTranslationMatrix(0, 0, -4.75f));
    decal.SetVisible(false);
    const Matrix4 before = GetObjectToWorld();
    glDepthMask(GL_TRUE);
    RenderDecals(mTarget.get());
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(GL_TRUE, depthWrites);
    EXPECT_TRUE(before == GetObjectToWorld());
    EXPECT_EQ(0, ViewportPixel(32, 32).red);
}

TEST_F(DecalDrawingTest, ADecalLightsTheWallInsideItsBoxOnly)
{
    const VantorraTest::EnvironmentCube environment([](int) { return 102; });
    LightingInputs inputs;
    inputs.albedo = Vec3{1.0, 128.0 / 255.0, 0.0};
    inputs.environment = [](double) { return 102.0 / 255.0; };
    inputs.ambientOcclusion = false;
    inputs.highDynamicRange = false;
    SetLightingSwitches(inputs);
    const MaterialHandle orange = AddOrReplaceMaterial(
        "decal test orange", Material(Moravel::Graphics::Color(0xFFFF8000u), TextureHandle::InvalidHandle()));

    // The box reaches from z = -5.25 to -4.75 after its half turn, so the wall lies at decal depth 0.25.
    DrawWall();
    {
        const Decal decal(orange, Moravel::Math::CreateTranslationMatrix(0, 0, -4.75f));
        RenderDecals(mTarget.get());
    }
    // Pixel (32, 32) looks at the wall point (1/64, -1/64, -5); the reconstructed normal faces the camera.
    const Vec3 expected =
        VantorraTest::ExpectedLighting(inputs, Vec3{0, 0, 1}, Vec3{1.0 / 64, -1.0 / 64, -5});
    const VantorraTest::Pixel centre = ViewportPixel(32, 32);
    EXPECT_NEAR(expected.x * 255, centre.red, 4);
    EXPECT_NEAR(expected.y * 255, centre.green, 4);
    EXPECT_NEAR(expected.z * 255, centre.blue, 4);
    // The decal covers x and y from -0.5 to 0.5 on the wall: a quarter of the viewport each way from its
    // centre.
    EXPECT_NEAR(expected.x * 255, ViewportPixel(20, 44).red, 4);
    EXPECT_EQ(0, ViewportPixel(12, 32).red);
    EXPECT_EQ(0, ViewportPixel(32, 52).red);

    // A box whose far end stops short of the wall (the wall at decal depth 0.6) paints nothing.
    DrawWall();
    {
        const Decal decal(orange, Moravel::Math::CreateTranslationMatrix(0, 0, -4.4f));
        RenderDecals(mTarget.get());
    }
    EXPECT_EQ(0, ViewportPixel(32, 32).red);
}

} // namespace
