/*
 * Checks the timing of the splash, victory and credits scenes in fixed 10 ms steps, from opening
 * to the change to the title. A test opens a scene, feeds key or pad states, steps the scene
 * directly and then reads its timers and alpha. Stepping only requests a scene change;
 * PerformSceneChange carries it out, so calling it one step early and again after the last step
 * pins down the exact step. The credits' placement in the window is tested as a plain calculation,
 * and their background by reading drawn pixels.
 */
#include "scenes/credits_scene.h"
#include "scenes/game_victory_scene.h"
#include "scenes/scene_fixture.h"
#include "scenes/splash_scene.h"
#include "support/virtual_gamepads.h"

using Moravel::Application::Key;
using Vantorra::SceneManager;

namespace
{

namespace Input = Moravel::Application::Input;

class ShortScenesTest : public VantorraTest::GameScenesTest
{
protected:
    // Asking for the scene also builds it if it does not exist yet, so this works before the scene
    // has been opened.
    Vantorra::SplashScene& Splash()
    {
        return *SceneManager::GetScene<Vantorra::SplashScene>(Vantorra::kSplashScene);
    }
    Vantorra::GameVictoryScene& Victory()
    {
        return *SceneManager::GetScene<Vantorra::GameVictoryScene>(Vantorra::kGameVictoryScene);
    }

    // A key that goes down in one step and up in the next.
    template <typename SceneType> void Tap(SceneType& scene, Key key)
    {
        // The two steps make a tap cost 20 ms, and a scene that reacts to the release sees it in
        // the second one. The expected times below count on this.
        Input::SetKeyDown(key);
        Step(scene);
        Input::SetKeyUp(key);
        Step(scene);
    }
};

// The scenes fade through the alpha of their own colour, so this one value shows how far a fade
// has come.
float Alpha(const Moravel::Game::GameScene& scene)
{
    return scene.GetColor().GetAlpha();
}

TEST_F(ShortScenesTest, SplashFadesInShowsFadesOutAndOpensTheTitle)
{
    Open(Vantorra::kSplashScene);
    Vantorra::SplashScene& splash = Splash();
    EXPECT_FLOAT_EQ(0.0f, Alpha(splash));
    EXPECT_EQ(0u, splash.GetElapsed().GetMilliseconds());

    // 50 steps make 500 ms, half of a fade-in that is complete at 1000 ms.
    Steps(splash, 50);
    EXPECT_EQ(500u, splash.GetElapsed().GetMilliseconds());
    EXPECT_NEAR(0.5f, Alpha(splash), 1e-5f);
    Steps(splash, 50);
    EXPECT_FLOAT_EQ(1.0f, Alpha(splash));
    // 1000 + 2600 = 3600 ms, which is 100 ms into the 500 ms fade-out that starts at 3500: 1 - 100
    // / 500 = 0.8.
    Steps(splash, 260);
    EXPECT_EQ(3600u, splash.GetElapsed().GetMilliseconds());
    EXPECT_NEAR(0.8f, Alpha(splash), 1e-5f);

    // 39 steps reach 3990 ms, so the title must not have been requested yet; the single step after
    // this reaches 4000.
    Steps(splash, 39);
    EXPECT_EQ(Scene(Vantorra::kSplashScene), PerformSceneChange())
        << "the title opens at 4000 ms, not before";
    Step(splash);
    EXPECT_EQ(4000u, splash.GetElapsed().GetMilliseconds());
    EXPECT_FLOAT_EQ(0.0f, Alpha(splash));
    EXPECT_EQ(Scene(Vantorra::kTitleScene), PerformSceneChange());
}

TEST_F(ShortScenesTest, ReleasingASkipKeyJumpsToTheFadeOutOnlyBeforeIt)
{
    for (const Key key : {Key::Space, Key::Escape, Key::LeftMouse})
    {
        Open(Vantorra::kSplashScene);
        Vantorra::SplashScene& splash = Splash();
        // 18 steps plus the press make 190 ms, so the release falls into the 20th step, well
        // inside the fade-in.
        Steps(splash, 18);
        Tap(splash, key);
        // Released in the 20th step: 3500 + that step.
        EXPECT_EQ(3510u, splash.GetElapsed().GetMilliseconds()) << key;
        // 10 ms into the fade-out the alpha is 1 - 10 / 500 = 0.98. Without the jump the fade-in
        // would stand at about 0.2.
        EXPECT_LT(Alpha(splash), 1.0f);
        EXPECT_GT(Alpha(splash), 0.9f) << "fading out from white";
        // 3510 + 480 = 3990 ms, one step short of the title.
        Steps(splash, 48);
        EXPECT_EQ(Scene(Vantorra::kSplashScene), PerformSceneChange());
        Step(splash);
        EXPECT_EQ(Scene(Vantorra::kTitleScene), PerformSceneChange()) << key;
    }

    // After 3500 ms a release changes nothing.
    Open(Vantorra::kSplashScene);
    Vantorra::SplashScene& splash = Splash();
    // 3600 ms plus the two steps of the tap gives 3620. A jump here would set the time back to
    // 3510 and lengthen the fade-out.
    Steps(splash, 360);
    Tap(splash, Key::Space);
    EXPECT_EQ(3620u, splash.GetElapsed().GetMilliseconds());
}

TEST_F(ShortScenesTest, AKeyHeldFromBeforeTheSplashSkipsOnlyWhenReleased)
{
    // The press is used up by a step before the splash opens, so the opened splash sees a key that
    // is already held and not a new press. Opening it also sets the elapsed time back to zero.
    Input::SetKeyDown(Key::Space);
    Step(Splash());
    Open(Vantorra::kSplashScene);
    Vantorra::SplashScene& splash = Splash();
    // 30 steps with the key held give a plain 300 ms, so holding does not skip. The release then
    // jumps to 3500 and its own step adds 10.
    Steps(splash, 30);
    EXPECT_EQ(300u, splash.GetElapsed().GetMilliseconds());
    Input::SetKeyUp(Key::Space);
    Step(splash);
    EXPECT_EQ(3510u, splash.GetElapsed().GetMilliseconds());
}

TEST_F(ShortScenesTest, VictoryFadesInWaitsAndFadesOutToTheTitleOnAPress)
{
    Open(Vantorra::kGameVictoryScene);
    Vantorra::GameVictoryScene& victory = Victory();
    EXPECT_FLOAT_EQ(0.0f, Alpha(victory));
    // A step shows the time passed before it: the 25th shows 24 x 10 = 240 ms, and 240 / 500 =
    // 0.48.
    Steps(victory, 25);
    EXPECT_NEAR(0.48f, Alpha(victory), 1e-5f) << "the 25th step shows 240 of 500 ms";
    // The 50th step ends the fade-in and must land on exactly 1, not on the 490 / 500 = 0.98 that
    // the same count would give.
    Steps(victory, 25);
    EXPECT_FLOAT_EQ(1.0f, Alpha(victory));

    // Waiting: nothing changes without input.
    Steps(victory, 300);
    EXPECT_FLOAT_EQ(1.0f, Alpha(victory));
    EXPECT_EQ(Scene(Vantorra::kGameVictoryScene), PerformSceneChange());

    Input::SetKeyDown(Key::Space);
    // The step that sees the press only starts the fade-out, so the timer still holds its full 500
    // ms afterwards.
    Step(victory);
    EXPECT_EQ(500u, victory.GetFadeOutTimer().GetMilliseconds());
    // 49 steps leave 10 ms, and the step after the check uses them up. Space stays down
    // throughout, so a held key must not start the fade again.
    Steps(victory, 49);
    EXPECT_EQ(Scene(Vantorra::kGameVictoryScene), PerformSceneChange());
    Step(victory);
    EXPECT_FLOAT_EQ(0.0f, Alpha(victory));
    EXPECT_EQ(Scene(Vantorra::kTitleScene), PerformSceneChange());
}

TEST_F(ShortScenesTest, APressDuringTheVictoryFadeInStartsTheFadeOutAtOnce)
{
    Open(Vantorra::kGameVictoryScene);
    Vantorra::GameVictoryScene& victory = Victory();
    // Ten steps put the fade-in at 100 ms, and the step with the press shows 100 / 500 = 0.2 while
    // it starts the fade-out.
    Steps(victory, 10);
    Input::SetKeyDown(Key::Escape);
    Step(victory);
    EXPECT_EQ(500u, victory.GetFadeOutTimer().GetMilliseconds());
    EXPECT_NEAR(0.2f, Alpha(victory), 1e-5f);
    // From the next step both fades run; the fade-out is applied second, so it wins.
    Step(victory);
    // The fade-out shows the time left before the step, 500 / 500 = 1, where the fade-in alone
    // would show 110 / 500 = 0.22.
    EXPECT_EQ(490u, victory.GetFadeOutTimer().GetMilliseconds());
    EXPECT_FLOAT_EQ(1.0f, Alpha(victory));
    // 490 - 480 leaves 10 ms, so the title must wait for one more step. The fade-out lasts its
    // full length even though the fade-in was cut short.
    Steps(victory, 48);
    EXPECT_EQ(Scene(Vantorra::kGameVictoryScene), PerformSceneChange());
    Step(victory);
    EXPECT_EQ(Scene(Vantorra::kTitleScene), PerformSceneChange());
}

#if VANTORRA_SDL_GAMEPADS
// The victory screen goes on with a pad's A, B or Start (an unknown pad's choose and back buttons, 0, 1, 10
// and 11; its 4 and 5 are the throttle and brake of many such pads); other buttons wait.
TEST_F(ShortScenesTest, VictoryGoesOnWithAPadsChooseBackOrStart)
{
    namespace Pads = Moravel::System::Unstable;
    const struct
    {
        bool standard;
        int button;
        // Whether the press starts the fade-out to the title; otherwise the victory scene has to
        // stay open.
        bool goesOn;
    } rows[] = {
        {true, Pads::PadA, true},  {true, Pads::PadB, true}, {true, Pads::PadStart, true},
        {true, Pads::PadX, false}, {false, 10, true},        {false, 11, true},
        {false, 0, true},          {false, 1, true},         {false, 4, false},
        {false, 5, false},
    };
    for (const auto& row : rows)
    {
        // Made inside the loop so that a row's pad is gone before the next row attaches its own.
        VantorraTest::VirtualGamepads pads;
        const int pad =
            row.standard ? pads.AttachStandard("Victory pad") : pads.AttachRaw({"Unknown pad", 4, 14, 0});
        pads.Update();
        Open(Vantorra::kGameVictoryScene);
        Vantorra::GameVictoryScene& victory = Victory();
        // 50 steps finish the fade-in, so the button is pressed while the scene is waiting.
        Steps(victory, 50);
        pads.Button(pad, row.button, true);
        pads.Update();
        Step(victory);
        pads.Button(pad, row.button, false);
        pads.Update();
        Step(victory);
        // The step with the press starts the timer at 500 and the step with the release takes it
        // to 490. A button that does not count leaves it at 0.
        EXPECT_EQ(row.goesOn ? 490u : 0u, victory.GetFadeOutTimer().GetMilliseconds())
            << (row.standard ? "standard pad, button " : "unknown pad, button ") << row.button;
        // 60 steps are more than the 49 a started fade still needs, so a scene that has not asked
        // for the title by now is not going to.
        Steps(victory, 60);
        EXPECT_EQ(Scene(row.goesOn ? Vantorra::kTitleScene : Vantorra::kGameVictoryScene),
                  PerformSceneChange());
    }
}
#endif

TEST(CreditsPlacement, FitsTheCreditsIntoTheWindowWithBars)
{
    struct Case
    {
        float width;
        float height;
        float scale;
        float x;
        float y;
    };
    // The scale is the smaller of width / 1920 and height / 1080, and the space left over is split
    // evenly. For 1024 x 768 that is 1024 / 1920 = 0.5333, a height of 576, and bars of (768 -
    // 576) / 2 = 96 above and below.
    const Case cases[] = {
        {1920, 1200, 1.0f, 0, 60}, {2560, 1080, 1.0f, 320, 0},     {1280, 720, 0.6666667f, 0, 0},
        {1920, 1080, 1.0f, 0, 0},  {1024, 768, 0.5333333f, 0, 96},
    };
    for (const Case& c : cases)
    {
        const Vantorra::CreditsPlacement placement = Vantorra::ComputeCreditsPlacement(c.width, c.height);
        EXPECT_NEAR(c.scale, placement.scale, 1e-5f) << c.width << "x" << c.height;
        EXPECT_NEAR(c.x, placement.position.x, 1e-3f) << c.width << "x" << c.height;
        EXPECT_NEAR(c.y, placement.position.y, 1e-3f) << c.width << "x" << c.height;
    }
}

TEST_F(ShortScenesTest, CreditsPlayFromTheStartAtEveryOpeningAndEscapeLeavesAtOnce)
{
    Open(Vantorra::kCreditsScene);
    // The reference outlives the change to the title and back, because the manager keeps a built
    // scene and hands out the same object again.
    Vantorra::CreditsScene& credits =
        *SceneManager::GetScene<Vantorra::CreditsScene>(Vantorra::kCreditsScene);
    EXPECT_TRUE(credits.GetCutscene().IsPlaying());
    Steps(credits, 100);
    EXPECT_TRUE(credits.GetCutscene().IsPlaying());
    EXPECT_EQ(Scene(Vantorra::kCreditsScene), PerformSceneChange());

    // The press itself requests the title within one step. Unlike the splash, nothing waits for
    // the release, and unlike the victory scene there is no fade.
    Input::SetKeyDown(Key::Escape);
    Step(credits);
    EXPECT_EQ(Scene(Vantorra::kTitleScene), PerformSceneChange());
    // The release is stepped through before the credits open again, so that Escape is no longer
    // down at the second opening.
    Input::SetKeyUp(Key::Escape);
    Step(credits);

    Open(Vantorra::kCreditsScene);
    EXPECT_TRUE(credits.GetCutscene().IsPlaying());
}

// The script lays a dark navy box, 0xFF0C1420, under the whole design screen; drawn through the realtime loop
// into a 16:9 window, it fills the window around the credits' first lines.
TEST_F(ShortScenesTest, CreditsShowTheScriptsNavyBackground)
{
    // 256 / 1920 equals 144 / 1080, so the credits fill this window without bars and points near
    // the corners fall on the box. The next SetUp restores the usual size.
    mvImplementation::SetScreenSize(256, 144);
    Open(Vantorra::kCreditsScene);
    // Opening ran a frame of zero seconds; this one gives the loop some time to pass before the
    // pixels are read.
    Moravel::Game::GameScene::RunFrame(0.016f);
    VantorraTest::TestGLContext& context = mGraphics.Context();
    // The window is the bottom-left 256 x 144 of the context.
    const int top = context.Height() - 144;
    // Four points lie 8 pixels in from the window's corners and one near the middle of the top
    // edge. Adding the offset to y moves them into the part of the context that the window covers.
    for (const auto& point : {std::make_pair(8, 8), std::make_pair(248, 8), std::make_pair(8, 136),
                              std::make_pair(248, 136), std::make_pair(128, 20)})
    {
        const VantorraTest::Pixel pixel = context.ReadPixel(point.first, top + point.second);
        // The expected values are the red, green and blue bytes of 0xFF0C1420, with a tolerance of
        // 2 for rounding while drawing.
        EXPECT_NEAR(0x0C, pixel.red, 2) << point.first << ", " << point.second;
        EXPECT_NEAR(0x14, pixel.green, 2) << point.first << ", " << point.second;
        EXPECT_NEAR(0x20, pixel.blue, 2) << point.first << ", " << point.second;
    }
}

} // namespace
