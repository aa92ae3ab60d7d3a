#include "scenes/player_name_scene.h"

#include "entities_2d/control_icon.h"
#include "game/menu_navigation.h"
#include "game/track_manager.h"
#include "scenes/gameplay_scene.h"
#include "moravel/graphics/mv_color.h"
#include "scenes/scene_manager.h"
#include "scenes/world_island_scene.h"
#include "user_interface/interface_look.h"

namespace Vantorra
{

namespace
{

namespace Ui = MoravelExpress::Interface::Unstable;
using Moravel::Graphics::Color;

// A name needs at least this many characters before "Done" can be used.
const size_t kShortestName = 3;

namespace Pads = Moravel::System::Unstable;

// The pad hint's two lines in the names of the pad used last.
struct PadHintLines
{
    const char* first;
    const char* second;
};

PadHintLines PadHintOf(Pads::PadFamily family)
{
    switch (family)
    {
    case Pads::PadFamily::PlayStation:
        return {"Pad: left and right choose a letter,", "Cross adds it, Square deletes one, Triangle clears"};
    case Pads::PadFamily::Unknown:
        return {"Pad: move left and right to a letter,", "choose adds it, Delete and Clear edit"};
    default:
        return {"Pad: left and right choose a letter,", "A adds it, X deletes one, Y clears"};
    }
}

} // namespace

PlayerNameScene::PlayerNameScene()
    : BaseInterfaceScene(1920, 1080, kAlignRight), mFadeInTimer(kFadeLength), mFadeOutTimer(0),
      mTitlePicture("data/textures/title/title_splash.png", 0, 0, 1920, 1080),
      mPromptPicture("data/player_name_prompt.png", 1, 1, 510, 628), mColumn(20, Ui::PixelPoint(1465, 600)),
      mQuestion("What is your name?"), mDoneButton("Done"),
      mKeyboardHint("Keys: type your name, Enter when done", Moravel::Graphics::BuiltInFontName,
                    Color(0xFF202020u), 16.0f),
      mPadHint("Pad: left and right choose a letter,", Moravel::Graphics::BuiltInFontName, Color(0xFF202020u),
               16.0f),
      mPadHintSecondLine("A adds it, X deletes one, Y clears", Moravel::Graphics::BuiltInFontName,
                         Color(0xFF202020u), 16.0f),
      mPadHintFamily(Moravel::System::Unstable::PadFamily::Xbox), mNextScene(kWorldIslandScene),
      mHandingOver(false)
{
    mInterfaceRenderer.SetRoot(&mColumn);
    AddGraphic(mTitlePicture);
    ExtendTitlePicture();
    AddGraphic(mPromptPicture);
    mPromptPicture.SetOrigin(Moravel::Graphics::TopRight, kNoOffset);
    mPromptPicture.SetPosition(1720.0f, 350.0f);

    mBackAction.AddKeyBinding(Moravel::Application::Escape);
    AddMenuBackButtons(mBackAction);
    AddMenuPadButton(mDeleteAction, Moravel::System::Unstable::PadX, kNoRawButton);
    AddMenuPadButton(mClearAction, Moravel::System::Unstable::PadY, kNoRawButton);
    AddGraphic(mInterfaceRenderer);
    mInterfaceRenderer.SetVisible(true);

    mNameBox.SetAlphanumericOnly(true);
    mNameBox.SetMaximumLength(TrackManager::kPlayerNameSize);
    mNameBox.SetText(TrackManager::GetPlayerName());
    // Typing goes in while the box has the focus, from the opening on; Enter in it is "Done".
    mNameBox.SetTypingWhenFocused(true);
    mNameBox.SetFunctionCallback([this] { OnNameEntered(); });

    mColumn.AddElement(mQuestion);
    mColumn.AddElement(mNameBox);
    mColumn.AddElement(mLetterPicker);
    mColumn.AddElement(mDoneButton);
    mDoneButton.SetFunctionCallback([this] { OnDone(); });
    mLetterPicker.SetFunctionCallback([this] { AddPickedLetter(); });
    // Under Done and above the panel's inner border, one line under the other.
    const float hintTop = 908.0f;
    const float hintLine = 20.0f;
    float top = hintTop;
    for (MoravelExpress::Graphics::ShadowedText* hint : {&mKeyboardHint, &mPadHint, &mPadHintSecondLine})
    {
        hint->SetOrigin(Moravel::Graphics::TopCenter, kNoOffset);
        hint->SetPosition(1465.0f, top);
        hint->SetColor(Color(Moravel::Graphics::White));
        AddGraphic(*hint);
        top += hintLine;
    }
    // Over everything else, hidden until Done.
    AddGraphic(mLoadingNotice);
}

PlayerNameScene::~PlayerNameScene()
{
    RemoveGraphic(&mLoadingNotice);
    RemoveGraphic(&mPadHintSecondLine);
    RemoveGraphic(&mPadHint);
    RemoveGraphic(&mKeyboardHint);
    RemoveGraphic(&mInterfaceRenderer);
    RemoveGraphic(&mPromptPicture);
    RemoveGraphic(&mTitlePicture);
}

void PlayerNameScene::OnSimulate()
{
    if (mHandingOver)
    {
        HandOverWhenShown();
        BaseInterfaceScene::OnSimulate();
        return;
    }
    if (StepFades(mFadeInTimer, mFadeOutTimer, kFadeLength))
    {
        SceneManager::ChangeToScene(mNextScene);
    }
    if (mBackAction.IsPressed())
    {
        mNextScene = kTitleScene;
        mFadeOutTimer = Moravel::Game::GameTimer(kFadeLength);
    }
    if (Ui::Focused != mDoneButton.GetState())
    {
        mDoneButton.SetState(mNameBox.GetText().size() >= kShortestName ? Ui::Normal : Ui::Disabled);
    }
    BaseInterfaceScene::OnSimulate();
}

void PlayerNameScene::OnUpdate(float deltaTime)
{
    // Once Done is chosen the name stays as it was stored.
    if (!mHandingOver)
    {
        UpdateInterface(GetInterfaceInput(), mColumn);
        EditWithPad();
    }
    mNameBox.UpdateCaret(deltaTime);
    ShowPadHint(ControlIcon::GetPadFamilyInUse());
    const Moravel::Math::Vector2& size = GetInterfaceSize();
    mTitlePicture.SetOrigin(Moravel::Graphics::Center, kNoOffset);
    mTitlePicture.SetPosition(size.x * 0.5f, size.y * 0.5f);
    BaseInterfaceScene::OnUpdate(deltaTime);
}

void PlayerNameScene::OnRender()
{
    BaseInterfaceScene::OnRender();
}

void PlayerNameScene::OnOpen()
{
    BaseInterfaceScene::OnOpen();
    mFadeInTimer = Moravel::Game::GameTimer(kFadeLength);
    mFadeOutTimer = Moravel::Game::GameTimer(0);
    SetColor(Color(Moravel::Graphics::Transparent));
    mHandingOver = false;
    mLoadingNotice.Hide();
    mNameBox.SetState(Ui::Focused);
}

void PlayerNameScene::OnClose()
{
    // Typing reaches no other screen; the next opening gives the box the focus again.
    if (mNameBox.IsTyping())
    {
        mNameBox.SetState(Ui::Normal);
    }
    BaseInterfaceScene::OnClose();
}

void PlayerNameScene::AddPickedLetter()
{
    PlayInterfaceSelectSound();
    // The picker stays focused: activating it does not start editing the box.
    mLetterPicker.SetState(Ui::Focused);
    mNameBox.SetText(mLetterPicker.Apply(mNameBox.GetText(), TrackManager::kPlayerNameSize));
}

void PlayerNameScene::ShowPadHint(Pads::PadFamily family)
{
    if (family == mPadHintFamily)
    {
        return;
    }
    mPadHintFamily = family;
    const PadHintLines lines = PadHintOf(family);
    mPadHint.SetText(lines.first);
    mPadHintSecondLine.SetText(lines.second);
    // The origin is worked out from the text's width: each text is centred again.
    mPadHint.SetOrigin(Moravel::Graphics::TopCenter, kNoOffset);
    mPadHintSecondLine.SetOrigin(Moravel::Graphics::TopCenter, kNoOffset);
}

void PlayerNameScene::EditWithPad()
{
    const std::string& name = mNameBox.GetText();
    if (mClearAction.IsPressed() && !name.empty())
    {
        mNameBox.SetText(std::string());
    }
    else if (mDeleteAction.IsPressed() && !name.empty())
    {
        mNameBox.SetText(name.substr(0, name.size() - 1));
    }
}

void PlayerNameScene::OnNameEntered()
{
    if (mNameBox.GetText().size() >= kShortestName)
    {
        OnDone();
    }
}

void PlayerNameScene::OnDone()
{
    if (mHandingOver)
    {
        return;
    }
    PlayInterfaceSelectSound();
    TrackManager::SetPlayerName(mNameBox.GetText());
    if (TrackManager::IsTrackCompleted(1))
    {
        WorldIslandScene::SetChildScene(kLevelSelectScene);
        mNextScene = kWorldIslandScene;
        mLoadingNotice.Show(std::string());
    }
    else
    {
        mNextScene = kGameplayScene;
        mLoadingNotice.Show(TrackManager::GetTrackTitle(GameplayScene::FindTrackOfNextRace()));
    }
    // The next scene takes seconds to build and open on a busy machine, and nothing is drawn meanwhile: the
    // screen shows the notice, at full strength, instead of fading out to black before the wait.
    mFadeInTimer = Moravel::Game::GameTimer(0);
    mFadeOutTimer = Moravel::Game::GameTimer(0);
    SetColor(Color(Moravel::Graphics::White));
    mHandingOver = true;
}

void PlayerNameScene::HandOverWhenShown()
{
    // Asked again in each step until the change is made: a repeated ask changes nothing.
    if (mLoadingNotice.IsDrawn())
    {
        SceneManager::ChangeToScene(mNextScene);
    }
}

} // namespace Vantorra
