#include "gvn/graphics/gvn_material.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "scenes/world_shaders.h"
#include "support/internal_shader_drawing.h"
#include "support/sprite_drawing.h"

#include <GL/glew.h>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace
{

using Galvanor::Graphics::InvalidShaderHandle;
using Galvanor::Graphics::theShaderManager;
using Moravel::Math::Matrix4;
using VantorraTest::LightingInputs;
using VantorraTest::Vec3;

// The world shaders built from the game's data folder (the binary runs in the source folder) the way start-up
// builds them: before the engine's internal set, whose load gives every live shader its default uniforms.
class WorldShadersTest : public VantorraTest::InternalShaderTest
{
protected:
    void SetUp() override
    {
        InternalShaderTest::SetUp();
        Vantorra::CreateWorldShaders();
        Galvanor::Graphics::LoadInternalShaders();
        // As the fixture did for the shaders that existed before: no shadow cascade is ever sampled.
        Matrix4 away = Matrix4::Identity();
        away.m[12] = 10.0f;
        for (const char* name : {"uSunCameraProjection[0]", "uSunCameraProjection[1]", "uSunCameraProjection[2]",
                                 "uSunCameraProjection[3]"})
        {
            theShaderManager.SetShaderUniform(name, away.m, 16);
        }
    }
    void TearDown() override
    {
        Vantorra::DestroyWorldShaders();
        for (const Moravel::Graphics::TextureHandle& texture : mTextures)
        {
            Moravel::Graphics::theTextureManager.DestroyTexture(texture);
        }
        InternalShaderTest::TearDown();
    }

    Moravel::Graphics::TextureHandle Texture(int width, int height, Moravel::Core::uint32 color)
    {
        mTextures.push_back(VantorraTest::MakeTexture(width, height, [color](int, int) { return color; }));
        return mTextures.back();
    }

    // A mid-metal, mid-rough orange sphere in a grey environment, lit without shadows and tone mapped.
    LightingInputs SphereInputs()
    {
        LightingInputs inputs;
        inputs.albedo = Vec3{0xC0 / 255.0, 0x80 / 255.0, 0x40 / 255.0};
        inputs.metalness = 0.3;
        inputs.roughness = 0.6;
        inputs.environment = [](double) { return 102.0 / 255.0; };
        inputs.ambientOcclusion = false;
        inputs.highDynamicRange = false;
        SetLightingSwitches(inputs);
        return inputs;
    }

    Galvanor::Graphics::Material SphereMaterial()
    {
        Galvanor::Graphics::Material material(Moravel::Graphics::Color(0xFFFFFFFFu), Texture(4, 4, 0xFFC08040u));
        material.SetMetalness(0.3f);
        material.SetRoughness(0.6f);
        return material;
    }

    // Pixels of an 8 x 8 block around the sphere's centre that hold a colour.
    int DrawnPixelsAtTheCentre()
    {
        int drawn = 0;
        for (int y = 124; y < 132; ++y)
        {
            for (int x = 124; x < 132; ++x)
            {
                const VantorraTest::Pixel pixel = Context().ReadPixel(x, y);
                drawn += (pixel.red + pixel.green + pixel.blue > 0) ? 1 : 0;
            }
        }
        return drawn;
    }

    // The water program's settings as the sea has them, with the waves (row by row: heights, wave numbers,
    // speeds, directions) given.
    static void SetWaterUniforms(const float (&noise)[16])
    {
        const Galvanor::Graphics::ShaderHandle water = Vantorra::theWaterEffectShader;
        theShaderManager.SetShaderUniformVector4(water, "uWaterSettings", 1.5f, 11.633f, 0.616f, 0.232f);
        theShaderManager.SetShaderUniformMatrix(water, "uNoiseSettings", noise, true);
    }

    // The sphere drawn with the water program from 10 units above, the water's own waves giving its normals.
    std::vector<std::uint8_t> DrawSeaFromAbove()
    {
        Matrix4 fromAbove = Matrix4::Identity();
        fromAbove.m[5] = 0.0f;
        fromAbove.m[6] = 1.0f;
        fromAbove.m[9] = -1.0f;
        fromAbove.m[10] = 0.0f;
        fromAbove.m[14] = -10.0f;
        Matrix4 projection = Matrix4::Identity();
        projection.m[0] = 0.5f;
        projection.m[5] = 0.5f;
        projection.m[10] = -0.05f;
        ClearDrawing();
        glEnable(GL_DEPTH_TEST);
        theShaderManager.PushShader(Vantorra::theWaterEffectShader);
        Galvanor::Graphics::SetViewToProjection(projection);
        Galvanor::Graphics::SetWorldToView(fromAbove);
        Galvanor::Graphics::ApplyTransformUniforms(Matrix4::Identity());
        Galvanor::Graphics::ApplyMaterial(SphereMaterial(), 0);
        Galvanor::Graphics::RenderMesh(mSphere);
        theShaderManager.PopShader();
        glDisable(GL_DEPTH_TEST);
        return Context().ReadPixels();
    }

    std::vector<Moravel::Graphics::TextureHandle> mTextures;
};

TEST_F(WorldShadersTest, CreateBuildsFourProgramsThatASecondCreateSharesAndDestroyReleases)
{
    const Galvanor::Graphics::ShaderHandle handles[] = {Vantorra::theHighDetailShader, Vantorra::theLowDetailShader,
                                                        Vantorra::theSkyShader, Vantorra::theWaterEffectShader};
    for (const auto& handle : handles)
    {
        ASSERT_TRUE(handle.IsValid());
        EXPECT_NE(0u, theShaderManager.GetShaderProgram(handle));
    }

    Vantorra::CreateWorldShaders();
    EXPECT_EQ(handles[0], Vantorra::theHighDetailShader);
    EXPECT_EQ(handles[1], Vantorra::theLowDetailShader);
    EXPECT_EQ(handles[2], Vantorra::theSkyShader);
    EXPECT_EQ(handles[3], Vantorra::theWaterEffectShader);
    Vantorra::DestroyWorldShaders();
    EXPECT_EQ(InvalidShaderHandle(), Vantorra::theHighDetailShader);
    EXPECT_EQ(InvalidShaderHandle(), Vantorra::theLowDetailShader);
    EXPECT_EQ(InvalidShaderHandle(), Vantorra::theSkyShader);
    EXPECT_EQ(InvalidShaderHandle(), Vantorra::theWaterEffectShader);
    // The first create's reference still holds the programs; the fixture releases it.
    for (const auto& handle : handles)
    {
        EXPECT_NE(0u, theShaderManager.GetShaderProgram(handle));
    }
    Vantorra::theHighDetailShader = handles[0];
    Vantorra::theLowDetailShader = handles[1];
    Vantorra::theSkyShader = handles[2];
    Vantorra::theWaterEffectShader = handles[3];
}

TEST_F(WorldShadersTest, HighDetailLightsLikeTheEngineWhileNoColourTableIsBound)
{
    const VantorraTest::EnvironmentCube environment([](int) { return 102; });
    const LightingInputs inputs = SphereInputs();
    DrawSphere(Vantorra::theHighDetailShader, SphereMaterial());
    for (const auto& pixel : {std::make_pair(128, 128), std::make_pair(96, 84), std::make_pair(170, 150),
                              std::make_pair(60, 140)})
    {
        EXPECT_TRUE(PixelMatches(pixel.first, pixel.second, VantorraTest::ExpectedSurface(inputs, pixel.first, pixel.second), 2));
    }
    EXPECT_TRUE(VantorraTest::PixelIs(Context(), 5, 5, 0, 0, 0, 0));
}

// Turning shadows off swaps the high-detail program for the low-detail one; where the sun reaches, the two
// must give the same tones, or the whole race turns pale with the setting.
TEST_F(WorldShadersTest, LowDetailLightsSunlitSurfacesLikeHighDetail)
{
    const VantorraTest::EnvironmentCube environment([](int) { return 102; });
    SphereInputs();
    const std::array<std::pair<int, int>, 4> points = {{{128, 128}, {96, 84}, {170, 150}, {60, 140}}};
    std::array<VantorraTest::Pixel, 4> high;
    DrawSphere(Vantorra::theHighDetailShader, SphereMaterial());
    for (size_t index = 0; index < points.size(); ++index)
    {
        high[index] = Context().ReadPixel(points[index].first, points[index].second);
    }
    ClearDrawing();
    DrawSphere(Vantorra::theLowDetailShader, SphereMaterial());
    for (size_t index = 0; index < points.size(); ++index)
    {
        const VantorraTest::Pixel low = Context().ReadPixel(points[index].first, points[index].second);
        EXPECT_NEAR(high[index].red, low.red, 3) << points[index].first << "," << points[index].second;
        EXPECT_NEAR(high[index].green, low.green, 3) << points[index].first << "," << points[index].second;
        EXPECT_NEAR(high[index].blue, low.blue, 3) << points[index].first << "," << points[index].second;
    }
}

// A surface turned away from the sun lies in its own shadow whatever the shadow map reads there (here it reads
// lit: no cascade is sampled): its tones are the low-detail program's, which steps the shadow by the sun's
// angle. Where the map reads a grazing face half lit, the face would otherwise show the map's texels.
TEST_F(WorldShadersTest, SurfacesTurnedFromTheSunAreShadowedWhateverTheMapReads)
{
    const VantorraTest::EnvironmentCube environment([](int) { return 102; });
    SphereInputs();
    DrawSphere(Vantorra::theHighDetailShader, SphereMaterial());
    const std::vector<std::uint8_t> high = Context().ReadPixels();
    ClearDrawing();
    DrawSphere(Vantorra::theLowDetailShader, SphereMaterial());
    const std::vector<std::uint8_t> low = Context().ReadPixels();
    ASSERT_EQ(high.size(), low.size());
    int drawn = 0;
    int differing = 0;
    for (size_t at = 0; at < high.size(); at += 4)
    {
        drawn += (high[at] + high[at + 1] + high[at + 2] > 0) ? 1 : 0;
        for (size_t channel = at; channel < at + 3; ++channel)
        {
            if (std::abs(high[channel] - low[channel]) > 3)
            {
                ++differing;
                break;
            }
        }
    }
    EXPECT_GT(drawn, 10000) << "the sphere's lit and unlit sides are drawn";
    EXPECT_EQ(0, differing) << "pixels whose tones depend on the program";
}

TEST_F(WorldShadersTest, TheColourTableGradesSurfaceColours)
{
    const VantorraTest::EnvironmentCube environment([](int) { return 0; });
    SphereInputs();
    // A table that grades every colour to pure green but for its last column, where the programs probe for a
    // bound table: probed, it reads as none; declared bound, it grades without the probe.
    mTextures.push_back(
        VantorraTest::MakeTexture(256, 16, [](int x, int) { return 255 == x ? 0xFF000000u : 0xFF00FF00u; }));
    Moravel::Graphics::theTextureManager.BindTexture(mTextures.back(), 9);
    for (const Galvanor::Graphics::ShaderHandle& shader : {Vantorra::theHighDetailShader, Vantorra::theLowDetailShader})
    {
        const char* name = shader == Vantorra::theHighDetailShader ? "high" : "low";
        // No metal and a black environment: only the graded diffuse colour is left to show.
        Galvanor::Graphics::Material material = SphereMaterial();
        material.SetMetalness(0.0f);
        theShaderManager.SetShaderUniform(shader, "uColorTableBound", 1);
        ClearDrawing();
        DrawSphere(shader, material);
        const VantorraTest::Pixel graded = Context().ReadPixel(96, 84);
        EXPECT_GT(graded.green, 40) << name;
        EXPECT_LT(graded.red, 8) << name;
        EXPECT_LT(graded.blue, 8) << name;
        EXPECT_EQ(-1, glGetUniformLocation(theShaderManager.GetShaderProgram(shader), "uColorTableBound"))
            << name << ": built for the bound table";

        theShaderManager.SetShaderUniform(shader, "uColorTableBound", 0);
        ClearDrawing();
        DrawSphere(shader, material);
        const VantorraTest::Pixel probed = Context().ReadPixel(96, 84);
        EXPECT_GT(probed.red, probed.green + 20) << name << ": the orange is left as it is";
    }
    // A full table graded the same through the probe as declared bound.
    Moravel::Graphics::theTextureManager.BindTexture(Texture(256, 16, 0xFF00FF00u), 9);
    for (const Galvanor::Graphics::ShaderHandle& shader :
         {Vantorra::theHighDetailShader, Vantorra::theLowDetailShader})
    {
        Galvanor::Graphics::Material material = SphereMaterial();
        material.SetMetalness(0.0f);
        std::array<VantorraTest::Pixel, 2> pixels;
        for (const int bound : {0, 1})
        {
            theShaderManager.SetShaderUniform(shader, "uColorTableBound", bound);
            ClearDrawing();
            DrawSphere(shader, material);
            pixels[static_cast<size_t>(bound)] = Context().ReadPixel(96, 84);
        }
        EXPECT_EQ(pixels[0].red, pixels[1].red);
        EXPECT_EQ(pixels[0].green, pixels[1].green);
        EXPECT_EQ(pixels[0].blue, pixels[1].blue);
        EXPECT_GT(pixels[1].green, 40);
        theShaderManager.SetShaderUniform(shader, "uColorTableBound", 0);
    }
    Moravel::Graphics::theTextureManager.BindTexture(Moravel::Graphics::TextureHandle(), 9);
    glActiveTexture(GL_TEXTURE9);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

// The game's table has mipmaps. A blue on the edge between two slices (102, slice 6 of 15, as the car's glass)
// falls to one side or the other from pixel to pixel; the grade must not blur there. Every colour drawn here
// is graded from the first two texels of slices 5 to 7, green on the full-size table, while the rest of each
// slice is red: a smaller level of the table reads red.
TEST_F(WorldShadersTest, BluesOnASliceEdgeAreGradedFromTheFullSizeTable)
{
    const VantorraTest::EnvironmentCube environment([](int) { return 0; });
    SphereInputs();
    std::vector<Moravel::Core::uint32> table(256 * 16);
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 256; ++x)
        {
            table[static_cast<size_t>(y) * 256 + x] = (x % 16 < 2 && y < 2) ? 0xFF00FF00u : 0xFFFF0000u;
        }
    }
    mTextures.push_back(Moravel::Graphics::theTextureManager.CreateTextureFromPixelData(
        256, 16, Moravel::Graphics::ColorARGB8, table.data(), true));
    Moravel::Graphics::theTextureManager.BindTexture(mTextures.back(), 9);
    // Texels alternating between blues 96 and 108 (slices 5.6 and 6.4): the filtered blue crosses slice 6's
    // edge between every two of them.
    mTextures.push_back(VantorraTest::MakeTexture(16, 16, [](int x, int) { return x % 2 ? 0xFF000060u : 0xFF00006Cu; }));
    Galvanor::Graphics::Material material(Moravel::Graphics::Color(0xFFFFFFFFu), mTextures.back());
    material.SetMetalness(0.0f);
    for (const Galvanor::Graphics::ShaderHandle& shader : {Vantorra::theHighDetailShader, Vantorra::theLowDetailShader})
    {
        const char* name = shader == Vantorra::theHighDetailShader ? "high" : "low";
        theShaderManager.SetShaderUniform(shader, "uColorTableBound", 1);
        ClearDrawing();
        DrawSphere(shader, material);
        int green = 0;
        int red = 0;
        const std::vector<std::uint8_t> pixels = Context().ReadPixels();
        for (size_t at = 0; at < pixels.size(); at += 4)
        {
            green += pixels[at + 1] > 40 ? 1 : 0;
            red += pixels[at] > 24 ? 1 : 0;
        }
        EXPECT_GT(green, 1000) << name << ": the sphere is drawn graded";
        EXPECT_EQ(0, red) << name << ": pixels graded from a smaller level";
        theShaderManager.SetShaderUniform(shader, "uColorTableBound", 0);
    }
    Moravel::Graphics::theTextureManager.BindTexture(Moravel::Graphics::TextureHandle(), 9);
    glActiveTexture(GL_TEXTURE9);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

TEST_F(WorldShadersTest, SurfacesBeforeThePlayerFadeInAPatternThatTurnsWithTheBeat)
{
    const VantorraTest::EnvironmentCube environment([](int) { return 102; });
    SphereInputs();
    for (const Galvanor::Graphics::ShaderHandle& shader : {Vantorra::theHighDetailShader, Vantorra::theLowDetailShader})
    {
        // The player behind the sphere, on the camera's line of sight.
        theShaderManager.SetShaderUniformVector3(shader, "uPlayerPositionWS", 0.0f, 0.0f, -5.0f);
        theShaderManager.SetShaderUniform(shader, "uUseOcclusionFade", 0);
        ClearDrawing();
        DrawSphere(shader, SphereMaterial());
        EXPECT_EQ(64, DrawnPixelsAtTheCentre());

        theShaderManager.SetShaderUniform(shader, "uUseOcclusionFade", 1);
        for (int beat = 0; beat < 4; ++beat)
        {
            theShaderManager.SetShaderUniform(shader, "uFrameCounterBeat", beat);
            ClearDrawing();
            DrawSphere(shader, SphereMaterial());
            EXPECT_EQ(32, DrawnPixelsAtTheCentre()) << beat;
            const bool evenColumnDrawn = Context().ReadPixel(128, 128).green > 0;
            EXPECT_EQ(1 == beat || 3 == beat, evenColumnDrawn) << beat;
        }
        // Away from the line of sight nothing fades.
        const VantorraTest::Pixel edge = Context().ReadPixel(60, 140);
        EXPECT_GT(edge.red + edge.green + edge.blue, 0);
        theShaderManager.SetShaderUniform(shader, "uUseOcclusionFade", 0);
    }
}

TEST_F(WorldShadersTest, TheSkyIsPaleAtTheHorizonAndDeepBlueAbove)
{
    const VantorraTest::EnvironmentCube environment([](int) { return 0; });
    SphereInputs();
    theShaderManager.PushShader(Vantorra::theSkyShader);
    Galvanor::Graphics::SetViewToProjection(Matrix4::Identity());
    Galvanor::Graphics::SetWorldToView(Matrix4::Identity());
    Galvanor::Graphics::ApplyTransformUniforms(Matrix4::Identity());
    // The sun low behind the camera, away from both pixels read.
    theShaderManager.SetShaderUniform("uSunLightDirection", std::array<float, 4>{0.0f, 0.1f, -1.0f, 0.0f}.data(), 4);
    Galvanor::Graphics::RenderMesh(Galvanor::Graphics::GetUnitQuadMesh());
    theShaderManager.PopShader();

    const VantorraTest::Pixel top = Context().ReadPixel(128, 2);
    const VantorraTest::Pixel horizon = Context().ReadPixel(128, 128);
    EXPECT_GT(top.blue, top.red + 40);
    EXPECT_GT(horizon.red + horizon.green + horizon.blue, top.red + top.green + top.blue);
    EXPECT_GT(horizon.blue, horizon.red);
}

TEST_F(WorldShadersTest, WaterShowsItsBlueBodyFromAboveAndTheSkyAtGrazingAngles)
{
    const VantorraTest::EnvironmentCube environment([](int) { return 230; });
    SphereInputs();
    const Galvanor::Graphics::ShaderHandle water = Vantorra::theWaterEffectShader;
    const float noise[16] = {0.491f, 0.049f, 0.0f, 0.0f, 0.041f, 0.011f, 0.008f, 0.0f,
                             1.0f,   0.799f, 0.45f, 0.0f, 0.0f,  0.741f, 0.926f, 0.0f};
    SetWaterUniforms(noise);

    // The sphere stands in for the water mesh: the water's own waves give its normals.
    Matrix4 fromAbove = Matrix4::Identity();
    fromAbove.m[5] = 0.0f;
    fromAbove.m[6] = 1.0f;
    fromAbove.m[9] = -1.0f;
    fromAbove.m[10] = 0.0f;
    fromAbove.m[14] = -10.0f;
    Matrix4 fromTheSide = Matrix4::Identity();
    fromTheSide.m[14] = -10.0f;
    Matrix4 projection = Matrix4::Identity();
    projection.m[0] = 0.5f;
    projection.m[5] = 0.5f;
    projection.m[10] = -0.05f;

    VantorraTest::Pixel seen[2];
    int index = 0;
    for (const Matrix4& view : {fromAbove, fromTheSide})
    {
        ClearDrawing();
        glEnable(GL_DEPTH_TEST);
        theShaderManager.PushShader(water);
        Galvanor::Graphics::SetViewToProjection(projection);
        Galvanor::Graphics::SetWorldToView(view);
        Galvanor::Graphics::ApplyTransformUniforms(Matrix4::Identity());
        Galvanor::Graphics::ApplyMaterial(SphereMaterial(), 0);
        Galvanor::Graphics::RenderMesh(mSphere);
        theShaderManager.PopShader();
        glDisable(GL_DEPTH_TEST);
        seen[index++] = Context().ReadPixel(128, 128);
    }
    EXPECT_GT(seen[0].blue, seen[0].red);
    EXPECT_GT(seen[0].red + seen[0].green + seen[0].blue, 0);
    EXPECT_GT(seen[1].red + seen[1].green + seen[1].blue, seen[0].red + seen[0].green + seen[0].blue + 60)
        << "a grazing view reflects the bright environment";
}

// The sea's program runs through the waves up to the last with a height: with the first two of these four
// waves high it draws the same sea built for two waves as for four, and a sea built for one differs.
TEST_F(WorldShadersTest, TheSeaLeavesOutOnlyTheWavesAfterTheLastWithAHeight)
{
    const VantorraTest::EnvironmentCube environment([](int) { return 230; });
    SphereInputs();
    const Galvanor::Graphics::ShaderHandle water = Vantorra::theWaterEffectShader;
    // The third wave has no height.
    const float noise[16] = {0.4f, 0.3f, 0.0f, 0.0f, 0.2f, 0.12f, 0.3f, 0.0f,
                             1.0f, 0.8f, 0.45f, 0.0f, 0.0f, 0.3f, 0.9f, 0.0f};
    SetWaterUniforms(noise);
    std::vector<std::uint8_t> seas[3];
    const int counts[3] = {4, 2, 1};
    for (int index = 0; index < 3; ++index)
    {
        theShaderManager.SetShaderUniform(water, "uWaveCount", counts[index]);
        seas[index] = DrawSeaFromAbove();
    }
    EXPECT_TRUE(seas[0] == seas[1]) << "two waves of four";
    EXPECT_TRUE(seas[0] != seas[2]) << "the second wave shows";
}

} // namespace
