/*
 * Plays the logo on one clock, mElapsed, from which OnSimulate derives the colour of the whole
 * scene in each step. Skipping only moves that clock forward, so a skipped splash still leaves
 * through the normal fade-out. OnOpen sets the clock back to zero.
 */
#include "scenes/splash_scene.h"

#include "game/menu_navigation.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/graphics/mv_color.h"
#include "scenes/scene_manager.h"

namespace Vantorra
{

using Moravel::Graphics::Color;

// Constant-initialised from a literal, so the start-up loader's picture table, which copies this
// pointer from another source file, finds it already set.
const char* const SplashScene::kLogoFile = "data/thornwick_logo_512.png";

SplashScene::SplashScene() : mLogo(kLogoFile, 0, 0, 0, 0), mElapsed(0)
{
    mSkipAction.AddKeyBinding(Moravel::Application::Escape);
    mSkipAction.AddKeyBinding(Moravel::Application::Space);
    mSkipAction.AddKeyBinding(Moravel::Application::LeftMouse);
    AddMenuChooseButtons(mSkipAction);
    AddMenuBackButtons(mSkipAction);
    AddMenuPadButton(mSkipAction, Moravel::System::Unstable::PadStart, kNoRawButton);
    mLogo.SetScale(0.5f);
    mLogo.SetOrigin(Moravel::Graphics::Center, Moravel::Math::Vector2{0.0f, 0.0f});
    mLogo.SetPosition(Moravel::Graphics::ScreenCenter());
    AddGraphic(mLogo);
}

SplashScene::~SplashScene()
{
    RemoveGraphic(&mLogo);
}

void SplashScene::OnUpdate(float deltaTime)
{
    Moravel::Game::GameScene::OnUpdate(deltaTime);
}

void SplashScene::OnRender()
{
    Moravel::Game::GameScene::OnRender();
}

void SplashScene::OnSimulate()
{
    Moravel::Game::GameScene::OnSimulate();

    // The time check ignores a release during the fade-out, which would otherwise set the clock
    // back to 3500 and repeat it. A release at 400 ms jumps from 40 percent to the start of the
    // fade-out.
    if (mSkipAction.IsReleased() && mElapsed.GetMilliseconds() < kFadeOutStart)
    {
        mElapsed = Moravel::Game::GameTimer(kFadeOutStart);
    }
    if (mElapsed.IncrementStep(Moravel::Game::GameTimer(kSplashEnd)))
    {
        SceneManager::ChangeToScene(kTitleScene);
    }

    const Moravel::Core::uint32 elapsed = mElapsed.GetMilliseconds();
    const Color transparent(Moravel::Graphics::Transparent);
    const Color white(Moravel::Graphics::White);
    if (elapsed < kFadeInEnd)
    {
        SetColor(Color::Lerp(transparent, white, static_cast<float>(elapsed) / static_cast<float>(kFadeInEnd)));
    }
    else if (elapsed < kFadeOutStart)
    {
        SetColor(white);
    }
    else
    {
        const float fadeLength = static_cast<float>(kSplashEnd - kFadeOutStart);
        // At 3750 ms this gives 250 / 500, halfway to transparent.
        SetColor(Color::Lerp(white, transparent, static_cast<float>(elapsed - kFadeOutStart) / fadeLength));
    }
}

void SplashScene::OnOpen()
{
    Moravel::Game::GameScene::OnOpen();
    SetColor(Color(Moravel::Graphics::Transparent));
    mElapsed = Moravel::Game::GameTimer(0);
}

void SplashScene::OnClose()
{
    Moravel::Game::GameScene::OnClose();
}

} // namespace Vantorra
