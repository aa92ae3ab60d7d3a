// A steady race frame allocates nothing. The gameplay scene opens track 1 with the recorded inputs that
// finish it at the wheel and runs whole frames of the realtime loop (the fixed steps, the update with the
// HUD and its running clock, the drawing); once the race has settled, this binary's replaced operator new
// counts what a stretch of frames allocates on the thread that runs them. A binary of its own: the
// replaced allocation functions are the whole program's.

#include "entities/racecar_entity.h"
#include "game/user_settings.h"
#include "gvn/game/implementation/gvy_game_application_handler.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "scenes/gameplay_scene.h"
#include "scenes/recorded_run.h"
#include "scenes/scene_fixture.h"
#include "scenes/world_shaders.h"
#include "support/test_paths.h"
#include "support/thread_allocation_counter.h"
#include "support/virtual_gamepads.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{

using Vantorra::GameplayScene;

// Frames of 20 ms, two fixed steps each: the clock's text changes every frame.
const float kFrameTime = 0.02f;
const int kWarmUpFrames = 150;
const int kCountedFrames = 100;

class RaceFrameAllocationTest : public VantorraTest::GameScenesTest
{
protected:
    // The whole binary runs in the source folder: a new test's graphics context reloads the pictures the
    // last one loaded from "data/" before any of the test's own code runs.
    static void SetUpTestSuite() { std::filesystem::current_path(VantorraTest::SourceDirectory()); }

    void SetUp() override
    {
        // The engine's half of the window's graphics contexts, and the world shaders, as start-up makes them.
        gvnImplementation::CreateEngineGraphicsContexts();
        Vantorra::CreateWorldShaders();
        Galvanor::Graphics::LoadInternalShaders();
        GameScenesTest::SetUp();
        // A small window keeps the software renderer quick.
        mvImplementation::SetScreenSize(480, 270);
        mScene = Vantorra::SceneManager::GetScene<GameplayScene>(Vantorra::kGameplayScene);
        ASSERT_NE(nullptr, mScene);
    }

    void TearDown() override
    {
        GameScenesTest::TearDown();
        // The race binds its colour table for the world shaders; the next drawing starts without it.
        Moravel::Graphics::theTextureManager.BindTexture(Moravel::Graphics::TextureHandle::InvalidHandle(),
                                                         9);
        Vantorra::DestroyWorldShaders();
        gvnImplementation::DestroyEngineGraphicsContexts();
        Vantorra::ResetUserSettingsToDefaults();
    }

    // Track 1, the recorded inputs driving from the next step.
    void OpenDrivenRace()
    {
        mScene->SetTrackNumber(1);
        Vantorra::SceneManager::ChangeToScene(Vantorra::kGameplayScene);
        Moravel::Game::GameScene::RunFrame(0.005f);
        ASSERT_EQ(mScene, Moravel::Game::GameScene::GetCurrentScene());
        ASSERT_TRUE(mScene->HasRacecar());
        ASSERT_TRUE(VantorraTest::DriveRecordedRun(mScene->GetPhysicalWorld().GetRacecar(0),
                                                   "demo_steady_state_driving"));
    }

    // Whole frames: the pads read (as the realtime loop reads them first), the scene's frame, the keyboard
    // rolled over. A pad's stick and trigger, when one is plugged in, move every frame.
    void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
        {
#if VANTORRA_SDL_GAMEPADS
            if (mPads)
            {
                mPads->Axis(mPad, Moravel::System::Unstable::PadLeftX,
                            static_cast<Moravel::Core::int16>((frame % 64) * 512));
                mPads->Axis(mPad, Moravel::System::Unstable::PadRightTrigger,
                            static_cast<Moravel::Core::int16>(frame % 2 == 0 ? 32767 : -32768));
                mPads->Button(mPad, Moravel::System::Unstable::PadX, frame % 3 == 0);
            }
#endif
            Moravel::System::Unstable::InputDeviceManager::UpdateDevices();
            Moravel::Game::GameScene::RunFrame(kFrameTime);
            Moravel::Application::Input::UpdateInputState();
        }
    }

    // The allocations of the frames, on this thread.
    size_t CountAllocations(int frames)
    {
        VantorraTest::ThreadAllocationCounter::Start();
        Frames(frames);
        return VantorraTest::ThreadAllocationCounter::Stop();
    }

    // A stretch of frames once the race has settled, with the clock running and showing a new time every
    // frame.
    void ExpectSteadyFramesAllocateNothing()
    {
        OpenDrivenRace();
        Frames(kWarmUpFrames);
        const Vantorra::RacecarEntity& car = mScene->GetRacecar();
        ASSERT_TRUE(car.mIsStarted);
        const std::string clockBefore = mScene->GetRaceTimeText().GetText();
        const int shellsBefore = car.mShells;

        const size_t allocations = CountAllocations(kCountedFrames);

        EXPECT_EQ(0u, allocations) << "allocations in " << kCountedFrames << " race frames";
        // The stretch was the race under way: the clock moved on, nothing was lost or finished.
        EXPECT_NE(clockBefore, mScene->GetRaceTimeText().GetText());
        EXPECT_FALSE(car.mIsFinished);
        EXPECT_EQ(shellsBefore, car.mShells);
        EXPECT_FALSE(mScene->IsPaused());
    }

    GameplayScene* mScene = nullptr;
#if VANTORRA_SDL_GAMEPADS
    std::unique_ptr<VantorraTest::VirtualGamepads> mPads;
    int mPad = -1;
#endif
};

TEST_F(RaceFrameAllocationTest, SteadyRaceFramesAllocateNothing)
{
    ExpectSteadyFramesAllocateNothing();
}

// The lowest graphics the settings screen offers: fewer passes a frame, so meshes that leave the view come
// back after their render clusters have gone idle.
TEST_F(RaceFrameAllocationTest, SteadyRaceFramesAtTheLowestGraphicsAllocateNothing)
{
    Vantorra::UserSettings& settings = Vantorra::GetUserSettings();
    settings.show_shadows = false;
    settings.show_particles = false;
    settings.blur_effect = false;
    ExpectSteadyFramesAllocateNothing();
}

#if VANTORRA_SDL_GAMEPADS
// Reading a pad that moves every frame, through the game controllers and the input actions bound to it
// (the menus' and the pause's), allocates nothing either.
TEST_F(RaceFrameAllocationTest, SteadyRaceFramesWithAMovingPadAllocateNothing)
{
    mPads = std::make_unique<VantorraTest::VirtualGamepads>();
    mPad = mPads->AttachStandard("Allocation pad");
    mPads->Update();
    ExpectSteadyFramesAllocateNothing();
    mPads.reset();
}
#endif

} // namespace
