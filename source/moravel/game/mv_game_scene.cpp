#include "moravel/game/mv_game_scene.h"

#include "moravel/application/mv_screen_size.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_node.h"
#include "moravel/game/diagnostics/mv_diagnostic_tool.h"
#include "moravel/game/diagnostics/mv_frame_profiler.h"
#include "moravel/game/diagnostics/mv_game_diagnostics.h"
#include "moravel/game/implementation/mvi_default_scene.h"
#include "moravel/game/implementation/mvi_game_application_handler.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_renderer_kind.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "moravel/network/mv_network_updatable.h"

#include <GL/glew.h>

namespace Moravel
{
namespace Game
{

namespace
{

const unsigned kMaximumStepsPerFrame = 5;
// Frame times add up in float seconds, so a sum that is one step in exact arithmetic can come out
// a hair above it; such a sum waits for the next frame like an exact one.
const float kStepRoundingTolerance = 1e-6f;
const unsigned kMaximumSceneChangesPerFrame = 10;

GameScene* sCurrentScene = nullptr;
GameScene* sPendingScene = nullptr;
float sReloadInterval = 0.0f;
float sReloadTimer = 0.0f;

using Diagnostics::FrameProfiler;
using Graphics::GetRendererKind;
using Graphics::RendererKind;

} // namespace

GameScene::GameScene() : mStepAccumulator(0.0f), mWindowColorLeft(false) {}

GameScene::~GameScene()
{
    if (sCurrentScene == this)
    {
        sCurrentScene = nullptr;
    }
    // Nothing may reach this scene once it is gone: not a pending change, not the logo's hand-over
    // and not the active camera, which is this scene's own while it is open.
    if (sPendingScene == this)
    {
        sPendingScene = nullptr;
    }
    mvImplementation::ForgetNextScene(*this);
    if (&Graphics::GetActiveCamera() == &mCamera)
    {
        Graphics::SetActiveCamera(nullptr);
    }
}

void GameScene::ChangeToScene(GameScene& scene) { sPendingScene = &scene; }

GameScene* GameScene::GetCurrentScene() { return sCurrentScene; }

void GameScene::RunFrame(float deltaTime)
{
    unsigned changes = 0;
    while (nullptr != sPendingScene)
    {
        if (nullptr != sCurrentScene)
        {
            sCurrentScene->OnClose();
        }
        sCurrentScene = sPendingScene;
        sPendingScene = nullptr;
        sCurrentScene->OnOpen();
        ++changes;
        if (changes == kMaximumSceneChangesPerFrame)
        {
            Core::Error::ReportError(
                __FILE__, __LINE__,
                "mvError: Too many scenes trying to change instantly in OnOpen(), or infinite loop detected.");
            break;
        }
    }
    GameScene* scene = (nullptr != sCurrentScene) ? sCurrentScene : &mvImplementation::GetDefaultScene();
    scene->PerformFrame(deltaTime);
}

void GameScene::PerformFrame(float deltaTime)
{
    Diagnostics::HandleToolsKey();
    // Only a frame that renders may begin an ImGui frame: ImGui stops the program when a begun
    // frame is never rendered.
    const bool rendering = mvImplementation::Renderer::HasGraphicsContext();
    if (rendering)
    {
        Diagnostics::BeginImGuiFrame(deltaTime);
    }

    if (sReloadInterval >= 1.0f)
    {
        sReloadTimer += deltaTime;
        if (sReloadTimer > sReloadInterval)
        {
            sReloadTimer -= sReloadInterval;
            ReloadModifiedResources();
        }
    }

    FrameProfiler::BeginSection(FrameProfiler::Simulate);
    RunFixedSteps(deltaTime);
    FrameProfiler::EndSection(FrameProfiler::Simulate);

    Network::UpdateNetwork(deltaTime);
    mvImplementation::UpdateInputActions(deltaTime);

    FrameProfiler::BeginSection(FrameProfiler::Update);
    Update(deltaTime);
    FrameProfiler::EndSection(FrameProfiler::Update);

    Graphics::GetActiveCamera().Update(deltaTime);

    if (rendering && mvImplementation::Renderer::HasGraphicsContext())
    {
        RenderFrame(deltaTime);
    }

    if (mvImplementation::IsGameApplicationMarkedForClose())
    {
        OnClose();
        sCurrentScene = nullptr;
    }
}

void GameScene::RunFixedSteps(float deltaTime)
{
    const float step = GameTimer::GetSecondsPerStep();
    mStepAccumulator += deltaTime;
    // Left-over time stays for later frames; it is never capped or dropped.
    for (unsigned steps = 0; mStepAccumulator > step + kStepRoundingTolerance && steps < kMaximumStepsPerFrame;
         ++steps)
    {
        mvImplementation::SimulateInputActions(step);
        Simulate();
        mvImplementation::UpdateAudio();
        mStepAccumulator -= step;
    }
}

void GameScene::RenderFrame(float deltaTime)
{
    // Depth and stencil together: a software rasteriser then fills whole words of the combined buffer
    // instead of keeping the stencil bits of each. Leaving the colour to a drawing that covers it spares a
    // software rasteriser a pass over the window; a graphics processor clears it for next to nothing, and
    // one that draws in tiles would otherwise load the old colour back into each tile.
    mWindowColorLeft = RendererKind::Software == GetRendererKind() && CoversWindow();
    const GLbitfield color = mWindowColorLeft ? 0 : GL_COLOR_BUFFER_BIT;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(color | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    mvImplementation::Renderer::Begin2D();

    FrameProfiler::BeginSection(FrameProfiler::Render);
    Render();
    FrameProfiler::EndSection(FrameProfiler::Render);
    mWindowColorLeft = false;

    if (Diagnostics::AreToolsVisible())
    {
        Diagnostics::UpdateTools(deltaTime);
    }
    Diagnostics::RenderImGui();
    mvImplementation::Renderer::End2D();
}

void GameScene::OnOpen()
{
    mStepAccumulator = 0.0f;
    Graphics::SetActiveCamera(mCamera);
}

void GameScene::OnClose() { Graphics::SetActiveCamera(nullptr); }

void GameScene::ReloadModifiedResources() { Graphics::theTextureManager.ReloadModifiedTextures(); }

bool GameScene::CoversWindow() const { return false; }

void GameScene::OnSimulate()
{
    EntityManager::OnSimulate();
    Core::Node* root = Core::GetRootNodeHolder().get();
    if (nullptr != root)
    {
        Core::CollectNodeTree(*root, true, mNodes);
        for (Core::Node* node : mNodes)
        {
            node->Simulate();
        }
    }
}

void GameScene::OnUpdate(float deltaTime)
{
    EntityManager::OnUpdate(deltaTime);
    Core::Node* root = Core::GetRootNodeHolder().get();
    if (nullptr != root)
    {
        Core::CollectNodeTree(*root, true, mNodes);
        for (Core::Node* node : mNodes)
        {
            node->Update(deltaTime);
        }
    }
}

void GameScene::OnRender()
{
    namespace Renderer = mvImplementation::Renderer;
    const Math::Vector2 centre = Graphics::ScreenCenter();
    Renderer::PushMatrix();
    Renderer::Translate(centre.x, centre.y, 0.0f);
    Renderer::Rotate(-Graphics::GetActiveCamera().GetRotation(), 0.0f, 0.0f, 1.0f);
    Renderer::Translate(-centre.x, -centre.y, 0.0f);
    GraphicList::OnRender();
    Renderer::PopMatrix();
}

} // namespace Game
} // namespace Moravel

namespace mvImplementation
{

void SetResourceReloadInterval(float seconds)
{
    Moravel::Game::sReloadInterval = seconds;
}

} // namespace mvImplementation
