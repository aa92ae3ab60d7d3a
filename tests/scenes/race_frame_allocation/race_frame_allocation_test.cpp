// A steady race frame allocates nothing. The gameplay scene opens track 1 with the recorded inputs that
// finish it at the wheel and runs whole frames of the realtime loop (the fixed steps, the update with the
// HUD and its running clock, the drawing); once the race has settled, this binary's replaced operator new
// counts what a stretch of frames allocates on the thread that runs them. A binary of its own: the
// replaced allocation functions are the whole program's.

#include "corsaline/controllers/recorded_controller.h"
#include "entities/racecar_entity.h"
#include "game/user_settings.h"
#include "gvn/game/implementation/gvy_game_application_handler.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scene_fixture.h"
#include "scenes/world_shaders.h"
#include "support/replaced_operator_new.h"
#include "support/test_paths.h"
#include "support/working_folder_scope.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>

namespace
{

thread_local bool tCounting = false;
size_t sAllocations = 0;

} // namespace

void* WatchedAllocation(size_t size)
{
    if (tCounting)
    {
        ++sAllocations;
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
    {
        throw std::bad_alloc();
    }
    return memory;
}

namespace
{

using Vantorra::GameplayScene;

// Frames of 20 ms, two fixed steps each: the clock's text changes every frame.
const float kFrameTime = 0.02f;
const int kWarmUpFrames = 150;
const int kCountedFrames = 50;

class RaceFrameAllocationTest : public VantorraTest::GameScenesTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mSourceFolder.Entered());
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
        Moravel::Graphics::theTextureManager.BindTexture(Moravel::Graphics::TextureHandle::InvalidHandle(), 9);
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
        auto* recorded = new Corsaline::Controllers::RecordedController();
        std::unique_ptr<Corsaline::RacecarControllerInterface> replay(recorded);
        ASSERT_TRUE(recorded->LoadFromFile(VantorraTest::SourceDirectory() +
                                           "/tests/fixtures/replays/demo_steady_state_driving.rec"));
        mScene->GetPhysicalWorld().GetRacecar(0).SwapRacecarController(replay);
    }

    static void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            Moravel::Game::GameScene::RunFrame(kFrameTime);
            Moravel::Application::Input::UpdateInputState();
        }
    }

    // The allocations of the frames, on this thread.
    static size_t CountAllocations(int frames)
    {
        sAllocations = 0;
        tCounting = true;
        Frames(frames);
        tCounting = false;
        return sAllocations;
    }

    VantorraTest::WorkingFolderScope mSourceFolder{VantorraTest::SourceDirectory()};
    GameplayScene* mScene = nullptr;
};

// At the shipped graphics, with the clock running and showing a new time every frame.
TEST_F(RaceFrameAllocationTest, SteadyRaceFramesAllocateNothing)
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

} // namespace
