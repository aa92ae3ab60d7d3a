/*
 * Fades the victory text with two countdown timers that OnSimulate advances one step at a time. A
 * timer above zero means its fade is still running. One action gathers every input that continues,
 * and it is read only while the fade-out timer is zero. A press starts that timer, and its last
 * step asks the scene manager for the title. OnOpen rearms both timers, so each opening starts
 * with a fresh fade-in.
 */
#include "scenes/game_victory_scene.h"

#include "game/menu_navigation.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/graphics/mv_color.h"
#include "moravel/graphics/mv_text.h"
#include "scenes/scene_manager.h"

namespace Vantorra
{

using Moravel::Graphics::Color;

GameVictoryScene::GameVictoryScene() : mFadeInTimer(kFadeLength), mFadeOutTimer(0)
{
    mContinueAction.AddKeyBinding(Moravel::Application::Escape);
    mContinueAction.AddKeyBinding(Moravel::Application::Space);
    mContinueAction.AddKeyBinding(Moravel::Application::LeftMouse);
    AddMenuChooseButtons(mContinueAction);
    AddMenuBackButtons(mContinueAction);
    AddMenuPadButton(mContinueAction, Moravel::System::Unstable::PadStart, kNoRawButton);

    Moravel::Graphics::Text* text = new Moravel::Graphics::Text("You Win!", "", 85.0f);
    text->SetOrigin(Moravel::Graphics::Center, Moravel::Math::Vector2{0.0f, 0.0f});
    text->SetPosition(Moravel::Graphics::ScreenCenter());
    AddManagedGraphic(text);
}

GameVictoryScene::~GameVictoryScene() {}

void GameVictoryScene::OnUpdate(float deltaTime)
{
    Moravel::Game::GameScene::OnUpdate(deltaTime);
}

void GameVictoryScene::OnRender()
{
    Moravel::Game::GameScene::OnRender();
}

void GameVictoryScene::OnSimulate()
{
    const Color transparent(Moravel::Graphics::Transparent);
    const Color white(Moravel::Graphics::White);
    const Moravel::Game::GameTimer fadeLength(kFadeLength);

    if (!mFadeInTimer.IsZero())
    {
        // The timer counts down, so the blend starts at its second colour: 500 ms left gives
        // transparent, 125 ms left is a quarter transparent.
        SetColor(Color::Lerp(white, transparent, mFadeInTimer.GetPercentageOf(fadeLength)));
        if (mFadeInTimer.DecrementStep())
        {
            SetColor(white);
        }
    }

    if (mFadeOutTimer.IsZero())
    {
        if (mContinueAction.IsPressed())
        {
            mFadeOutTimer = fadeLength;
        }
    }
    else
    {
        // A press during the fade-in leaves both timers running; this colour is set later in the
        // step, so it replaces the fade-in's.
        SetColor(Color::Lerp(transparent, white, mFadeOutTimer.GetPercentageOf(fadeLength)));
        if (mFadeOutTimer.DecrementStep())
        {
            SetColor(transparent);
            SceneManager::ChangeToScene(kTitleScene);
        }
    }

    Moravel::Game::GameScene::OnSimulate();
}

void GameVictoryScene::OnOpen()
{
    Moravel::Game::GameScene::OnOpen();
    mFadeInTimer = Moravel::Game::GameTimer(kFadeLength);
    mFadeOutTimer = Moravel::Game::GameTimer(0);
    SetColor(Color(Moravel::Graphics::Transparent));
}

void GameVictoryScene::OnClose()
{
    Moravel::Game::GameScene::OnClose();
}

} // namespace Vantorra
