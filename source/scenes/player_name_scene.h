#pragma once

// The screen on which a new player enters a name before the first race: "What is your name?" with a name box
// (letters and digits, at most 32 characters, filled once with the stored name when the scene is built) and a
// "Done" button that is usable from three characters on. The name box takes typing as soon as the screen
// opens, with a blinking text cursor, and Enter in it is the same as "Done"; a keyboard hint and a pad hint
// say so under the column. A gamepad alone enters the name with the letter picker between them (left and
// right choose a letter or "Delete" or "Clear", A acts on it; on a pad with the standard layout X deletes
// the last character and Y clears the name as well). "Done" stores the name and goes on as the title's
// "Race" does, showing at once that the race (or the island) is loading; Escape (or B) returns to the title
// without storing anything. Right-aligned interface over the title picture, fading in over 500 ms, and out
// over 500 ms on the way back. Main thread only.

#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/express/interface/mvx_interface_column_screen.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/graphics/mv_sprite.h"
#include "moravel/system/unstable/mvu_gamepad_layout.h"
#include "scenes/base_interface_scene.h"
#include "scenes/scene_identifiers.h"
#include "user_interface/interface_renderer_entity.h"
#include "user_interface/interface_widgets.h"
#include "user_interface/letter_picker.h"
#include "user_interface/loading_notice.h"

namespace Vantorra
{

class PlayerNameScene : public BaseInterfaceScene
{
public:
    static constexpr Moravel::Core::uint32 kFadeLength = 500;

    PlayerNameScene();
    ~PlayerNameScene() override;

    void OnSimulate() override;
    void OnUpdate(float deltaTime) override;
    void OnRender() override;
    void OnOpen() override;
    void OnClose() override;

    Interface::Textbox& GetNameBox() { return mNameBox; }
    Interface::Button& GetDoneButton() { return mDoneButton; }
    Interface::LetterPicker& GetLetterPicker() { return mLetterPicker; }
    const MoravelExpress::Graphics::ShadowedText& GetPadHintSecondLine() const { return mPadHintSecondLine; }
    const MoravelExpress::Graphics::ShadowedText& GetKeyboardHint() const { return mKeyboardHint; }
    const Interface::LoadingNotice& GetLoadingNotice() const { return mLoadingNotice; }
    MoravelExpress::Interface::Unstable::SingleColumnScreen& GetColumn() { return mColumn; }
    const Moravel::Game::GameTimer& GetFadeOutTimer() const { return mFadeOutTimer; }
    SceneIdentifier GetNextScene() const { return mNextScene; }

private:
    void OnDone();
    // Enter in the name box: "Done" once the name is long enough.
    void OnNameEntered();
    // The change to what Done chose, once the loading notice has been drawn.
    void HandOverWhenShown();
    void AddPickedLetter();
    // The gamepad's X and Y: delete the last character, clear the name.
    void EditWithPad();
    // The hint under the column in the button names of the family of the pad used last.
    void ShowPadHint(Moravel::System::Unstable::PadFamily family);

    Moravel::Game::GameTimer mFadeInTimer;
    Moravel::Game::GameTimer mFadeOutTimer;
    Moravel::Game::InputAction mBackAction;
    Moravel::Game::InputAction mDeleteAction;
    Moravel::Game::InputAction mClearAction;
    Moravel::Graphics::Sprite mTitlePicture;
    Moravel::Graphics::Sprite mPromptPicture;
    MoravelExpress::Interface::Unstable::SingleColumnScreen mColumn;
    Interface::Label mQuestion;
    Interface::Textbox mNameBox;
    Interface::LetterPicker mLetterPicker;
    Interface::Button mDoneButton;
    // Three lines under the column, within the prompt picture: the keyboard's, then the pad's two.
    MoravelExpress::Graphics::ShadowedText mKeyboardHint;
    MoravelExpress::Graphics::ShadowedText mPadHint;
    MoravelExpress::Graphics::ShadowedText mPadHintSecondLine;
    Moravel::System::Unstable::PadFamily mPadHintFamily;
    Interface::InterfaceRendererEntity mInterfaceRenderer;
    Interface::LoadingNotice mLoadingNotice;
    SceneIdentifier mNextScene;
    // Done was chosen: the notice shows, and the change comes once it has been drawn.
    bool mHandingOver;
};

} // namespace Vantorra
