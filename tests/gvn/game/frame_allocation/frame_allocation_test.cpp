// A steady frame of the whole 3D pipeline allocates nothing. The 3D example's scene (lit boxes on a ground
// with cascaded shadows, the environment map drawn every frame, ambient occlusion, bloom, tone mapping, the
// sky, and a line of text in the interface target) runs through the engine's application loop in a window
// under Xvfb; once it has warmed up, this binary's replaced operator new counts what the frames allocate on
// the thread that draws them. Every other frame nothing reads the final target, so both ways of the resolve
// (into the final target, onto the window) are counted. (Particles spawn into a pool whose size follows the
// frame time; their steady state has a test of its own.)

// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include "gvn/game/gvn_game_application.h"
#include "gvn/game/implementation/gvy_game_application_handler.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/game/mv_game_application.h"
#include "moravel/game/mv_game_scene.h"
#include "scene3d/example_scene_3d.h"
#include "support/thread_allocation_counter.h"
#include "support/x11_test_display.h"


namespace
{

const int kWarmUpFrames = 20;
const int kCountedFrames = 10;

// Counts the scene's frames from the per-frame hook, which runs between two whole frames.
class CountingDriver : public Moravel::Application::ApplicationHandlerInterface
{
public:
    explicit CountingDriver(Moravel::Game::GameScene& scene) : mScene(scene) {}

    void OnRealtimeUpdate() override
    {
        if (Moravel::Game::GameScene::GetCurrentScene() != &mScene)
        {
            return;
        }
        ++mFrames;
        if (mFrames == kWarmUpFrames)
        {
            VantorraTest::ThreadAllocationCounter::Start();
        }
        if (mFrames == kWarmUpFrames + kCountedFrames)
        {
            mAllocations = VantorraTest::ThreadAllocationCounter::Stop();
            Moravel::Game::GameApplication::MarkForClose();
        }
    }

    int Frames() const { return mFrames; }
    size_t Allocations() const { return mAllocations; }

private:
    Moravel::Game::GameScene& mScene;
    int mFrames = 0;
    size_t mAllocations = 0;
};

// The example's scene, its final target read every other frame: the resolve goes into the final target,
// composed onto the window, and straight onto the window by turns. The answer changes between frames only,
// as a game's does.
class AlternatingResolveScene : public VantorraExample::ExampleScene3D
{
public:
    void OnUpdate(float deltaTime) override
    {
        mRead = !mRead;
        ExampleScene3D::OnUpdate(deltaTime);
    }
    bool IsFinalTargetRead() const override { return mRead; }

private:
    bool mRead = false;
};

TEST(SteadyFrameAllocationTest, TheWhole3DPipelineDrawsSteadyFramesWithoutAllocating)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            Moravel::Application::WindowProperties properties;
            properties.width = 320;
            properties.height = 180;
            Galvanor::Game::GameApplication application(properties, false, nullptr);
            Galvanor::Graphics::LoadInternalShaders();
            AlternatingResolveScene scene;
            CountingDriver driver(scene);
            gvnImplementation::GetEngineApplicationHandler().AttachHandler(&driver);
            application.RunGame(scene);
            gvnImplementation::GetEngineApplicationHandler().AttachHandler(nullptr);
            ASSERT_EQ(kWarmUpFrames + kCountedFrames, driver.Frames());
            EXPECT_EQ(0u, driver.Allocations()) << "allocations in " << kCountedFrames << " steady frames";
        });
}

} // namespace
