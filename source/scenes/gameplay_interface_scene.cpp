#include "scenes/gameplay_interface_scene.h"

#include "corsaline/corsaline_core.h"
#include "entities_2d/settings_screen_entity.h"
#include "game/menu_navigation.h"
#include "game/track_manager.h"
#include "moravel/express/graphics/mvx_nine_slice.h"
#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/graphics/mv_text_font.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scene_manager.h"
#include "user_interface/interface_look.h"

namespace Vantorra
{

namespace
{

namespace Unstable = MoravelExpress::Interface::Unstable;
using MoravelExpress::Graphics::ShadowedText;

const Moravel::Graphics::PixelSpace kInterfaceWidth = 1920;
const Moravel::Graphics::PixelSpace kInterfaceHeight = 1080;
const Unstable::PixelSpace kColumnSpacing = 20;
const Unstable::PixelPoint kPauseColumnTop(960, 450);
const Unstable::PixelPoint kFinishColumnTop(960, 550);
// The overlay panel's size.
const Unstable::PixelPoint kOverlayPanelSize(500, 500);
const Moravel::Math::Vector2 kPanelCenter{960.0f, 540.0f};
const Moravel::Math::Vector2 kTitlePosition{960.0f, 340.0f};
const Moravel::Math::Vector2 kTimeLinePosition{960.0f, 480.0f};
const Moravel::Math::Vector2 kBestLinePosition{960.0f, 520.0f};
const Moravel::Graphics::Color kShadowColor(0xFF202020u);
const float kTitleSize = 62.0f;
const float kLineSize = 32.0f;
const float kPerfectSize = 60.0f;
// The perfect stamp's centre lies this far inside the panel's top-right corner, turned this much.
const float kPerfectInset = 30.0f;
const float kPerfectRotation = 25.0f;
const char* const kSettingsScreenType = "SettingsScreenEntity";
const char* const kNotSavedText = "Progress not saved!";
const float kNotSavedSize = 26.0f;
const Moravel::Math::Vector2 kNotSavedPosition{960.0f, 415.0f};
const Moravel::Graphics::Color kNotSavedColor(0xFFE14949u);

ShadowedText* CreateCenteredText(const std::string& text, float size, const Moravel::Math::Vector2& position)
{
    ShadowedText* shadowed = new ShadowedText(text, Moravel::Graphics::BuiltInFontName, kShadowColor, size);
    shadowed->SetOrigin(Moravel::Graphics::Center, Moravel::Math::Vector2{0.0f, 0.0f});
    shadowed->SetPosition(position);
    return shadowed;
}

GameplayScene* GetGameplayScene()
{
    return SceneManager::GetScene<GameplayScene>(kGameplayScene);
}

} // namespace

GameplayInterfaceScene::GameplayInterfaceScene()
    : BaseInterfaceScene(kInterfaceWidth, kInterfaceHeight, kAlignCenter),
      mPauseScreen(kColumnSpacing, kPauseColumnTop), mFinishScreen(kColumnSpacing, kFinishColumnTop),
      mPerfectText("PERFECT!", Moravel::Graphics::BuiltInFontName, kPerfectSize),
      mFinishExitButton("settings", "Exit"), mFinishRestartButton("restart", "Restart"),
      mNextLevelButton("next", "Next Level"), mPauseExitButton("settings", "Exit"),
      mPauseRestartButton("restart", "Restart"), mContinueButton("play", "Continue"),
      mSettingsButton("settings", "Settings"), mFinishShown(false)
{
    mPauseRenderer.SetRoot(&mPauseScreen);
    mFinishRenderer.SetRoot(&mFinishScreen);

    mPauseScreen.AddElement(mContinueButton);
    mPauseScreen.AddElement(mPauseRestartButton);
    mPauseScreen.AddElement(mSettingsButton);
    mPauseScreen.AddElement(mPauseExitButton);
    mFinishScreen.AddElement(mNextLevelButton);
    mFinishScreen.AddElement(mFinishRestartButton);
    mFinishScreen.AddElement(mFinishExitButton);

    mContinueButton.SetFunctionCallback([this]() { ResumeRace(); });
    mPauseRestartButton.SetFunctionCallback([this]() { RestartRace(); });
    mFinishRestartButton.SetFunctionCallback([this]() { RestartRace(); });
    mSettingsButton.SetFunctionCallback([this]() { OpenSettings(); });
    mNextLevelButton.SetFunctionCallback([this]() { GoToNextTrack(); });
    mPauseExitButton.SetFunctionCallback([this]() { ExitToTitle(); });
    mFinishExitButton.SetFunctionCallback([this]() { ExitToTitle(); });

    HideOverlays();
    AddGraphic(mPauseList);
    AddGraphic(mFinishList);
}

GameplayInterfaceScene::~GameplayInterfaceScene()
{
    RemoveAllEntities();
    RemoveGraphic(&mFinishList);
    RemoveGraphic(&mPauseList);
}

void GameplayInterfaceScene::HideOverlays()
{
    mFinishShown = false;
    mPauseList.SetVisible(false);
    mFinishList.SetVisible(false);
    SetVisible(false);
}

Moravel::Graphics::Graphic& GameplayInterfaceScene::BuildOverlayBase(Moravel::Graphics::GraphicList& list,
                                                                      const char* title)
{
    list.ClearGraphics();
    MoravelExpress::Graphics::NineSlice* panel =
        new MoravelExpress::Graphics::NineSlice(Interface::kInterfaceSheet, "nine", kOverlayPanelSize.x, kOverlayPanelSize.y);
    panel->SetOrigin(Moravel::Graphics::Center, Moravel::Math::Vector2{0.0f, 0.0f});
    panel->SetPosition(kPanelCenter);
    list.AddManagedGraphic(panel);
    list.AddManagedGraphic(CreateCenteredText(title, kTitleSize, kTitlePosition));
    return *panel;
}

void GameplayInterfaceScene::ShowPause()
{
    mFinishShown = false;
    mContinueButton.SetState(Unstable::Focused);
    BuildOverlayBase(mPauseList, "Game Paused!");
    mPauseList.AddGraphic(mPauseRenderer);
    mPauseList.SetVisible(true);
    SetActive(true);
    SetVisible(true);
}

void GameplayInterfaceScene::ShowFinish(Moravel::Core::uint32 timeMs, int trackNumber, bool showPerfect)
{
    mFinishShown = true;
    mNextLevelButton.SetState(Unstable::Focused);
    const Moravel::Graphics::Graphic& panel = BuildOverlayBase(mFinishList, "Victory!");

    const Moravel::Core::uint32 best = TrackManager::GetBestTime(trackNumber);
    mFinishList.AddManagedGraphic(
        CreateCenteredText("Time: " + Corsaline::Core::TimeToString(timeMs), kLineSize, kTimeLinePosition));
    mFinishList.AddManagedGraphic(
        CreateCenteredText("Best: " + Corsaline::Core::TimeToString(best), kLineSize, kBestLinePosition));
    mFinishList.AddGraphic(mFinishRenderer);
    mFinishList.SetVisible(true);

    mPerfectText.SetVisible(showPerfect);
    mPerfectText.SetColor(Moravel::Graphics::Color(Moravel::Graphics::Purple));
    mPerfectText.SetOrigin(Moravel::Graphics::Center, Moravel::Math::Vector2{0.0f, 0.0f});
    const Moravel::Math::Vector2& panelCenter = panel.GetPosition();
    mPerfectText.SetPosition(panelCenter.x + static_cast<float>(kOverlayPanelSize.x) / 2.0f - kPerfectInset,
                             panelCenter.y - static_cast<float>(kOverlayPanelSize.y) / 2.0f + kPerfectInset);
    mPerfectText.SetRotation(kPerfectRotation);
    mFinishList.AddGraphic(mPerfectText);

    SetActive(true);
    SetVisible(true);
}

void GameplayInterfaceScene::ShowProgressNotSaved()
{
    // Between the title and the time line, in the panel's inner width, in the colour of a penalty.
    ShadowedText* line = CreateCenteredText(kNotSavedText, kNotSavedSize, kNotSavedPosition);
    line->SetColor(kNotSavedColor);
    mFinishList.AddManagedGraphic(line);
}

bool GameplayInterfaceScene::IsSettingsScreenOpen() const
{
    return !GetEntitiesByType(kSettingsScreenType).empty();
}

void GameplayInterfaceScene::OnUpdate(float deltaTime)
{
    BaseInterfaceScene::OnUpdate(deltaTime);
    if (IsSettingsScreenOpen())
    {
        return;
    }
    const bool finishVisible = mFinishList.IsVisible();
    if (!finishVisible && !mPauseList.IsVisible())
    {
        return;
    }
    if (nullptr == Unstable::FindFocusedElement())
    {
        (finishVisible ? mNextLevelButton : mContinueButton).SetState(Unstable::Focused);
    }
    UpdateInterface(GetInterfaceInput(), mFinishShown ? mFinishScreen : mPauseScreen);
}

void GameplayInterfaceScene::OnRender()
{
    BaseInterfaceScene::OnRender();
}

void GameplayInterfaceScene::OnSimulate()
{
    BaseInterfaceScene::OnSimulate();
}

void GameplayInterfaceScene::OnOpen()
{
    BaseInterfaceScene::OnOpen();
}

void GameplayInterfaceScene::OnClose()
{
    BaseInterfaceScene::OnClose();
}

void GameplayInterfaceScene::ResumeRace()
{
    PlayInterfaceSelectSound();
    if (GameplayScene* gameplay = GetGameplayScene())
    {
        gameplay->Resume();
    }
    HideOverlays();
}

void GameplayInterfaceScene::RestartRace()
{
    PlayInterfaceSelectSound();
    if (GameplayScene* gameplay = GetGameplayScene())
    {
        gameplay->Restart();
    }
    HideOverlays();
}

void GameplayInterfaceScene::GoToNextTrack()
{
    PlayInterfaceSelectSound();
    if (GameplayScene* gameplay = GetGameplayScene())
    {
        gameplay->GoToNextTrack();
    }
    HideOverlays();
}

void GameplayInterfaceScene::ExitToTitle()
{
    PlayInterfaceSelectSound();
    SceneManager::ChangeToScene(kTitleScene);
    HideOverlays();
}

void GameplayInterfaceScene::OpenSettings()
{
    PlayInterfaceSelectSound();
    SettingsScreenEntity* settings = new SettingsScreenEntity();
    settings->SetForPauseScreen(true);
    AddEntity(settings);
}

} // namespace Vantorra
