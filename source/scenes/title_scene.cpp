/*
 * Builds the title menu and decides where each choice leads. The button callbacks end in one of
 * two ways of leaving: LeaveFor starts a fade-out and OnSimulate changes scene when it ends, while
 * LoadAtOnce shows the loading notice and OnSimulate changes scene once that has been drawn. Both
 * share mNextScene and mLeaving, which OnOpen makes ready again for the next visit. OnUpdate feeds
 * the buttons their input, moves the logo and sets again the text colours that the scene's fade
 * overwrites.
 */
#include "scenes/title_scene.h"

#include "fennick/services/steam_service.h"
#include "game/game_version.h"
#include "game/menu_navigation.h"
#include "game/track_manager.h"
#include "moravel/core/mv_player_file.h"
#include "moravel/graphics/mv_color.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "moravel/graphics/mv_text_font.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scene_manager.h"
#include "scenes/world_island_scene.h"
#include "user_interface/interface_look.h"
#include "user_interface/interface_widgets.h"

#include <algorithm>
#include <cmath>

namespace Vantorra
{

namespace
{

namespace Ui = MoravelExpress::Interface::Unstable;
using Moravel::Graphics::Color;

// Only a starting value: the TitleButton constructor gives both captions their real shadow colours
// straight afterwards.
const Color kFirstShadowColor(0xFF202020u);
// The file notices: dark red text in a light outline reads on the sky and on the clouds of the title picture.
const Color kNoticeColor(0xFF8A1C0Cu);
const Color kNoticeShadowColor(0xFFFFF6E0u);
const float kNoticeTextSize = 28.0f;
const float kNoticeLineHeight = 38.0f;
// From the column's bottom to the middle of the hint under it.
const float kTitleHintGap = 50.0f;

} // namespace

// Constant-initialised from a literal, so the start-up loader's picture table can copy it during
// its own initialisation.
const char* const kTitlePictureFile = "data/textures/title/title_splash.png";

namespace Interface
{

// Maps each interface state to an image and a caption. The normal caption serves the normal and
// disabled states, and the active pair serves both active and focused, so those two look the same.
// The normal sprite alone sets the button's size and the captions' centre, whatever the size of
// the other two sprites.
TitleButton::TitleButton(const std::string& text)
    : mNormalImage(Interface::kInterfaceSheet, "main_button_normal"),
      mActiveImage(Interface::kInterfaceSheet, "main_button_active"),
      mDisabledImage(Interface::kInterfaceSheet, "main_button_disabled"),
      mNormalCaption(text, Moravel::Graphics::BuiltInFontName, kFirstShadowColor, kLabelTextSize),
      mActiveCaption(text, Moravel::Graphics::BuiltInFontName, kFirstShadowColor, kLabelTextSize)
{
    mNormalCaption.SetColor(kLabelColor);
    mNormalCaption.SetShadowColor(kLabelShadowColor);
    mActiveCaption.SetColor(kLabelFocusedColor);
    mActiveCaption.SetShadowColor(kLabelFocusedShadowColor);

    const float centreX = static_cast<float>(mNormalImage.GetPixelWidth()) * 0.5f;
    const float centreY = static_cast<float>(mNormalImage.GetPixelHeight()) * 0.5f;
    for (MoravelExpress::Graphics::ShadowedText* caption : {&mNormalCaption, &mActiveCaption})
    {
        caption->SetOrigin(Moravel::Graphics::Center, kNoOffset);
        caption->SetPosition(centreX, centreY);
    }

    AddGraphic(Ui::Normal, mNormalImage);
    AddGraphic(Ui::Normal, mNormalCaption);
    AddGraphic(Ui::Disabled, mDisabledImage);
    AddGraphic(Ui::Disabled, mNormalCaption);
    for (const Ui::ElementState state : {Ui::Active, Ui::Focused})
    {
        AddGraphic(state, mActiveImage);
        AddGraphic(state, mActiveCaption);
    }
    SetSize(mNormalImage.GetPixelWidth(), mNormalImage.GetPixelHeight());
}

TitleButton::~TitleButton() {}

} // namespace Interface

std::string TitleScene::GetVersionLabelText()
{
    // This screen's build tag stays empty in this edition.
    static const std::string sBuildTag;
    return "Vantorra v" + GetVersionNumberText() + sBuildTag + "-internal2";
}

// The picture and the logo are two regions of one image: the picture takes rows 0 to 1079, and the
// logo's 800 by 498 region starts below it at row 1081. The logo must be positioned before the
// buttons, whose column is worked out from it.
TitleScene::TitleScene()
    : BaseInterfaceScene(1920, 1080, kAlignRight), mFadeInTimer(kFadeLength), mFadeOutTimer(0),
      mVersionLabel(GetVersionLabelText(), "", 24.0f), mTitlePicture(kTitlePictureFile, 0, 0, 1920, 1080),
      mLogo(kTitlePictureFile, 0, 1081, 800, 498), mRaceButton("Race"), mSetupButton("Setup"),
      mExitButton("Exit"), mNextScene(kLevelSelectScene), mLeaving(false), mBobPhase(0.0f)
{
    mInterfaceRenderer.SetRoot(&mScreen);

    mTitlePicture.SetOrigin(Moravel::Graphics::CenterRight, kNoOffset);
    mTitlePicture.SetPosition(1920.0f, 540.0f);
    mLogo.SetOrigin(Moravel::Graphics::TopRight, kNoOffset);
    mLogo.SetPosition(1840.0f, 80.0f);
    mVersionLabel.SetOrigin(Moravel::Graphics::BottomCenter, kNoOffset);
    mVersionLabel.SetPosition(960.0f, 1040.0f);
    mVersionLabel.SetColor(Color(Moravel::Graphics::Black));
    AddGraphic(mTitlePicture);
    ExtendTitlePicture();
    AddGraphic(mLogo);
    AddGraphic(mVersionLabel);

    mQuitAction.AddKeyBinding(Moravel::Application::Escape);
    AddGraphic(mInterfaceRenderer);
    // Over everything else, hidden until the race is chosen.
    AddGraphic(mLoadingNotice);

    // The column stands centred under the logo.
    const int logoCentre = static_cast<int>(mLogo.GetPosition().x - static_cast<float>(mLogo.GetPixelWidth()) * 0.5f);
    // The logo's origin is its top right corner, so its centre is 1840 - 800 / 2 = 1440. A button
    // 300 wide would then start at 1290. The Race button's width places all three.
    const auto x = static_cast<Ui::PixelSpace>(logoCentre - mRaceButton.GetWidth() / 2);
    mScreen.AddElement(mRaceButton, Ui::PixelPoint(x, 642));
    mScreen.AddElement(mSetupButton, Ui::PixelPoint(x, 742));
    mScreen.AddElement(mExitButton, Ui::PixelPoint(x, 842));

    mRaceButton.SetFunctionCallback([this] { OnRace(); });
    mSetupButton.SetFunctionCallback([this] { OnSetup(); });
    mExitButton.SetFunctionCallback([this] { OnExit(); });

    mRaceButton.LinkNeighbor(Ui::Down, &mSetupButton);
    mSetupButton.LinkNeighbor(Ui::Down, &mExitButton);
    // Closes the column into a ring: moving down from Exit arrives at Race.
    mExitButton.LinkNeighbor(Ui::Down, &mRaceButton);
}

TitleScene::~TitleScene()
{
    // The hint and the graphics are members, destroyed before the base class, so the scene has to
    // let go of them here first.
    RemoveAllEntities();
    RemoveGraphic(&mLoadingNotice);
    RemoveGraphic(&mInterfaceRenderer);
    for (const auto& line : mFileNoticeLines)
    {
        RemoveGraphic(line.get());
    }
    RemoveGraphic(&mVersionLabel);
    RemoveGraphic(&mLogo);
    RemoveGraphic(&mTitlePicture);
}

void TitleScene::OnSimulate()
{
    // Asked again in each step until the change is made: a repeated ask changes nothing.
    if (mLoadChosen && mLoadingNotice.IsDrawn())
    {
        SceneManager::ChangeToScene(mNextScene);
    }
    if (StepFades(mFadeInTimer, mFadeOutTimer, kFadeLength))
    {
        SceneManager::ChangeToScene(mNextScene);
    }
    if (mQuitAction.IsPressed())
    {
        SceneManager::QuitGame();
    }
    BaseInterfaceScene::OnSimulate();
}

void TitleScene::ShowHintWhenReady()
{
    // OnUpdate calls this every time; it does nothing until the sheet exists, and nothing again
    // once the hint is built.
    if (mChooseHint || !Moravel::Graphics::SpriteManager::HasSpriteSheet("controls_sheet"))
    {
        return;
    }
    mChooseHint = std::make_unique<InterfaceControlLabel>("Choose", "enter", "360_a");
    // Under the column, centred on it, on the sand of the title picture.
    const float columnMiddle = static_cast<float>(mExitButton.GetPixelPosition().x) +
                               static_cast<float>(mExitButton.GetWidth()) * 0.5f;
    const float columnBottom = static_cast<float>(mExitButton.GetPixelPosition().y + mExitButton.GetHeight());
    mChooseHint->CenterOn(columnMiddle, columnBottom + kTitleHintGap);
    AddUnownedEntity(mChooseHint.get());
}

void TitleScene::OnUpdate(float deltaTime)
{
    ShowHintWhenReady();
    // Once a load is chosen the buttons get no more input. During an ordinary fade-out they still
    // do, which is why LeaveFor and LoadAtOnce check mLeaving.
    if (!mLoadChosen)
    {
        UpdateInterface(GetInterfaceInput(), mScreen);
    }
    mBobPhase += deltaTime * 0.75f;
    // The logo swings 15 units either side of 87.5, from 72.5 to 102.5. With deltaTime in seconds,
    // one swing takes 2 pi / 0.75, about 8.4 seconds.
    mLogo.SetPosition(mLogo.GetPosition().x, 15.0f * std::sin(mBobPhase) + 87.5f);
    mVersionLabel.SetColor(Color(Moravel::Graphics::Black));
    ColorFileNotices();
    // The scene's fade sets every graphic's colour: the hint's caption is black again, fading with the rest.
    if (mChooseHint)
    {
        mChooseHint->SetCaptionColor(Color(GetColor().GetAlpha(), 0.0f, 0.0f, 0.0f));
    }
    BaseInterfaceScene::OnUpdate(deltaTime);
}

void TitleScene::OnOpen()
{
    BaseInterfaceScene::OnOpen();
    mFadeInTimer = Moravel::Game::GameTimer(kFadeLength);
    mFadeOutTimer = Moravel::Game::GameTimer(0);
    SetColor(Color(Moravel::Graphics::Transparent));
    mRaceButton.SetState(Ui::Focused);
    mLeaving = false;
    // Left set, this would have OnSimulate ask for the last chosen world again as soon as the
    // notice counted as drawn.
    mLoadChosen = false;
    mLoadingNotice.Hide();
    ShowFileNoticesOnce();
}

void TitleScene::ShowFileNoticesOnce()
{
    static bool sShown = false;
    // Runs before the check of sShown, so a second opening clears the first one's lines. Each line
    // leaves the scene before clear() destroys it.
    for (const auto& line : mFileNoticeLines)
    {
        RemoveGraphic(line.get());
    }
    mFileNoticeLines.clear();
    if (sShown)
    {
        return;
    }
    sShown = true;
    float y = 40.0f;
    for (const std::string& notice : Moravel::Core::GetPlayerFileNotices())
    {
        // What cannot be saved, the file and what is wrong with it, a line each.
        for (size_t start = 0; start < notice.size();)
        {
            // The last line has no newline after it: find gives npos, which min cuts to the size.
            // For "ab\ncd" the pieces are "ab" (0 to 2) and "cd" (3 to 5), then start is 6 and the
            // loop ends.
            const size_t end = std::min(notice.find('\n', start), notice.size());
            auto line = std::make_unique<MoravelExpress::Graphics::ShadowedText>(
                notice.substr(start, end - start), Moravel::Graphics::BuiltInFontName, kNoticeShadowColor,
                kNoticeTextSize);
            line->SetOrigin(Moravel::Graphics::TopLeft, kNoOffset);
            line->SetPosition(40.0f, y);
            AddGraphic(*line);
            mFileNoticeLines.push_back(std::move(line));
            y += kNoticeLineHeight;
            start = end + 1;
        }
        // Half a line separates notices: after a first notice of two lines, at 40 and 78, the next
        // begins at 116 + 19 = 135.
        y += kNoticeLineHeight * 0.5f;
    }
    // The lines were built with only a shadow colour, so they get their text colour and the
    // scene's current alpha before the first update.
    ColorFileNotices();
}

void TitleScene::ColorFileNotices()
{
    // Fading with the rest of the screen.
    const float alpha = GetColor().GetAlpha();
    for (const auto& line : mFileNoticeLines)
    {
        line->SetColor(Color(alpha, kNoticeColor.GetRed(), kNoticeColor.GetGreen(), kNoticeColor.GetBlue()));
        line->SetShadowColor(Color(alpha, kNoticeShadowColor.GetRed(), kNoticeShadowColor.GetGreen(),
                                   kNoticeShadowColor.GetBlue()));
    }
}

void TitleScene::LeaveFor(SceneIdentifier nextScene)
{
    // A choice made during the fade-out replaces the target but not the timer: 200 ms into the
    // fade, the new scene still follows after the remaining 300 ms.
    mNextScene = nextScene;
    if (!mLeaving)
    {
        mLeaving = true;
        mFadeOutTimer = Moravel::Game::GameTimer(kFadeLength);
    }
}

void TitleScene::OnRace()
{
    PlayInterfaceSelectSound();
    const std::string name = TrackManager::GetPlayerName();
    // With Steam connected the name is not checked; otherwise an empty name and the default one
    // both count as not chosen yet.
    if (!Fennick::SteamService::IsConnected() && (name.empty() || name == TrackManager::GetDefaultPlayerName()))
    {
        LeaveFor(kPlayerNameScene);
    }
    else if (TrackManager::IsTrackCompleted(1))
    {
        // Set before the change is asked for, so the choice is in place when the island is opened.
        WorldIslandScene::SetChildScene(kLevelSelectScene);
        LoadAtOnce(kWorldIslandScene, std::string());
    }
    else
    {
        LoadAtOnce(kGameplayScene, TrackManager::GetTrackTitle(GameplayScene::FindTrackOfNextRace()));
    }
}

void TitleScene::LoadAtOnce(SceneIdentifier nextScene, const std::string& detail)
{
    // A fade-out already under way keeps its target; unlike LeaveFor, a world load does not
    // replace it.
    if (mLeaving)
    {
        return;
    }
    // Building and opening a world blocks the loop for as long as the load takes: the window shows the notice
    // meanwhile, at full strength, instead of a fade to black before the wait.
    mLeaving = true;
    mLoadChosen = true;
    mNextScene = nextScene;
    mLoadingNotice.Show(detail);
    // Race may be chosen while the title is still fading in. Clearing both timers and setting
    // white ends that fade, so the notice is not drawn half transparent.
    mFadeInTimer = Moravel::Game::GameTimer(0);
    mFadeOutTimer = Moravel::Game::GameTimer(0);
    SetColor(Color(Moravel::Graphics::White));
}

void TitleScene::OnSetup()
{
    PlayInterfaceSelectSound();
    LeaveFor(kSettingsScene);
}

void TitleScene::OnExit()
{
    PlayInterfaceBackSound();
    // Does not go through LeaveFor, so no fade-out starts and mNextScene stays as it was.
    SceneManager::QuitGame();
}

} // namespace Vantorra
