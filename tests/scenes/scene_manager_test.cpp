/*
 * Exercises the scene manager's static interface: building scenes on first request, the
 * preparation hook that runs ahead of a build, typed lookups, the reports for misuse, and scene
 * changes that wait for the next frame. The fixture creates a new manager with nothing built
 * before a test and afterwards destroys whichever manager is left, so a test may destroy and
 * create managers itself. A global environment switches the working folder around the whole run.
 * The preparation callbacks hand their results back through file-level variables, which a test has
 * to reset before relying on them.
 */
#include "game/user_settings.h"
#include "moravel/game/diagnostics/mv_diagnostic_tool.h"
#include "scenes/credits_scene.h"
#include "scenes/game_victory_scene.h"
#include "scenes/gameplay_scene.h"
#include "scenes/level_information_scene.h"
#include "scenes/level_select_scene.h"
#include "scenes/player_name_scene.h"
#include "scenes/scene_fixture.h"
#include "scenes/settings_scene.h"
#include "scenes/splash_scene.h"
#include "scenes/title_scene.h"
#include "scenes/world_island_scene.h"
#include "support/report_recorder.h"
#include "support/test_paths.h"

#include <filesystem>
#include <set>

using Vantorra::SceneManager;
using VantorraTest::FirstReportOf;

namespace
{

// Every test of this binary runs in the source folder: the scenes and shaders load their files from "data/",
// and the texture cache keeps file textures for the whole process, loading them again from their relative
// paths with every new graphics context.
class SourceFolderEnvironment : public ::testing::Environment
{
public:
    // GoogleTest calls this once, before the first fixture is set up, so relative "data/" paths
    // already resolve when the shared content is loaded.
    void SetUp() override
    {
        // The old folder has to be read before the switch; read afterwards it would be the source
        // folder, and TearDown would have nothing to go back to.
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(VantorraTest::SourceDirectory());
    }
    void TearDown() override { std::filesystem::current_path(mPrevious); }

private:
    std::filesystem::path mPrevious;
};

// The registration runs during static initialisation, ahead of the tests. GoogleTest takes
// ownership of the environment and deletes it, so it must not be freed here. The pointer is only
// there to make the call happen and is not read again, hence the attribute.
[[maybe_unused]] ::testing::Environment* const kSourceFolder = ::testing::AddGlobalTestEnvironment(new SourceFolderEnvironment);

class SceneManagerTest : public VantorraTest::GameScenesTest
{
};

TEST_F(SceneManagerTest, EveryIdentifierHoldsItsOwnSceneOfItsClass)
{
    // A set drops duplicates, so a size of ten at the end proves ten different objects. Two
    // identifiers sharing one scene would leave nine.
    std::set<Moravel::Game::GameScene*> scenes;
    for (int identifier = 0; identifier < Vantorra::kNumberOfScenes; ++identifier)
    {
        Moravel::Game::GameScene* scene = SceneManager::GetScene(static_cast<Vantorra::SceneIdentifier>(identifier));
        ASSERT_NE(nullptr, scene) << identifier;
        scenes.insert(scene);
    }
    EXPECT_EQ(10u, scenes.size());

    // A typed lookup of the wrong class raises a report, and reports throw under this fixture, so
    // a mismatch fails through the report and not just through the null check.
    EXPECT_NE(nullptr, SceneManager::GetScene<Vantorra::SplashScene>(Vantorra::kSplashScene));
    EXPECT_NE(nullptr, SceneManager::GetScene<Vantorra::TitleScene>(Vantorra::kTitleScene));
    EXPECT_NE(nullptr, SceneManager::GetScene<Vantorra::PlayerNameScene>(Vantorra::kPlayerNameScene));
    EXPECT_NE(nullptr, SceneManager::GetScene<Vantorra::SettingsScene>(Vantorra::kSettingsScene));
    EXPECT_NE(nullptr, SceneManager::GetScene<Vantorra::LevelSelectScene>(Vantorra::kLevelSelectScene));
    EXPECT_NE(nullptr, SceneManager::GetScene<Vantorra::LevelInformationScene>(Vantorra::kLevelInformationScene));
    EXPECT_NE(nullptr, SceneManager::GetScene<Vantorra::GameplayScene>(Vantorra::kGameplayScene));
    EXPECT_NE(nullptr, SceneManager::GetScene<Vantorra::GameVictoryScene>(Vantorra::kGameVictoryScene));
    EXPECT_NE(nullptr, SceneManager::GetScene<Vantorra::WorldIslandScene>(Vantorra::kWorldIslandScene));
    EXPECT_NE(nullptr, SceneManager::GetScene<Vantorra::CreditsScene>(Vantorra::kCreditsScene));

    // Both level menus are the island's children; the interface scenes share the interface base.
    EXPECT_NE(nullptr, SceneManager::GetScene<Vantorra::WorldIslandChildScene>(Vantorra::kLevelInformationScene));
    EXPECT_NE(nullptr, SceneManager::GetScene<Vantorra::BaseInterfaceScene>(Vantorra::kTitleScene));
}

// SetPreparation is given plain functions, which cannot capture anything, so these variables carry
// what the callbacks saw. They keep their values from one test to the next.
int sPreparations = 0;
Vantorra::SceneIdentifier sPreparedFor = Vantorra::kSplashScene;
Vantorra::SceneIdentifier sAskedDuringPreparation = Vantorra::kSplashScene;

void CountPreparation(Vantorra::SceneIdentifier identifier)
{
    ++sPreparations;
    sPreparedFor = identifier;
}

// The count goes up before the nested request, so this call is counted even when the request ends
// in a report.
void AskDuringPreparation(Vantorra::SceneIdentifier)
{
    ++sPreparations;
    SceneManager::GetScene(sAskedDuringPreparation);
}

// Scenes come into being when first asked for; the preparation runs before every scene but the splash, and a
// lookup that only tells a built scene something builds nothing.
TEST_F(SceneManagerTest, AScenesIsBuiltWhenFirstAskedForAfterThePreparation)
{
    // Holds only while nothing has asked for a scene: creating the manager and installing the
    // scene links in SetUp must not build one.
    for (int identifier = 0; identifier < Vantorra::kNumberOfScenes; ++identifier)
    {
        EXPECT_EQ(nullptr, SceneManager::FindBuiltScene(static_cast<Vantorra::SceneIdentifier>(identifier)))
            << identifier;
    }
    sPreparations = 0;
    SceneManager::SetPreparation(&CountPreparation);
    Moravel::Game::GameScene* splash = SceneManager::GetScene(Vantorra::kSplashScene);
    ASSERT_NE(nullptr, splash);
    EXPECT_EQ(0, sPreparations) << "the splash needs nothing shared";
    EXPECT_EQ(splash, SceneManager::FindBuiltScene(Vantorra::kSplashScene));

    // An unbuilt scene gives null with no type report, because there is no object yet whose class
    // could be wrong. The same call returns the scene once GetScene has built it.
    EXPECT_EQ(nullptr, SceneManager::FindBuiltScene<Vantorra::CreditsScene>(Vantorra::kCreditsScene));
    Moravel::Game::GameScene* credits = SceneManager::GetScene(Vantorra::kCreditsScene);
    ASSERT_NE(nullptr, credits);
    EXPECT_EQ(1, sPreparations);
    EXPECT_EQ(Vantorra::kCreditsScene, sPreparedFor) << "the preparation is told which scene it is for";
    EXPECT_EQ(credits, SceneManager::GetScene(Vantorra::kCreditsScene)) << "built once";
    EXPECT_EQ(1, sPreparations);
    EXPECT_EQ(credits, SceneManager::FindBuiltScene<Vantorra::CreditsScene>(Vantorra::kCreditsScene));
    // The credits are built by now, so asking for them as a title scene does reach the type check.
    EXPECT_EQ(
        "Expected the scene from identifier to match Type.",
        FirstReportOf([] { SceneManager::FindBuiltScene<Vantorra::TitleScene>(Vantorra::kCreditsScene); }));

    for (const Vantorra::SceneIdentifier unbuilt : {Vantorra::kTitleScene, Vantorra::kGameplayScene,
                                                    Vantorra::kWorldIslandScene, Vantorra::kGameVictoryScene})
    {
        EXPECT_EQ(nullptr, SceneManager::FindBuiltScene(unbuilt)) << unbuilt;
    }
    // With ten scenes the valid identifiers are 0 to 9. FindBuiltScene answers null for 10 and -1,
    // whereas GetScene reports both.
    EXPECT_EQ(nullptr, SceneManager::FindBuiltScene(static_cast<Vantorra::SceneIdentifier>(10)));
    EXPECT_EQ(nullptr, SceneManager::FindBuiltScene(static_cast<Vantorra::SceneIdentifier>(-1)));
    SceneManager::SetPreparation(nullptr);
}

// A preparation (or a constructor) that asks for the scene being built would build it again and again.
TEST_F(SceneManagerTest, ASceneAskedForWhileItIsBeingBuiltIsReported)
{
    // The victory scene's preparation asks for the victory scene itself. The nested request has to
    // be reported before it runs the preparation again, which is why the count stays at 1.
    sPreparations = 0;
    sAskedDuringPreparation = Vantorra::kGameVictoryScene;
    SceneManager::SetPreparation(&AskDuringPreparation);
    EXPECT_EQ("Expected a scene not to ask for itself while it is being built.",
              FirstReportOf([] { SceneManager::GetScene(Vantorra::kGameVictoryScene); }));
    // The hook must go before the scene is requested again, or the second build would ask for
    // itself just like the first. The last check then shows that the interrupted build left the
    // manager able to start over.
    SceneManager::SetPreparation(nullptr);
    EXPECT_EQ(1, sPreparations);
    EXPECT_NE(nullptr, SceneManager::GetScene(Vantorra::kGameVictoryScene)) << "asked for again, it is built";
}

TEST_F(SceneManagerTest, InterfaceScenesUseTheirAlignments)
{
    const std::pair<Vantorra::SceneIdentifier, Vantorra::InterfaceAlignment> alignments[] = {
        {Vantorra::kTitleScene, Vantorra::kAlignRight},         {Vantorra::kPlayerNameScene, Vantorra::kAlignRight},
        {Vantorra::kSettingsScene, Vantorra::kAlignCenter},     {Vantorra::kLevelSelectScene, Vantorra::kAlignCenter},
        {Vantorra::kLevelInformationScene, Vantorra::kAlignCenter},
    };
    for (const auto& entry : alignments)
    {
        // The lookup names the shared base class, so the type check has to accept derived scenes
        // as well as exact matches.
        const Vantorra::BaseInterfaceScene* scene = SceneManager::GetScene<Vantorra::BaseInterfaceScene>(entry.first);
        ASSERT_NE(nullptr, scene);
        EXPECT_EQ(entry.second, scene->GetAlignment()) << entry.first;
        // The interface keeps its 1920 x 1080 design size although the fixture's window is 1280 x
        // 720.
        EXPECT_FLOAT_EQ(1920.0f, scene->GetInterfaceSize().x);
        EXPECT_FLOAT_EQ(1080.0f, scene->GetInterfaceSize().y);
    }
}

TEST_F(SceneManagerTest, TheDeveloperSwitchAsLoadedNamesTheToolsKeyForEveryScene)
{
    // This is a copy, while GetUserSettings hands out the live settings that the loop changes.
    // They are put back at the end so that later tests do not inherit the switch.
    const Vantorra::UserSettings loaded = Vantorra::GetUserSettings();
    // True comes first on purpose: the second round then also shows that creating a manager for a
    // player clears the F1 key left by the developer round.
    for (const bool developer : {true, false})
    {
        SCOPED_TRACE(developer ? "developer" : "player");
        // The switch is changed while no manager exists, so the new manager meets the new value
        // when it is created. The manager of the last round is left for TearDown.
        SceneManager::Destroy();
        Vantorra::GetUserSettings().developer = developer;
        SceneManager::Create();
        EXPECT_EQ(developer ? Moravel::Application::F1 : Moravel::Application::InvalidKey,
                  Moravel::Game::Diagnostics::GetToolsKey());
    }
    Vantorra::GetUserSettings() = loaded;
}

TEST_F(SceneManagerTest, MisuseIsReportedWithItsOwnMessage)
{
    EXPECT_EQ("Expected a valid sceneIdentifier, out of range.  Was the scene added to manager?",
              FirstReportOf([] { SceneManager::GetScene(static_cast<Vantorra::SceneIdentifier>(10)); }));
    EXPECT_EQ("Expected a valid sceneIdentifier, below zero is out of range.",
              FirstReportOf([] { SceneManager::GetScene(static_cast<Vantorra::SceneIdentifier>(-1)); }));
    EXPECT_EQ("Expected the scene from identifier to match Type.",
              FirstReportOf([] { SceneManager::GetScene<Vantorra::LevelSelectScene>(Vantorra::kGameplayScene); }));
    // SetUp has already created a manager, so a single further call is enough to be the second
    // one.
    EXPECT_EQ("Expected theSceneManager to be null when calling create, seems create has been called twice.",
              FirstReportOf([] { SceneManager::Create(); }));

    // From here on there is no manager. TearDown asks IsCreated first and therefore does not
    // destroy a second time.
    SceneManager::Destroy();
    EXPECT_FALSE(SceneManager::IsCreated());
    EXPECT_EQ("Expected theSceneManager to be a valid pointer when calling destroy, seems destroy has been called "
              "twice, or without create.",
              FirstReportOf([] { SceneManager::Destroy(); }));
    EXPECT_EQ("Expected theSceneManager to be created and valid before GetScene() is called.",
              FirstReportOf([] { SceneManager::GetScene(Vantorra::kTitleScene); }));
    // QuitGame is reported under the name of ChangeToScene, so the expected text differs from the
    // function called.
    EXPECT_EQ("Expected theSceneManager to be created and valid before ChangeToScene is called.",
              FirstReportOf([] { SceneManager::QuitGame(); }));
}

TEST_F(SceneManagerTest, AChangeTakesEffectAtTheNextFrameAndReopensTheCurrentScene)
{
    Open(Vantorra::kCreditsScene);

    // The request is only noted. The current scene stays the credits until PerformSceneChange runs
    // a frame of zero seconds, which carries out the change without simulating a step.
    SceneManager::ChangeToScene(Vantorra::kGameVictoryScene);
    EXPECT_EQ(Scene(Vantorra::kCreditsScene), Moravel::Game::GameScene::GetCurrentScene());
    EXPECT_EQ(Scene(Vantorra::kGameVictoryScene), PerformSceneChange());

    // The victory scene restarts its fade when it is opened again.
    Vantorra::GameVictoryScene* victory = SceneManager::GetScene<Vantorra::GameVictoryScene>(Vantorra::kGameVictoryScene);
    // Ten steps of 10 ms take the 500 ms fade-in down to 400.
    Steps(*victory, 10);
    EXPECT_EQ(400u, victory->GetFadeInTimer().GetMilliseconds());
    // Asking for the scene that is already current must not be ignored: it is opened again, which
    // puts the timer back from 400 to 500.
    SceneManager::ChangeToScene(Vantorra::kGameVictoryScene);
    EXPECT_EQ(Scene(Vantorra::kGameVictoryScene), PerformSceneChange());
    EXPECT_EQ(500u, victory->GetFadeInTimer().GetMilliseconds());
}

} // namespace
