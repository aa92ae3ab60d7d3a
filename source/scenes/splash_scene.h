#pragma once

// The first scene of the game, after the framework's logo: the maker's logo fades in over one second, shows
// until 3.5 s and fades out until 4 s, then the title opens. Releasing Escape, Space or the left mouse button
// before 3.5 s skips to the fade-out. The logo keeps the window centre of the moment the scene was built.

#include "moravel/game/mv_game_scene.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/graphics/mv_sprite.h"

namespace Vantorra
{

class SplashScene : public Moravel::Game::GameScene
{
public:
    static constexpr Moravel::Core::uint32 kFadeInEnd = 1000;
    static constexpr Moravel::Core::uint32 kFadeOutStart = 3500;
    static constexpr Moravel::Core::uint32 kSplashEnd = 4000;
    // The maker's logo.
    static const char* const kLogoFile;

    SplashScene();
    ~SplashScene() override;

    void OnUpdate(float deltaTime) override;
    void OnRender() override;
    void OnSimulate() override;
    void OnOpen() override;
    void OnClose() override;

    const Moravel::Game::GameTimer& GetElapsed() const { return mElapsed; }
    const Moravel::Graphics::Sprite& GetLogo() const { return mLogo; }

private:
    Moravel::Graphics::Sprite mLogo;
    Moravel::Game::GameTimer mElapsed;
    Moravel::Game::InputAction mSkipAction;
};

} // namespace Vantorra
