#pragma once

// The title screen after the splash: the full-screen title picture, the game logo bobbing gently at the top
// right, the version label at the bottom and the column of "Race", "Setup" and "Exit" under the logo, on a
// right-aligned interface. "Race" leads a player without a name to the player name screen, a player who has
// completed track 1 to the island with the level select, and anyone else straight into a race, showing at once
// that the race is loading. The screen fades in over 500 ms when it opens and out over 500 ms before it
// changes to another menu; Escape or "Exit" close the
// program at once. A hint under the column shows what chooses, as a key or a button of the pad used last.
// The first time it opens it names, at the top left, every player file the game could not use this run.
// Main thread only.

#include "entities_2d/interface_control_label.h"
#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/express/interface/mvx_interface_button.h"
#include "moravel/express/interface/mvx_interface_screen.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/graphics/mv_sprite.h"
#include "moravel/graphics/mv_text.h"
#include "scenes/base_interface_scene.h"
#include "scenes/scene_identifiers.h"
#include "user_interface/loading_notice.h"
#include "user_interface/interface_renderer_entity.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorra
{

// The one image of the title picture and the logo.
extern const char* const kTitlePictureFile;

namespace Interface
{

// The large button of the title's column: its own sprites and a caption that turns blue-shadowed with focus.
class TitleButton : public MoravelExpress::Interface::Unstable::Button
{
public:
    explicit TitleButton(const std::string& text);
    ~TitleButton() override;

private:
    Moravel::Graphics::Sprite mNormalImage;
    Moravel::Graphics::Sprite mActiveImage;
    Moravel::Graphics::Sprite mDisabledImage;
    MoravelExpress::Graphics::ShadowedText mNormalCaption;
    MoravelExpress::Graphics::ShadowedText mActiveCaption;
};

} // namespace Interface

class TitleScene : public BaseInterfaceScene
{
public:
    static constexpr Moravel::Core::uint32 kFadeLength = 500;

    TitleScene();
    ~TitleScene() override;

    // "Vantorra v" followed by the version text.
    static std::string GetVersionLabelText();

    void OnSimulate() override;
    void OnUpdate(float deltaTime) override;
    void OnOpen() override;

    Interface::TitleButton& GetRaceButton() { return mRaceButton; }
    Interface::TitleButton& GetSetupButton() { return mSetupButton; }
    Interface::TitleButton& GetExitButton() { return mExitButton; }
    MoravelExpress::Interface::Unstable::Screen& GetScreen() { return mScreen; }
    const Moravel::Graphics::Sprite& GetLogo() const { return mLogo; }
    const Moravel::Graphics::Text& GetVersionLabel() const { return mVersionLabel; }
    const Moravel::Game::GameTimer& GetFadeOutTimer() const { return mFadeOutTimer; }
    SceneIdentifier GetNextScene() const { return mNextScene; }
    // Null until the controls' pictures are loaded (after the title's own content).
    const InterfaceControlLabel* GetChooseHint() const { return mChooseHint.get(); }
    bool IsLeaving() const { return mLeaving; }
    const Interface::LoadingNotice& GetLoadingNotice() const { return mLoadingNotice; }

private:
    void OnRace();
    void OnSetup();
    void OnExit();
    // Sets where the fade-out leads; starts the fade-out unless one is under way.
    void LeaveFor(SceneIdentifier nextScene);
    // Straight into a scene that loads a world (the race, the island): the notice first, with the line under
    // "Loading" (empty for none), the change once it has been drawn.
    void LoadAtOnce(SceneIdentifier nextScene, const std::string& detail);
    // Builds the hint once its pictures are there: the title is built before the controls' sheet loads.
    void ShowHintWhenReady();
    // The first time the title opens in a run, the player's files the game could not use, and what cannot be
    // saved for it, at the top left; gone when the title opens again.
    void ShowFileNoticesOnce();
    void ColorFileNotices();

    Moravel::Game::GameTimer mFadeInTimer;
    Moravel::Game::GameTimer mFadeOutTimer;
    Moravel::Game::InputAction mQuitAction;
    Moravel::Graphics::Text mVersionLabel;
    Moravel::Graphics::Sprite mTitlePicture;
    Moravel::Graphics::Sprite mLogo;
    MoravelExpress::Interface::Unstable::Screen mScreen;
    Interface::TitleButton mRaceButton;
    Interface::TitleButton mSetupButton;
    Interface::TitleButton mExitButton;
    Interface::InterfaceRendererEntity mInterfaceRenderer;
    // What chooses a button, on the keyboard or on the pad used last.
    std::unique_ptr<InterfaceControlLabel> mChooseHint;
    std::vector<std::unique_ptr<MoravelExpress::Graphics::ShadowedText>> mFileNoticeLines;
    SceneIdentifier mNextScene;
    bool mLeaving;
    float mBobPhase;
    Interface::LoadingNotice mLoadingNotice;
    // A world was chosen: the notice shows, and the change comes once it has been drawn.
    bool mLoadChosen = false;
};

} // namespace Vantorra
