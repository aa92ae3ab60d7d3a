#include "entities/water_entity.h"
#include "entities_2d/level_select_entity.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "scenes/level_menus_fixture.h"
#include "support/report_recorder.h"
#include "support/vector_checks.h"

#include <GL/glew.h>
#include <cmath>
#include <set>

using Vantorra::WorldIslandScene;
using VantorraTest::ExpectVector;
using VantorraTest::FirstReportOf;

namespace
{

class WorldIslandTest : public VantorraTest::LevelMenusTest
{
};

size_t CountEntities(Moravel::Game::GameScene& scene, const char* type)
{
    return scene.GetEntitiesByType(type).size();
}

TEST_F(WorldIslandTest, OpensWithTheLevelSelectOverTheIslandTrackAndTearsItDownOnClose)
{
    EXPECT_FALSE(WorldIslandScene::IsOpen());
    Open(Vantorra::kWorldIslandScene);
    EXPECT_TRUE(WorldIslandScene::IsOpen());
    // The island track, loaded into a physics world of the island's own.
    EXPECT_FALSE(Island().GetRacetrack().GetTiles().empty());
    EXPECT_TRUE(Island().GetPhysicalWorld().IsWorldCreated());
    EXPECT_NE(nullptr, Island().GetRacetrack().GetTrackBody());
    EXPECT_FALSE(Island().IsAmbientOcclusionEnabled());
    // Without a chosen child the level select opens, its page built.
    EXPECT_EQ(10u, CountEntities(LevelSelect(), "LevelSelectEntity"));

    // A choice while open waits for the next opening.
    WorldIslandScene::SetChildScene(Vantorra::kLevelInformationScene);
    Frame();
    EXPECT_EQ(10u, CountEntities(LevelSelect(), "LevelSelectEntity"));
    EXPECT_FLOAT_EQ(0.0f, LevelInformation().GetInterfaceColor().GetAlpha()) << "not opened";

    Open(Vantorra::kTitleScene);
    EXPECT_FALSE(WorldIslandScene::IsOpen());
    EXPECT_TRUE(Island().GetRacetrack().GetTiles().empty());
    EXPECT_FALSE(Island().GetPhysicalWorld().IsWorldCreated());

    Open(Vantorra::kWorldIslandScene);
    Frame();
    EXPECT_FLOAT_EQ(1.0f, LevelInformation().GetInterfaceColor().GetAlpha()) << "the child chosen before";
    EXPECT_FALSE(Island().GetRacetrack().GetTiles().empty()) << "the track is loaded on every opening";
}

TEST_F(WorldIslandTest, TheWaterIsShownUnderTheOrbitingCameraWhileOpen)
{
    const Vantorra::WaterEntity& water = Island().GetWater();
    Open(Vantorra::kWorldIslandScene);
    Frame();
    EXPECT_TRUE(water.IsVisible());
    EXPECT_TRUE(water.GetGraphic().IsVisible());
    Vantorra::WaterEntity expected(Vantorra::theWaterEffectShader);
    // The first call brings the new plane down to the water height, the second meets the view there.
    expected.FollowCamera(Island().GetCamera());
    expected.FollowCamera(Island().GetCamera());
    for (int i = 12; i < 15; ++i)
    {
        EXPECT_FLOAT_EQ(expected.GetTransform().m[i], water.GetTransform().m[i]) << "translation " << i;
    }
    Open(Vantorra::kTitleScene);
    EXPECT_FALSE(water.IsVisible());
}

TEST_F(WorldIslandTest, ChildrenOpenedWithoutTheIslandReportAndGoThroughIt)
{
    const std::pair<Vantorra::SceneIdentifier, Moravel::Game::GameScene*> children[] = {
        {Vantorra::kLevelSelectScene, &LevelSelect()}, {Vantorra::kLevelInformationScene, &LevelInformation()}};
    for (const auto& child : children)
    {
        EXPECT_EQ("You must choose kWorldIslandScene with ChildScene set.",
                  FirstReportOf([&] { child.second->OnOpen(); }));
        // Should the report return, the child reopens itself over the island.
        VantorraTest::ReportRecorder reports;
        child.second->OnOpen();
        EXPECT_EQ(1u, reports.Messages().size());
        EXPECT_EQ(Scene(Vantorra::kWorldIslandScene), PerformSceneChange());
        EXPECT_TRUE(WorldIslandScene::IsOpen());
        Open(Vantorra::kTitleScene);
    }
    // The second redirect asked for the level information scene.
    Open(Vantorra::kWorldIslandScene);
    Frame();
    EXPECT_FLOAT_EQ(1.0f, LevelInformation().GetInterfaceColor().GetAlpha());
}

TEST_F(WorldIslandTest, TheCameraCirclesTheIslandOnceEvery100PiSeconds)
{
    // At angle 0 the camera stands 19 units south of the island's centre, looking down at it.
    ExpectVector({0.0f, 12.0f, 1019.0f}, WorldIslandScene::GetOrbitPosition(0.0f), 1e-4f);
    ExpectVector({0.0f, 3.0f, 1005.0f}, WorldIslandScene::GetOrbitTarget(0.0f), 1e-4f);
    // A quarter turn later it stands east.
    const float quarter = 25.0f * static_cast<float>(M_PI);
    ExpectVector({19.0f, 12.0f, 1000.0f}, WorldIslandScene::GetOrbitPosition(quarter), 1e-3f);
    ExpectVector({5.0f, 3.0f, 1000.0f}, WorldIslandScene::GetOrbitTarget(quarter), 1e-3f);
    ExpectVector(WorldIslandScene::GetOrbitPosition(0.0f),
                 WorldIslandScene::GetOrbitPosition(100.0f * static_cast<float>(M_PI)), 1e-3f);

    Open(Vantorra::kWorldIslandScene);
    const float before = Island().GetOrbitTime();
    // 0.05 s of frames: five 10 ms steps.
    for (int i = 0; i < 5; ++i)
    {
        Frame(0.0101f);
    }
    EXPECT_NEAR(before + 0.05f, Island().GetOrbitTime(), 1e-5f);
    const Galvanor::Graphics::Camera& camera = Island().GetCamera();
    ExpectVector(WorldIslandScene::GetOrbitPosition(Island().GetOrbitTime()), camera.GetPosition(), 1e-4f);

    // The orbit goes on across openings.
    Open(Vantorra::kTitleScene);
    Open(Vantorra::kWorldIslandScene);
    Frame(0.0101f);
    EXPECT_NEAR(before + 0.06f, Island().GetOrbitTime(), 1e-5f);
}

// A window resized after the island was built (a window manager's or the player's resize, a new resolution)
// is drawn with the view of an island built at the new size: the same angle up and down, the width following
// the window's shape.
TEST_F(WorldIslandTest, TheViewFollowsTheWindowsShapeAsIfTheIslandWereBuiltAtIt)
{
    Open(Vantorra::kWorldIslandScene);
    const struct
    {
        int width;
        int height;
    } windows[] = {{1024, 768}, {2560, 1080}, {638, 335}, {256, 144}};
    for (const auto& window : windows)
    {
        mvImplementation::SetScreenSize(static_cast<Moravel::Graphics::PixelSpace>(window.width),
                                        static_cast<Moravel::Graphics::PixelSpace>(window.height));
        Frame();
        const Galvanor::Graphics::Camera built(Moravel::Graphics::ScreenAspectRatio() * Vantorra::kWorldVerticalFieldOfView,
                                               0.5f, 500.0f);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_NEAR(built.GetViewToProjection().m[i], Island().GetCamera().GetViewToProjection().m[i], 1e-5f)
                << window.width << " x " << window.height << ", element " << i;
        }
    }
}

TEST_F(WorldIslandTest, TheWorldProgramsReadTheColourTableOnUnitNineBesideTheEnvironmentCube)
{
    Open(Vantorra::kWorldIslandScene);
    Frame();
    ASSERT_TRUE(WorldIslandScene::GetColorTable().IsValid());
    glActiveTexture(GL_TEXTURE0 + WorldIslandScene::kColorTableUnit);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(static_cast<GLint>(Moravel::Graphics::theTextureManager.GetOpenGLTexture(
                  WorldIslandScene::GetColorTable())),
              bound);
    for (const Galvanor::Graphics::ShaderHandle* shader :
         {&Vantorra::theHighDetailShader, &Vantorra::theLowDetailShader})
    {
        ASSERT_TRUE(shader->IsValid());
        // Uniform values reach GL when the program is next used.
        Galvanor::Graphics::theShaderManager.BindShader(*shader);
        Galvanor::Graphics::theShaderManager.CommitUniforms();
        const GLuint program = Galvanor::Graphics::theShaderManager.GetShaderProgram(*shader);
        GLint unit = -1;
        glGetUniformiv(program, glGetUniformLocation(program, "sColorTableTexture"), &unit);
        EXPECT_EQ(9, unit);
        GLfloat farPlane = 0.0f;
        glGetUniformfv(program, glGetUniformLocation(program, "uFarPlane"), &farPlane);
        EXPECT_FLOAT_EQ(500.0f, farPlane);
    }
    Galvanor::Graphics::theShaderManager.BindShader(Galvanor::Graphics::InvalidShaderHandle());
}

// The island is drawn under the menu: the window shows more than the menu's faint backdrop over black, and
// the picture moves as the camera circles.
TEST_F(WorldIslandTest, TheIslandIsDrawnUnderTheMenu)
{
    Open(Vantorra::kWorldIslandScene);
    Frame();
    Frame();
    const std::vector<std::uint8_t> first = mGraphics.Context().ReadPixels();
    std::set<unsigned> colours;
    for (size_t i = 0; i < first.size(); i += 4 * 7)
    {
        colours.insert(first[i] << 16 | first[i + 1] << 8 | first[i + 2]);
    }
    EXPECT_GT(colours.size(), 50u) << "a lit island under the menu, not a flat clear colour";

    for (int i = 0; i < 300; ++i)
    {
        Island().OnSimulate();
    }
    Frame();
    EXPECT_NE(first, mGraphics.Context().ReadPixels()) << "the camera has moved on";
}

TEST(WorldIslandDebugGrid, SpansTheGroundWithColouredAxes)
{
    Galvanor::Graphics::Visualization lines;
    Vantorra::DrawDebugGrid(lines, 10.0f, 2.0f);
    // Two lines each way at +-2 and +-4 (size / spacing / 2 = 2.5, truncated), then six axes.
    EXPECT_EQ((4u * 2u + 6u) * 2u, lines.GetLines().size()) << "two vertices a line";
    EXPECT_FLOAT_EQ(Moravel::Graphics::ScreenAspectRatio() * 2.0f, Vantorra::GetIslandFieldOfView(2.0f));
}

} // namespace
