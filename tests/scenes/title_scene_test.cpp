#include "game/menu_navigation.h"
#include "game/track_manager.h"
#include "moravel/game/implementation/mvi_game_application_handler.h"
#include "scenes/scene_fixture.h"
#include "scenes/title_scene.h"
#include "scenes/world_island_scene.h"

#include <cmath>

using Moravel::Application::Key;
using Vantorra::SceneManager;
namespace Input = Moravel::Application::Input;
namespace Ui = MoravelExpress::Interface::Unstable;

namespace
{

// The title driven frame by frame with real keys through the game's interface input.
class TitleSceneTest : public VantorraTest::GameScenesTest
{
protected:
    void SetUp() override
    {
        GameScenesTest::SetUp();
        Vantorra::SetupMenuNavigationActions(Vantorra::GetInterfaceInput());
        Open(Vantorra::kTitleScene);
    }

    void TearDown() override
    {
        mvImplementation::GetGameApplicationHandler().mMarkedForClose = false;
        GameScenesTest::TearDown();
    }

    Vantorra::TitleScene& Title() { return *SceneManager::GetScene<Vantorra::TitleScene>(Vantorra::kTitleScene); }

    // One frame as the loop runs it: the frame's update, then one fixed step.
    void Frame()
    {
        mvImplementation::UpdateInputActions(0.01f);
        Title().OnUpdate(0.01f);
        Step(Title());
    }

    void Tap(Key key)
    {
        Input::SetKeyDown(key);
        Frame();
        Input::SetKeyUp(key);
        Frame();
    }

    static bool IsQuitting() { return mvImplementation::IsGameApplicationMarkedForClose(); }

};

TEST_F(TitleSceneTest, TheColumnStandsUnderTheLogoAndWrapsAround)
{
    Vantorra::TitleScene& title = Title();
    EXPECT_EQ("Vantorra v0.4.8-internal2", title.GetVersionLabel().GetText());
    // Centred under the 800 pixel logo whose right edge is at 1840.
    const Ui::PixelSpace x = static_cast<Ui::PixelSpace>(1440 - title.GetRaceButton().GetWidth() / 2);
    EXPECT_EQ(Ui::PixelPoint(x, 642), title.GetRaceButton().GetPixelPosition());
    EXPECT_EQ(Ui::PixelPoint(x, 742), title.GetSetupButton().GetPixelPosition());
    EXPECT_EQ(Ui::PixelPoint(x, 842), title.GetExitButton().GetPixelPosition());

    EXPECT_EQ(Ui::Focused, title.GetRaceButton().GetState());
    Tap(Key::UpArrow);
    EXPECT_EQ(Ui::Focused, title.GetExitButton().GetState()) << "up on Race wraps to Exit";
    EXPECT_EQ(Ui::Normal, title.GetRaceButton().GetState());
    Tap(Key::DownArrow);
    EXPECT_EQ(Ui::Focused, title.GetRaceButton().GetState()) << "down on Exit wraps to Race";
    Tap(Key::DownArrow);
    EXPECT_EQ(Ui::Focused, title.GetSetupButton().GetState());
}

// Frames slower than the press: Down goes down and up between two frames (0.3 s on a machine that draws a
// few frames a second) and moves the focus once, and the frames after it move nothing more.
TEST_F(TitleSceneTest, ADownPressedAndLetGoBetweenTwoSlowFramesMovesTheFocusOnce)
{
    Vantorra::TitleScene& title = Title();
    Input::UpdateInputState();
    Input::SetKeyDown(Key::DownArrow);
    Input::SetKeyUp(Key::DownArrow);
    Frame();
    EXPECT_EQ(Ui::Focused, title.GetSetupButton().GetState());
    for (int frame = 0; frame < 10; ++frame)
    {
        Input::UpdateInputState();
        Frame();
    }
    EXPECT_EQ(Ui::Focused, title.GetSetupButton().GetState());
    EXPECT_EQ(Ui::Normal, title.GetExitButton().GetState());
}

TEST_F(TitleSceneTest, FadesInAndBobsTheLogo)
{
    Vantorra::TitleScene& title = Title();
    EXPECT_FLOAT_EQ(0.0f, title.GetColor().GetAlpha());
    Steps(title, 25);
    EXPECT_NEAR(0.48f, title.GetColor().GetAlpha(), 1e-5f) << "the 25th step shows 240 of 500 ms";
    Steps(title, 25);
    EXPECT_FLOAT_EQ(1.0f, title.GetColor().GetAlpha());

    // The phase goes on from wherever earlier frames left it, so the motion is checked from step to step. Each
    // update draws the interface, so the steps are long ones: 0.03 radians apart, they come within 0.002 of
    // either extreme.
    float lowest = 1000.0f;
    float highest = -1000.0f;
    for (int frame = 0; frame < 250; ++frame)
    {
        title.OnUpdate(0.04f);
        lowest = std::min(lowest, title.GetLogo().GetPosition().y);
        highest = std::max(highest, title.GetLogo().GetPosition().y);
        ASSERT_FLOAT_EQ(1840.0f, title.GetLogo().GetPosition().x);
    }
    // 10 s at 0.75 radians a second (7.5 radians) covers more than a whole turn.
    EXPECT_NEAR(72.5f, lowest, 0.01f);
    EXPECT_NEAR(102.5f, highest, 0.01f);
}

TEST_F(TitleSceneTest, RaceLeadsByNameAndProgress)
{
    struct Case
    {
        const char* name;
        bool trackOneFinished;
        Vantorra::SceneIdentifier expected;
    };
    const Case cases[] = {
        {"", false, Vantorra::kPlayerNameScene},          {"Marrowfin", true, Vantorra::kPlayerNameScene},
        {"marrowfin", false, Vantorra::kGameplayScene},   {"Marrowfin2", false, Vantorra::kGameplayScene},
        {"Tessaly", true, Vantorra::kWorldIslandScene},
    };
    for (const Case& entry : cases)
    {
        Vantorra::TrackManager::GetPlayerNameField().fill('\0');
        if (entry.name[0] != '\0')
        {
            Vantorra::TrackManager::SetPlayerName(entry.name);
        }
        Vantorra::TrackManager::GetTrackRecords()[0].state =
            entry.trackOneFinished ? Vantorra::TrackState::Finished : Vantorra::TrackState::Unlocked;
        Open(Vantorra::kTitleScene);
        Steps(Title(), 50);
        Tap(Key::Enter);
        EXPECT_TRUE(Title().IsLeaving()) << entry.name;
        EXPECT_EQ(entry.expected, Title().GetNextScene()) << entry.name;
        // Into a race or the island the screen says at once that it is loading, instead of fading to black.
        const bool loads = Vantorra::kPlayerNameScene != entry.expected;
        EXPECT_EQ(loads, Title().GetLoadingNotice().IsVisible()) << entry.name;
        EXPECT_EQ(loads ? 0u : 480u, Title().GetFadeOutTimer().GetMilliseconds()) << entry.name;

    }
}

TEST_F(TitleSceneTest, SetupWithinTheFadeChangesWhereItLeadsWithoutRestartingIt)
{
    Steps(Title(), 50);
    Tap(Key::Enter);
    EXPECT_EQ(Vantorra::kPlayerNameScene, Title().GetNextScene());
    EXPECT_EQ(480u, Title().GetFadeOutTimer().GetMilliseconds()) << "a tap takes two steps";
    Steps(Title(), 10);
    // A click on Setup: the 1280 x 720 window shows the interface at two thirds of its size.
    const Ui::PixelPoint setup = Title().GetSetupButton().GetPixelPosition();
    Input::OnMouseMove((setup.x + Title().GetSetupButton().GetWidth() / 2) * 2 / 3,
                       (setup.y + Title().GetSetupButton().GetHeight() / 2) * 2 / 3);
    Frame();
    Tap(Key::LeftMouse);
    EXPECT_EQ(Vantorra::kSettingsScene, Title().GetNextScene());
    EXPECT_EQ(350u, Title().GetFadeOutTimer().GetMilliseconds()) << "one fade, started by Race";
    Steps(Title(), 34);
    EXPECT_EQ(Scene(Vantorra::kTitleScene), PerformSceneChange());
    Step(Title());
    EXPECT_FLOAT_EQ(0.0f, Title().GetColor().GetAlpha());
    EXPECT_EQ(Scene(Vantorra::kSettingsScene), PerformSceneChange());
}

TEST_F(TitleSceneTest, EscapeAndExitCloseTheProgramAtOnce)
{
    Step(Title());
    EXPECT_FALSE(IsQuitting());
    Input::SetKeyDown(Key::Escape);
    Frame();
    EXPECT_TRUE(IsQuitting()) << "Escape during the fade-in";
    Input::SetKeyUp(Key::Escape);
    mvImplementation::GetGameApplicationHandler().mMarkedForClose = false;

    Open(Vantorra::kTitleScene);
    Steps(Title(), 50);
    Tap(Key::UpArrow);
    Tap(Key::Enter);
    EXPECT_TRUE(IsQuitting());
    EXPECT_FALSE(Title().IsLeaving()) << "Exit closes without a fade";
}

} // namespace
