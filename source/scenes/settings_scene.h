#pragma once

// The settings screen opened from the title: the settings screen entity (Gameplay, Graphics, Audio and
// Controls tabs) over the title picture on a centred interface. When the entity closes itself the scene plays
// the back sound and fades back to the title; its "Credits" button changes to the credits at once. The entity
// is built once, in its title form, and is only lent to the scene while it is open. Fades in and out over
// 500 ms. Main thread only.

#include "entities_2d/settings_screen_entity.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/graphics/mv_sprite.h"
#include "scenes/base_interface_scene.h"

namespace Vantorra
{

class SettingsScene : public BaseInterfaceScene
{
public:
    static constexpr Moravel::Core::uint32 kFadeLength = 500;

    SettingsScene();
    ~SettingsScene() override;

    void OnSimulate() override;
    void OnUpdate(float deltaTime) override;
    void OnRender() override;
    void OnOpen() override;
    void OnClose() override;

    SettingsScreenEntity& GetSettingsScreen() { return mSettingsScreen; }
    const Moravel::Game::GameTimer& GetFadeOutTimer() const { return mFadeOutTimer; }
    bool IsLeaving() const { return mLeaving; }

private:
    Moravel::Game::GameTimer mFadeInTimer;
    Moravel::Game::GameTimer mFadeOutTimer;
    bool mLeaving;
    Moravel::Graphics::Sprite mTitlePicture;
    SettingsScreenEntity mSettingsScreen;
};

} // namespace Vantorra
