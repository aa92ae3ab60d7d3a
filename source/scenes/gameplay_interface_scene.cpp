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
#include "user_interface/text_fitting.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
// The overlay panel's size. Its top edge and width are kept; it grows downwards when its buttons need
// more room than our fonts leave them (see CreatePanel).
const Unstable::PixelPoint kOverlayPanelSize(500, 500);
const Moravel::Math::Vector2 kPanelCenter{960.0f, 540.0f};
const float kOverlayPanelTop = kPanelCenter.y - static_cast<float>(kOverlayPanelSize.y) * 0.5f;
// Texts on the panel stay inside its border line with a margin.
const float kPanelTextWidth =
    static_cast<float>(kOverlayPanelSize.x) - 2.0f * (Vantorra::kPanelBorderInset + Vantorra::kPanelMargin);
const Moravel::Math::Vector2 kTitlePosition{960.0f, 340.0f};
// The result lines (the run's time, the track's best) stand from here down, this far apart.
const Moravel::Math::Vector2 kFirstResultPosition{960.0f, 480.0f};
const float kResultSpacing = 40.0f;
// The least room between a text and what stands above or below it.
const float kStackGap = 12.0f;
const Moravel::Graphics::Color kOverlayTextShadowColor(0xFF202020u);
const float kTitleSize = 62.0f;
const float kLineSize = 32.0f;
const float kPerfectSize = 60.0f;
const float kPerfectRotation = 25.0f;
// A string of its own: the race asks for it twice a frame, and a name this long would be copied to the heap.
const std::string kOverlaySettingsScreenType = "SettingsScreenEntity";
const char* const kNotSavedText = "Progress not saved!";
// The pause overlay's hints: a row under the buttons, as high as their icons.
const float kPauseHintGap = 24.0f;
const float kHintHeight = 36.0f;
const float kHintSpacing = 48.0f;
const float kNotSavedSize = 26.0f;
const Moravel::Graphics::Color kNotSavedColor(0xFFE14949u);

// A panel text centred on its point, scaled down when it is wider than the panel leaves room for.
ShadowedText* CreateCenteredText(const std::string& text, float size, const Moravel::Math::Vector2& position)
{
    ShadowedText* shadowed =
        new ShadowedText(text, Moravel::Graphics::BuiltInFontName, kOverlayTextShadowColor, size);
    shadowed->SetOrigin(Moravel::Graphics::Center, Moravel::Math::Vector2{0.0f, 0.0f});
    shadowed->SetPosition(position);
    Vantorra::Interface::FitTextWidth(*shadowed, kPanelTextWidth, 1.0f);
    return shadowed;
}

// The panel reaching down to hold everything down to contentBottom inside its border, never shorter than
// the layout's 500 pixels. Its top edge stays where the layout puts it.
MoravelExpress::Graphics::NineSlice* CreatePanel(float contentBottom)
{
    const float height = std::max(
        static_cast<float>(kOverlayPanelSize.y),
        std::ceil(contentBottom + Vantorra::kPanelMargin + Vantorra::kPanelBorderInset - kOverlayPanelTop));
    auto* panel = new MoravelExpress::Graphics::NineSlice(Vantorra::Interface::kInterfaceSheet, "nine",
                                                          kOverlayPanelSize.x,
                                                          static_cast<Moravel::Graphics::PixelSpace>(height));
    panel->SetOrigin(Moravel::Graphics::Center, Moravel::Math::Vector2{0.0f, 0.0f});
    panel->SetPosition(kPanelCenter.x, kOverlayPanelTop + height * 0.5f);
    return panel;
}

// The rectangle the elements of a column take.
Vantorra::Interface::TextBox ColumnBox(const Unstable::Screen& column)
{
    Vantorra::Interface::TextBox box;
    bool first = true;
    for (size_t index = 0; index < column.GetElementCount(); ++index)
    {
        const Unstable::Element* element = column.GetElement(index);
        const Unstable::PixelPoint at = element->GetPixelPosition();
        const float left = static_cast<float>(at.x);
        const float top = static_cast<float>(at.y);
        box.left = first ? left : std::min(box.left, left);
        box.top = first ? top : std::min(box.top, top);
        const float width = static_cast<float>(element->GetWidth());
        const float height = static_cast<float>(element->GetHeight());
        box.right = first ? left + width : std::max(box.right, left + width);
        box.bottom = first ? top + height : std::max(box.bottom, top + height);
        first = false;
    }
    return box;
}

// The bottom edge of a column's last element.
float ColumnBottom(const Unstable::Element& last)
{
    return static_cast<float>(last.GetPixelPosition().y) + static_cast<float>(last.GetHeight());
}

// Where a turned text goes and how large it is.
struct TurnedPlacement
{
    float scale;
    Moravel::Math::Vector2 position;
};

// Places a text turned by the degrees (counter-clockwise on screen: its glyphs rise to the right) in the
// lower right of the room, as large as it can be up to its own size, clear by `gap` of the box above that
// stands at the room's top left. Two ways are tried and the larger wins: the text wholly below that box,
// or rising beside it with its upper edge passing below the box's lower right corner.
TurnedPlacement PlaceRisingText(const Moravel::Graphics::Text& text, float degrees,
                                const Vantorra::Interface::TextBox& room,
                                const Vantorra::Interface::TextBox& above, float gap)
{
    const Moravel::Graphics::TextInkBounds ink = text.GetInkBounds();
    if (ink.IsEmpty())
    {
        return TurnedPlacement{1.0f, Moravel::Math::Vector2{room.right, room.bottom}};
    }
    const float radians = degrees * 3.14159265f / 180.0f;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    // Half the glyph box, and its centre from the point the text turns about, at full size.
    const float halfLength = static_cast<float>(ink.right - ink.left) * 0.5f;
    const float halfThickness = static_cast<float>(ink.bottom - ink.top) * 0.5f;
    const float offsetX = static_cast<float>(ink.left + ink.right) * 0.5f - text.GetOrigin().x;
    const float offsetY = static_cast<float>(ink.top + ink.bottom) * 0.5f - text.GetOrigin().y;
    // Half the width and height of the rectangle around the turned glyphs, per unit of scale.
    const float halfWidth = halfLength * cosine + halfThickness * sine;
    const float halfHeight = halfLength * sine + halfThickness * cosine;

    const float cornerX = above.right + gap;
    const float cornerY = above.bottom + gap;
    const float under = (room.bottom - cornerY) / (2.0f * halfHeight);
    const float beside = (sine * (room.right - cornerX) + cosine * (room.bottom - cornerY)) /
                         (sine * halfWidth + cosine * halfHeight + halfThickness);
    const float scale = std::max(
        0.0f, std::min({1.0f, std::max(under, beside), (room.bottom - room.top) / (2.0f * halfHeight),
                        (room.right - room.left) / (2.0f * halfWidth)}));
    const float centreX = room.right - scale * halfWidth;
    const float centreY = room.bottom - scale * halfHeight;
    // From the glyphs' centre back to the point the text turns about.
    const float turnedX = (offsetX * cosine + offsetY * sine) * scale;
    const float turnedY = (offsetY * cosine - offsetX * sine) * scale;
    return TurnedPlacement{scale, Moravel::Math::Vector2{centreX - turnedX, centreY - turnedY}};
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
      mFinishExitButton("exit", "Exit"), mFinishRestartButton("restart", "Restart"),
      mNextLevelButton("next", "Next Level"), mPauseExitButton("exit", "Exit"),
      mPauseRestartButton("restart", "Restart"), mContinueButton("play", "Continue"),
      mSettingsButton("settings", "Settings"), mChooseHint("Choose", "enter", "360_a"),
      mResumeHint("Continue", "esc", "360_b"), mFinishShown(false), mDrawnSettings(nullptr)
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
    // Over everything else, hidden until Next Level is chosen.
    AddGraphic(mLoadingNotice);
    for (InterfaceControlLabel* hint : {&mChooseHint, &mResumeHint})
    {
        hint->SetCaptionColor(kPanelTextColor);
    }
}

GameplayInterfaceScene::~GameplayInterfaceScene()
{
    RemoveAllEntities();
    RemoveGraphic(&mLoadingNotice);
    mPauseList.RemoveGraphic(&mChooseHint);
    mPauseList.RemoveGraphic(&mResumeHint);
    RemoveGraphic(&mFinishList);
    RemoveGraphic(&mPauseList);
}

void GameplayInterfaceScene::PlacePauseHints(float middle)
{
    // Side by side under the buttons, centred on the panel.
    const float choose = static_cast<float>(mChooseHint.GetPixelWidth());
    const float resume = static_cast<float>(mResumeHint.GetPixelWidth());
    const float left = kPanelCenter.x - (choose + kHintSpacing + resume) * 0.5f;
    mChooseHint.CenterOn(left + choose * 0.5f, middle);
    mResumeHint.CenterOn(left + choose + kHintSpacing + resume * 0.5f, middle);
    // Graphics of the pause list (the race clears this scene's entities when it opens), drawn over the
    // panel; the list's update keeps their pictures on the device in use.
    mPauseList.AddGraphic(mChooseHint);
    mPauseList.AddGraphic(mResumeHint);
}

void GameplayInterfaceScene::HideOverlays()
{
    mFinishShown = false;
    mNextTrackChosen = false;
    mLoadingNotice.Hide();
    mPauseList.SetVisible(false);
    mFinishList.SetVisible(false);
    SetVisible(false);
}

const ShadowedText& GameplayInterfaceScene::BuildOverlayBase(Moravel::Graphics::GraphicList& list,
                                                             const char* title, float contentBottom)
{
    list.ClearGraphics();
    list.AddManagedGraphic(CreatePanel(contentBottom));
    ShadowedText* shadowed = CreateCenteredText(title, kTitleSize, kTitlePosition);
    list.AddManagedGraphic(shadowed);
    return *shadowed;
}

void GameplayInterfaceScene::ShowPause()
{
    mFinishShown = false;
    mContinueButton.SetState(Unstable::Focused);
    const float hintsMiddle = ColumnBottom(mPauseExitButton) + kPauseHintGap + kHintHeight * 0.5f;
    BuildOverlayBase(mPauseList, "Game Paused!", hintsMiddle + kHintHeight * 0.5f);
    mPauseList.AddGraphic(mPauseRenderer);
    mPauseList.SetVisible(true);
    PlacePauseHints(hintsMiddle);
    SetActive(true);
    SetVisible(true);
}

void GameplayInterfaceScene::ShowFinish(Moravel::Core::uint32 timeMs, int trackNumber, bool showPerfect)
{
    mFinishTime = timeMs;
    mFinishTrack = trackNumber;
    mFinishPerfect = showPerfect;
    BuildFinish(false);
}

void GameplayInterfaceScene::ShowProgressNotSaved()
{
    BuildFinish(true);
}

void GameplayInterfaceScene::BuildFinish(bool progressNotSaved)
{
    const bool showPerfect = mFinishPerfect;
    mFinishShown = true;
    mNextLevelButton.SetState(Unstable::Focused);

    // The result lines, one under the other; the buttons follow below the last of them.
    const Moravel::Core::uint32 best = TrackManager::GetBestTime(mFinishTrack);
    struct ResultLine
    {
        std::string text;
        float size;
    };
    std::vector<ResultLine> results = {{"Time: " + Corsaline::Core::TimeToString(mFinishTime), kLineSize},
                                       {"Best: " + Corsaline::Core::TimeToString(best), kLineSize}};
    if (progressNotSaved)
    {
        results.insert(results.begin(), ResultLine{kNotSavedText, kNotSavedSize});
    }
    std::vector<ShadowedText*> lines;
    float resultsBottom = 0.0f;
    for (size_t i = 0; i < results.size(); ++i)
    {
        const Moravel::Math::Vector2 at{kFirstResultPosition.x,
                                        kFirstResultPosition.y + kResultSpacing * static_cast<float>(i)};
        lines.push_back(CreateCenteredText(results[i].text, results[i].size, at));
        resultsBottom = std::max(resultsBottom, Interface::GetInkBox(*lines.back()).bottom);
    }
    if (progressNotSaved)
    {
        // In the colour of a penalty: the player should notice it.
        lines.front()->SetColor(kNotSavedColor);
    }
    PlaceFinishColumn(resultsBottom + kStackGap);

    const ShadowedText& title = BuildOverlayBase(mFinishList, "Victory!", ColumnBottom(mFinishExitButton));
    for (ShadowedText* line : lines)
    {
        mFinishList.AddManagedGraphic(line);
    }
    mFinishList.AddGraphic(mFinishRenderer);
    mFinishList.SetVisible(true);

    mPerfectText.SetVisible(showPerfect);
    mPerfectText.SetColor(Moravel::Graphics::Color(Moravel::Graphics::Purple));
    mPerfectText.SetOrigin(Moravel::Graphics::Center, Moravel::Math::Vector2{0.0f, 0.0f});
    mPerfectText.SetRotation(kPerfectRotation);
    std::vector<Interface::TextBox> below;
    for (const ShadowedText* line : lines)
    {
        below.push_back(Interface::GetInkBox(*line));
    }
    below.push_back(ColumnBox(mFinishScreen));
    PlacePerfectStamp(Interface::GetInkBox(title), below);
    mFinishList.AddGraphic(mPerfectText);

    SetActive(true);
    SetVisible(true);
}

void GameplayInterfaceScene::PlaceFinishColumn(float lowestTop)
{
    // The column keeps the layout's top unless the results reach below it.
    const float top = std::max(static_cast<float>(kFinishColumnTop.y), std::ceil(lowestTop));
    float y = top;
    for (Unstable::Element* button : {static_cast<Unstable::Element*>(&mNextLevelButton),
                                      static_cast<Unstable::Element*>(&mFinishRestartButton),
                                      static_cast<Unstable::Element*>(&mFinishExitButton)})
    {
        button->SetPixelPosition(button->GetPixelPosition().x, static_cast<Unstable::PixelSpace>(y));
        y += static_cast<float>(button->GetHeight() + kColumnSpacing);
    }
}

void GameplayInterfaceScene::PlacePerfectStamp(const Interface::TextBox& above,
                                               const std::vector<Interface::TextBox>& below)
{
    // As near the panel's top-right corner as the stamp can stand while it keeps clear of the title and of
    // the results and buttons below, turned, and as large as the room there allows.
    const float halfPanel = static_cast<float>(kOverlayPanelSize.x) * 0.5f;
    const float inset = kPanelBorderInset + kPanelMargin;
    Interface::TextBox room;
    room.left = kPanelCenter.x - halfPanel + inset;
    room.right = kPanelCenter.x + halfPanel - inset;
    room.top = kOverlayPanelTop + inset;
    room.bottom = room.top + static_cast<float>(kOverlayPanelSize.y);
    for (const Interface::TextBox& box : below)
    {
        room.bottom = std::min(room.bottom, box.top - kStackGap);
    }
    const TurnedPlacement placement = PlaceRisingText(mPerfectText, kPerfectRotation, room, above, kStackGap);
    mPerfectText.SetScale(placement.scale);
    mPerfectText.SetPosition(placement.position);
}

bool GameplayInterfaceScene::IsSettingsScreenOpen() const
{
    return !GetEntitiesByType(kOverlaySettingsScreenType).empty();
}

const SettingsScreenEntity* GameplayInterfaceScene::FindSettingsScreen() const
{
    for (const Moravel::Game::Entity* entity : GetEntitiesByType(kOverlaySettingsScreenType))
    {
        if (const auto* settings = dynamic_cast<const SettingsScreenEntity*>(entity))
        {
            return settings;
        }
    }
    return nullptr;
}

const Moravel::Graphics::Graphic* GameplayInterfaceScene::GetWindowBackdrop() const
{
    return nullptr == mDrawnSettings ? nullptr : &mDrawnSettings->GetDimmer();
}

void GameplayInterfaceScene::OnUpdate(float deltaTime)
{
    BaseInterfaceScene::OnUpdate(deltaTime);
    // Kept for this frame's drawing only: the screen may close in the next step.
    mDrawnSettings = FindSettingsScreen();
    if (nullptr != mDrawnSettings)
    {
        return;
    }
    const bool finishVisible = mFinishList.IsVisible();
    if (mNextTrackChosen || (!finishVisible && !mPauseList.IsVisible()))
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
    mDrawnSettings = nullptr;
}

void GameplayInterfaceScene::OnSimulate()
{
    if (mNextTrackChosen)
    {
        NextTrackWhenShown();
    }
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
    GameplayScene* gameplay = GetGameplayScene();
    if (nullptr == gameplay || mNextTrackChosen)
    {
        return;
    }
    const int next = gameplay->GetTrackNumber() + 1;
    if (next > TrackManager::GetNumberOfTracks())
    {
        // After the last track comes the victory scene, which loads no race.
        gameplay->GoToNextTrack();
        HideOverlays();
        return;
    }
    // Loading the next race blocks the loop for as long as it takes: the window shows the notice meanwhile.
    mLoadingNotice.Show(TrackManager::GetTrackTitle(next));
    mNextTrackChosen = true;
}

void GameplayInterfaceScene::NextTrackWhenShown()
{
    GameplayScene* gameplay = GetGameplayScene();
    if (nullptr != gameplay && mLoadingNotice.IsDrawn())
    {
        gameplay->GoToNextTrack();
        HideOverlays();
    }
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
