#pragma once

// The race: track, car, ghosts, head-up display and overlays over the engine's 3D scene. The race itself is
// still to come; the scene exists so that the scene manager and the menus can reach it.

#include "gvn/game/gvn_game_scene.h"

namespace Vantorra
{

class GameplayScene : public Galvanor::Game::GameScene
{
public:
    GameplayScene();
    ~GameplayScene() override;

    void OnRenderPerspective() override;
};

} // namespace Vantorra
