#pragma once

// The "You Win!" screen: fades in over 500 ms, waits for a key, a click or a gamepad button, fades out over
// 500 ms and opens the title. The text keeps the window centre of the moment the scene was built.

#include "moravel/game/mv_game_scene.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/game/mv_input_action.h"

namespace Vantorra
{

class GameVictoryScene : public Moravel::Game::GameScene
{
public:
    static constexpr Moravel::Core::uint32 kFadeLength = 500;

    GameVictoryScene();
    ~GameVictoryScene() override;

    void OnUpdate(float deltaTime) override;
    void OnRender() override;
    void OnSimulate() override;
    void OnOpen() override;
    void OnClose() override;

    const Moravel::Game::GameTimer& GetFadeInTimer() const { return mFadeInTimer; }
    const Moravel::Game::GameTimer& GetFadeOutTimer() const { return mFadeOutTimer; }

private:
    Moravel::Game::GameTimer mFadeInTimer;
    Moravel::Game::GameTimer mFadeOutTimer;
    Moravel::Game::InputAction mContinueAction;
};

} // namespace Vantorra
