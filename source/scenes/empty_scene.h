#pragma once

// Until the game's own start-up sequence exists, a game run shows the framework's logo and then
// this scene, which holds nothing, until the window is closed.

#include "moravel/game/mv_game_scene.h"

namespace Vantorra
{

class EmptyScene : public Moravel::Game::GameScene
{
public:
    EmptyScene();
    ~EmptyScene() override;
};

// Opens the 1280 x 720 window, runs the logo and then the empty scene until the window closes;
// logs "Started: " with the version banner first and "Clean shutdown." last. Returns 0.
int RunEmptyGame();

} // namespace Vantorra
