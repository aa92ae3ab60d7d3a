#include "scenes/player_name_scene.h"

#include "entities_2d/control_icon.h"
#include "game/menu_navigation.h"
#include "game/track_manager.h"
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
      mPadHint("Pad: left and right choose a letter,", Moravel::Graphics::BuiltInFontName, Color(0xFF202020u),
               16.0f),
      mPadHintSecondLine("A adds it, X deletes one, Y clears", Moravel::Graphics::BuiltInFontName,
                         Color(0xFF202020u), 16.0f),
      mPadHintFamily(Moravel::System::Unstable::PadFamily::Xbox), mNextScene(kWorldIslandScene)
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

    mColumn.AddElement(mQuestion);
    mColumn.AddElement(mNameBox);
    mColumn.AddElement(mLetterPicker);
    mColumn.AddElement(mDoneButton);
    mDoneButton.SetFunctionCallback([this] { OnDone(); });
    mLetterPicker.SetFunctionCallback([this] { AddPickedLetter(); });
    // Under Done and above the panel's inner border.
    const float hintTop = 912.0f;
    for (MoravelExpress::Graphics::ShadowedText* hint : {&mPadHint, &mPadHintSecondLine})
    {
        hint->SetOrigin(Moravel::Graphics::TopCenter, kNoOffset);
        hint->SetPosition(1465.0f, hint == &mPadHint ? hintTop : hintTop + 20.0f);
        hint->SetColor(Color(Moravel::Graphics::White));
        AddGraphic(*hint);
    }
}

PlayerNameScene::~PlayerNameScene()
{
    RemoveGraphic(&mPadHintSecondLine);
    RemoveGraphic(&mPadHint);
    RemoveGraphic(&mInterfaceRenderer);
    RemoveGraphic(&mPromptPicture);
    RemoveGraphic(&mTitlePicture);
}

void PlayerNameScene::OnSimulate()
{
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
    UpdateInterface(GetInterfaceInput(), mColumn);
    EditWithPad();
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
    mNameBox.SetState(Ui::Focused);
}

void PlayerNameScene::OnClose()
{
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

void PlayerNameScene::OnDone()
{
    PlayInterfaceSelectSound();
    TrackManager::SetPlayerName(mNameBox.GetText());
    if (TrackManager::IsTrackCompleted(1))
    {
        WorldIslandScene::SetChildScene(kLevelSelectScene);
        mNextScene = kWorldIslandScene;
    }
    else
    {
        mNextScene = kGameplayScene;
    }
    mFadeOutTimer = Moravel::Game::GameTimer(kFadeLength);
}

} // namespace Vantorra
