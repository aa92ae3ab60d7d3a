/*
 * Tests the logo that GameScene::RunFrame shows while there is no current scene, until it hands
 * over to the scene given by SetNextScene. The logo is one object shared by all tests here, so
 * each test calls SetNextScene first and counts its steps from there. A run lasts 250 steps of 10
 * ms; after the last one GetNextScene gives null, and the following RunFrame opens the next scene.
 * Steps come either from the frame time passed to RunFrame or directly from Simulate.
 */
#include "moravel/application/mv_screen_size.h"
#include "moravel/audio/implementation/mvi_audio_state.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/game/implementation/mvi_default_scene.h"
#include "moravel/game/mv_game_scene.h"
#include "support/graphics_context_scope.h"
#include "support/time_limit.h"

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

using Moravel::Game::GameScene;
using mvImplementation::DefaultScene;
using mvImplementation::GetDefaultScene;

namespace
{

class FirstScene : public GameScene
{
public:
    void OnOpen() override
    {
        GameScene::OnOpen();
        opened = true;
    }
    // Never set back to false, so each logo run needs a new FirstScene.
    bool opened = false;
};

// Runs frames of one length until the logo hands over, noting after which frame each step ran.
struct LogoRun
{
    std::vector<int> frameOfStep{0}; // index: step number from 1
    int openedInFrame = -1;
};

// With 2150 ms left on the timer, (2500 - 2150) / 10 gives 35 steps; a remainder under 10 ms is
// cut off.
int StepsDone(const DefaultScene& logo) { return static_cast<int>(2500 - logo.GetDisplayTimer().GetMilliseconds()) / 10; }

LogoRun RunLogo(float frameSeconds, FirstScene& first)
{
    LogoRun run;
    DefaultScene& logo = GetDefaultScene();
    logo.SetNextScene(first);
    // The shortest frame used, 5 ms, needs about 500 frames for 2500 ms, so the limit only ends a
    // run that never hands over.
    for (int frame = 1; frame < 1000 && !first.opened; ++frame)
    {
        // Read before the frame, because the logo must have let go of the scene in an earlier
        // frame than the one that opens it.
        const bool handedOver = logo.GetNextScene() == nullptr;
        GameScene::RunFrame(frameSeconds);
        if (first.opened)
        {
            EXPECT_TRUE(handedOver) << "opened before the 250th step";
            run.openedInFrame = frame;
            break;
        }
        // One frame can run several steps: at 0.100 seconds about ten entries get the same frame
        // number, while at 0.005 some frames add none.
        while (static_cast<int>(run.frameOfStep.size()) <= StepsDone(logo))
        {
            run.frameOfStep.push_back(frame);
        }
    }
    return run;
}

TEST(DefaultScene, TheFirstSceneOpensAtTheStartOfTheFrameAfterThe250thStep)
{
    for (const float frameSeconds : {0.005f, 0.010f, 0.025f, 0.100f})
    {
        SCOPED_TRACE(frameSeconds);
        FirstScene first;
        const LogoRun run = RunLogo(frameSeconds, first);
        ASSERT_EQ(251u, run.frameOfStep.size());
        EXPECT_EQ(run.frameOfStep[250] + 1, run.openedInFrame);
        EXPECT_EQ(&first, GameScene::GetCurrentScene());
        EXPECT_EQ(0x00FFFFFFu, GetDefaultScene().GetLogoColor().GetColorARGB());
        // The first scene goes with this block: no current scene is left behind.
    }
    EXPECT_EQ(nullptr, GameScene::GetCurrentScene());
}

TEST(DefaultScene, TheLogoFadesOverTheLast350Milliseconds)
{
    FirstScene first;
    DefaultScene& logo = GetDefaultScene();
    logo.SetNextScene(first);
    std::vector<float> alphaAfterStep{1.0f};
    while (logo.GetNextScene() != nullptr && alphaAfterStep.size() <= 1000)
    {
        logo.Simulate();
        alphaAfterStep.push_back(logo.GetLogoColor().GetAlpha());
    }
    ASSERT_EQ(251u, alphaAfterStep.size());
    // After step 215 there are 350 ms left, so the alpha is still 350 / 350; step 216 leaves 340
    // ms and step 245 leaves 50 ms.
    for (int step = 1; step <= 215; ++step)
    {
        ASSERT_EQ(1.0f, alphaAfterStep[step]) << "step " << step;
    }
    EXPECT_NEAR(340.0f / 350.0f, alphaAfterStep[216], 1e-5f);
    EXPECT_NEAR(50.0f / 350.0f, alphaAfterStep[245], 1e-5f);
    EXPECT_EQ(0.0f, alphaAfterStep[250]);
    EXPECT_EQ(1.0f, logo.GetLogoColor().GetRed());
    GameScene::RunFrame(0.0f);
    EXPECT_TRUE(first.opened);
}

TEST(DefaultScene, DrawsTheLogoInTheMiddleOfTheScreenUntilItHasFaded)
{
    VantorraTest::GraphicsContextScope graphics;
    ASSERT_TRUE(graphics.Context().IsValid()) << graphics.Context().Error();
    mvImplementation::SetScreenSize(256, 256);
    ASSERT_EQ(nullptr, GameScene::GetCurrentScene());
    FirstScene first;
    DefaultScene& logo = GetDefaultScene();
    logo.SetNextScene(first);

    // A frame of zero length draws without running a step, so the logo still has its full alpha.
    GameScene::RunFrame(0.0f);
    const VantorraTest::Pixel centre = graphics.Context().ReadPixel(128, 128);
    EXPECT_GT(centre.red, 200) << "the mark is white in the middle";
    EXPECT_GT(centre.green, 200);
    EXPECT_GT(centre.blue, 200);
    const VantorraTest::Pixel disc = graphics.Context().ReadPixel(128, 40);
    EXPECT_GT(disc.blue, disc.red + 40) << "the disc is blue";
    const VantorraTest::Pixel corner = graphics.Context().ReadPixel(2, 2);
    EXPECT_EQ(0, corner.red + corner.green + corner.blue) << "outside the ring the clear colour shows";

    // Fully faded, nothing of the logo is drawn.
    for (int step = 0; step < 250; ++step)
    {
        logo.Simulate();
    }
    // Called on the logo itself, since RunFrame would now open the first scene instead of drawing
    // the logo.
    logo.PerformFrame(0.0f);
    const VantorraTest::Pixel faded = graphics.Context().ReadPixel(128, 128);
    EXPECT_EQ(0, faded.red + faded.green + faded.blue);
    GameScene::RunFrame(0.0f);
    EXPECT_TRUE(first.opened);
}

size_t JinglePlayers()
{
    // Held until the return, so no other holder of this mutex changes the player list during the
    // count.
    mvImplementation::AudioLock lock(mvImplementation::AudioMutex);
    size_t count = 0;
    for (const mvImplementation::AudioPlayerEntry& entry : mvImplementation::theAudioState->mPlayers)
    {
        count += (entry.mHandle == mvImplementation::theJingleHandle) ? 1 : 0;
    }
    return count;
}

TEST(DefaultScene, TheJingleStartsOnThe25thStep)
{
    VantorraTest::FinishInTime("starting the audio thread", mvImplementation::StartAudioThread);
    ASSERT_FALSE(mvImplementation::theJingleHandle == Moravel::Audio::AudioHandle::InvalidHandle())
        << "the audio device did not open (ALSOFT_DRIVERS=null is expected)";
    FirstScene first;
    DefaultScene& logo = GetDefaultScene();
    logo.SetNextScene(first);
    // 24 steps are 240 ms, one step short of the jingle's start at 250 ms.
    for (int step = 1; step <= 24; ++step)
    {
        logo.Simulate();
    }
    EXPECT_EQ(0u, JinglePlayers());
    logo.Simulate();
    EXPECT_EQ(1u, JinglePlayers());
    logo.Simulate();
    EXPECT_EQ(1u, JinglePlayers()) << "played once only";
    VantorraTest::FinishInTime("joining the audio thread", mvImplementation::JoinAudioThread);
    // The join empties the sound cache but leaves the jingle's handle set; later logo runs in this
    // process must find no jingle rather than a stale handle.
    mvImplementation::theJingleHandle = Moravel::Audio::AudioHandle::InvalidHandle();
}

} // namespace
