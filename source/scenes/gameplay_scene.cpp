#include "scenes/gameplay_scene.h"

#include "moravel/application/mv_screen_size.h"

namespace Vantorra
{

namespace
{

// 53 degrees, widened by the window's aspect ratio as the engine camera takes it.
const float kVerticalFieldOfView = 0.9250245f;

} // namespace

GameplayScene::GameplayScene()
    : Galvanor::Game::GameScene(Moravel::Graphics::ScreenAspectRatio() * kVerticalFieldOfView, false, 2.0f, 500.0f)
{
}

GameplayScene::~GameplayScene() {}

void GameplayScene::SetRaceGhost(const std::string& ghostFile, Moravel::Core::uint32 timeMs, int trackNumber)
{
    mRaceGhostFile = ghostFile;
    mRaceGhostTime = timeMs;
    mRaceGhostTrack = trackNumber;
}

void GameplayScene::ClearRaceGhost()
{
    mRaceGhostFile.clear();
    mRaceGhostTime = 0;
    mRaceGhostTrack = 0;
}

void GameplayScene::OnRenderPerspective()
{
    RenderSceneGraphics();
}

} // namespace Vantorra
