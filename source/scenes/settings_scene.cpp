/*
 * Runs the settings screen entity as a scene of its own and returns to the title when the entity
 * is gone. OnOpen lends the entity to the scene and restarts both fades, OnSimulate notices its
 * absence and starts the fade-out, and the scene changes once StepFades returns true.
 */
#include "scenes/settings_scene.h"

#include "moravel/graphics/mv_color.h"
#include "scenes/scene_manager.h"
#include "user_interface/interface_look.h"

namespace Vantorra
{

namespace
{

using Moravel::Graphics::Color;

const char* const kSettingsScreenType = "SettingsScreenEntity";

} // namespace

SettingsScene::SettingsScene()
    : BaseInterfaceScene(1920, 1080, kAlignCenter), mFadeInTimer(kFadeLength), mFadeOutTimer(0), mLeaving(false),
      mTitlePicture("data/textures/title/title_splash.png", 0, 0, 1920, 1080)
{
    mSettingsScreen.SetForPauseScreen(false);
    AddGraphic(mTitlePicture);
    ExtendTitlePicture();
}

SettingsScene::~SettingsScene()
{
    RemoveEntities("");
    // Members are destroyed before the base class, so the picture leaves the scene's graphics
    // while it still exists.
    RemoveGraphic(&mTitlePicture);
}

void SettingsScene::OnSimulate()
{
    if (StepFades(mFadeInTimer, mFadeOutTimer, kFadeLength))
    {
        SceneManager::ChangeToScene(kTitleScene);
    }
    // The settings screen takes itself out of the scene when the player leaves it.
    if (!mLeaving && GetEntitiesByType(kSettingsScreenType).empty())
    {
        PlayInterfaceBackSound();
        mFadeOutTimer = Moravel::Game::GameTimer(kFadeLength);
        // Without this flag the entity's absence would restart the sound and the 500 ms fade in
        // every later step.
        mLeaving = true;
    }
    BaseInterfaceScene::OnSimulate();
}

void SettingsScene::OnUpdate(float deltaTime)
{
    mTitlePicture.SetOrigin(Moravel::Graphics::Center, Moravel::Math::Vector2{0.0f, 0.0f});
    mTitlePicture.SetPosition(960.0f, 540.0f);
    BaseInterfaceScene::OnUpdate(deltaTime);
}

void SettingsScene::OnRender()
{
    BaseInterfaceScene::OnRender();
}

void SettingsScene::OnOpen()
{
    BaseInterfaceScene::OnOpen();
    AddUnownedEntity(&mSettingsScreen);
    mFadeInTimer = Moravel::Game::GameTimer(kFadeLength);
    mFadeOutTimer = Moravel::Game::GameTimer(0);
    SetColor(Color(Moravel::Graphics::Transparent));
    mLeaving = false;
}

void SettingsScene::OnClose()
{
    RemoveEntities("");
    BaseInterfaceScene::OnClose();
}

} // namespace Vantorra
