#pragma once

// The race: track, car, ghosts, head-up display and overlays. The race itself is still to come; the scene
// exists so that the scene manager and the menus can reach it.

#include "moravel/game/mv_game_scene.h"

namespace Vantorra
{

class GameplayScene : public Moravel::Game::GameScene
{
public:
    GameplayScene();
    ~GameplayScene() override;
};

} // namespace Vantorra
