#include "scenes/world_island_scene.h"

#include "game/user_settings.h"
#include "moravel/application/mv_screen_size.h"
#include "renderer/blur_post_process.h"
#include "scenes/scene_manager.h"

namespace Vantorra
{

namespace
{

SceneIdentifier sRequestedChild = kLevelSelectScene;
SceneIdentifier sCurrentChild = kLevelSelectScene;
bool sIsOpen = false;

// 53 degrees, widened by the window's aspect ratio as the engine camera takes it.
const float kVerticalFieldOfView = 0.9250245f;

} // namespace

WorldIslandChildScene::WorldIslandChildScene(Moravel::Graphics::PixelSpace width, Moravel::Graphics::PixelSpace height,
                                             InterfaceAlignment alignment)
    : BaseInterfaceScene(width, height, alignment)
{
}

WorldIslandChildScene::~WorldIslandChildScene() {}

WorldIslandScene::WorldIslandScene()
    : Galvanor::Game::GameScene(Moravel::Graphics::ScreenAspectRatio() * kVerticalFieldOfView, true, 0.5f, 500.0f)
{
}

WorldIslandScene::~WorldIslandScene() {}

void WorldIslandScene::SetChildScene(const SceneIdentifier& identifier)
{
    sRequestedChild = identifier;
}

bool WorldIslandScene::IsOpen()
{
    return sIsOpen;
}

WorldIslandChildScene* WorldIslandScene::GetChild() const
{
    return SceneManager::GetScene<WorldIslandChildScene>(sCurrentChild);
}

void WorldIslandScene::OnUpdate(float deltaTime)
{
    Galvanor::Game::GameScene::OnUpdate(deltaTime);
    if (WorldIslandChildScene* child = GetChild())
    {
        child->OnUpdate(deltaTime);
    }
}

void WorldIslandScene::OnSimulate()
{
    Galvanor::Game::GameScene::OnSimulate();
    if (WorldIslandChildScene* child = GetChild())
    {
        child->OnSimulate();
    }
}

void WorldIslandScene::OnOpen()
{
    sCurrentChild = sRequestedChild;
    sIsOpen = true;
    Galvanor::Game::GameScene::OnOpen();
    if (WorldIslandChildScene* child = GetChild())
    {
        child->OnOpen();
    }
    DisableAmbientOcclusion();
}

void WorldIslandScene::OnClose()
{
    if (WorldIslandChildScene* child = GetChild())
    {
        child->OnClose();
    }
    Galvanor::Game::GameScene::OnClose();
    sIsOpen = false;
}

void WorldIslandScene::OnRenderPerspective()
{
    GetLighting().Apply();
    RenderSceneGraphics();
}

void WorldIslandScene::OnRenderFinal()
{
    if (GetUserSettings().blur_effect)
    {
        if (Moravel::Graphics::RenderTarget* picture = GetPerspectiveSceneTarget())
        {
            BlurRenderTarget(*picture);
        }
    }
    Galvanor::Game::GameScene::OnRenderFinal();
    if (WorldIslandChildScene* child = GetChild())
    {
        child->Render();
    }
}

} // namespace Vantorra
