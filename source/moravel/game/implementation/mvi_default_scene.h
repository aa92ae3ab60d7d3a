#pragma once

// The framework's logo scene: runs while no game scene is current, shows the logo in the middle
// of the screen for 2.5 s of simulation time, plays the built-in jingle after 0.25 s, fades the
// logo out over the last 0.35 s and then changes to the scene it was given. One instance lives
// for the whole program run; the scene switching never opens or closes it.

#include "moravel/game/mv_game_scene.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/graphics/mv_color.h"

namespace mvImplementation
{

class DefaultScene : public Moravel::Game::GameScene
{
public:
    DefaultScene();
    ~DefaultScene() override;

    // Remembers the scene to show after the logo, starts the logo's two countdowns and shows the
    // logo opaque again.
    void SetNextScene(Moravel::Game::GameScene& scene);

    void OnUpdate(float deltaTime) override;
    void OnRender() override;
    void OnSimulate() override;
    void OnOpen() override;

    Moravel::Game::GameScene* GetNextScene() const { return mNextScene; }
    const Moravel::Game::GameTimer& GetDisplayTimer() const { return mDisplayTimer; }
    const Moravel::Game::GameTimer& GetSoundTimer() const { return mSoundTimer; }
    const Moravel::Graphics::Color& GetLogoColor() const { return mColor; }

private:
    friend void ForgetNextScene(const Moravel::Game::GameScene& scene);

    Moravel::Game::GameScene* mNextScene;
    Moravel::Game::GameTimer mDisplayTimer;
    Moravel::Game::GameTimer mSoundTimer;
    Moravel::Graphics::Color mColor;
};

DefaultScene& GetDefaultScene();

// A scene that is being destroyed must not be handed over to after the logo.
void ForgetNextScene(const Moravel::Game::GameScene& scene);

// The logo image (a PNG), generated into the build by tools/logo_generator.
extern const unsigned char theLogoImage[];
extern const std::size_t theLogoImageSize;

} // namespace mvImplementation
