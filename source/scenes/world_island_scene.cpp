#include "scenes/world_island_scene.h"

#include "scenes/scene_manager.h"

namespace Vantorra
{

namespace
{

SceneIdentifier sRequestedChild = kLevelSelectScene;
SceneIdentifier sCurrentChild = kLevelSelectScene;
bool sIsOpen = false;

} // namespace

WorldIslandChildScene::WorldIslandChildScene(Moravel::Graphics::PixelSpace width, Moravel::Graphics::PixelSpace height,
                                             InterfaceAlignment alignment)
    : BaseInterfaceScene(width, height, alignment)
{
}

WorldIslandChildScene::~WorldIslandChildScene() {}

WorldIslandScene::WorldIslandScene() {}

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
    Moravel::Game::GameScene::OnUpdate(deltaTime);
    if (WorldIslandChildScene* child = GetChild())
    {
        child->OnUpdate(deltaTime);
    }
}

void WorldIslandScene::OnRender()
{
    Moravel::Game::GameScene::OnRender();
    if (WorldIslandChildScene* child = GetChild())
    {
        child->OnRender();
    }
}

void WorldIslandScene::OnSimulate()
{
    Moravel::Game::GameScene::OnSimulate();
    if (WorldIslandChildScene* child = GetChild())
    {
        child->OnSimulate();
    }
}

void WorldIslandScene::OnOpen()
{
    Moravel::Game::GameScene::OnOpen();
    sIsOpen = true;
    sCurrentChild = sRequestedChild;
    if (WorldIslandChildScene* child = GetChild())
    {
        child->OnOpen();
    }
}

void WorldIslandScene::OnClose()
{
    if (WorldIslandChildScene* child = GetChild())
    {
        child->OnClose();
    }
    sIsOpen = false;
    Moravel::Game::GameScene::OnClose();
}

} // namespace Vantorra
