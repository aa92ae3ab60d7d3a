// Shows a small 3D scene through the engine's frame pipeline: sky, sun-lit boxes with shadows on a ground,
// smoke, and a line of 2D text in the interface over it. Closes when the window manager closes the window.
//
// Once its scene has drawn a few frames it prints where chosen parts of the picture are on the window
// ("probe NAME X Y", "text-box LEFT TOP RIGHT BOTTOM") and "scene3d_example: ready". With "--rebuild",
// once it is then sent SIGUSR1 (a check has taken its picture), it rebuilds the window with the same
// properties, as a settings change does (every GPU object is made again in the new context), and prints
// "scene3d_example: rebuilt" once the new window has drawn. Waiting for the signal rather than for a number
// of frames keeps the check's picture from the old window however fast or slow the frames come.

#include "gvn/game/gvn_game_application.h"
#include "gvn/game/implementation/gvy_game_application_handler.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/game/mv_game_scene.h"
#include "scene3d/example_scene_3d.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace
{

const int kFramesBeforeReady = 10;
const int kFramesAfterRebuild = 10;

volatile std::sig_atomic_t sRebuildAsked = 0;

void AskForRebuild(int)
{
    sRebuildAsked = 1;
}

// Counts the frames of the example's scene and says when it is ready; rebuilds the window when asked.
class ExampleDriver : public Moravel::Application::ApplicationHandlerInterface
{
public:
    ExampleDriver(VantorraExample::ExampleScene3D& scene, bool rebuild) : mScene(scene), mRebuild(rebuild) {}

    void SetWindow(Moravel::Application::RealtimeApplication* application,
                   const Moravel::Application::WindowProperties& properties)
    {
        mApplication = application;
        mProperties = properties;
    }

    void OnRealtimeUpdate() override
    {
        if (Moravel::Game::GameScene::GetCurrentScene() != &mScene)
        {
            return;
        }
        ++mFrames;
        if (mFrames == kFramesBeforeReady)
        {
            Announce("ready");
        }
        if (mRebuild && mRebuiltAt == 0 && mFrames > kFramesBeforeReady && sRebuildAsked != 0)
        {
            mApplication->SetWindowProperties(mProperties);
            mRebuiltAt = mFrames;
        }
        if (mRebuiltAt != 0 && mFrames == mRebuiltAt + kFramesAfterRebuild)
        {
            Announce("rebuilt");
        }
    }

private:
    void Announce(const char* what)
    {
        for (const VantorraExample::ScreenProbe& probe : mScene.GetProbes())
        {
            std::printf("probe %s %d %d\n", probe.name.c_str(), probe.x, probe.y);
        }
        int box[4];
        mScene.GetTextBox(box);
        std::printf("text-box %d %d %d %d\n", box[0], box[1], box[2], box[3]);
        std::printf("scene3d_example: %s\n", what);
        std::fflush(stdout);
    }

    VantorraExample::ExampleScene3D& mScene;
    bool mRebuild;
    Moravel::Application::RealtimeApplication* mApplication = nullptr;
    Moravel::Application::WindowProperties mProperties;
    int mFrames = 0;
    int mRebuiltAt = 0;
};

} // namespace

int main(int argc, char** argv)
{
    bool rebuild = false;
    for (int i = 1; i < argc; ++i)
    {
        rebuild = rebuild || 0 == std::strcmp(argv[i], "--rebuild");
    }
    std::signal(SIGUSR1, AskForRebuild);
    Moravel::Application::WindowProperties properties;
    properties.width = 1280;
    properties.height = 720;
    properties.positionX = 0;
    properties.positionY = 0;
    Galvanor::Game::GameApplication application(properties, false, nullptr);
    Galvanor::Graphics::LoadInternalShaders();
    {
        VantorraExample::ExampleScene3D scene;
        ExampleDriver driver(scene, rebuild);
        driver.SetWindow(&application, properties);
        gvnImplementation::GetEngineApplicationHandler().AttachHandler(&driver);
        application.RunGame(scene);
        gvnImplementation::GetEngineApplicationHandler().AttachHandler(nullptr);
    }
    std::printf("scene3d_example: closed\n");
    return 0;
}
