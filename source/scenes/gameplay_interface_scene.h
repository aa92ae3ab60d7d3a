#pragma once

// The race's two overlays: the pause overlay ("Game Paused!" with Continue, Restart, Settings and Exit) and
// the finish overlay ("Victory!", the run's time, the track's best, "PERFECT!" for a perfect run, and Next
// Level, Restart and Exit). It is an interface scene that is never current: the gameplay scene owns it, adds
// it to its own 2D graphics (so it draws over the race picture), simulates and updates it and calls
// ShowPause, ShowFinish and HideOverlays. Settings opens the settings screen in its pause form inside this
// scene; while it is open the overlay buttons take no input. Main thread only.

#include "entities_2d/interface_control_label.h"
#include "moravel/core/mv_types.h"
#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/express/interface/mvx_interface_column_screen.h"
#include "moravel/graphics/mv_graphic_list.h"
#include "moravel/graphics/mv_text.h"
#include "scenes/base_interface_scene.h"
#include "user_interface/icon_text_button.h"
#include "user_interface/interface_renderer_entity.h"
#include "user_interface/loading_notice.h"
#include "user_interface/text_fitting.h"

#include <vector>

namespace Vantorra
{

class SettingsScreenEntity;

class GameplayInterfaceScene : public BaseInterfaceScene
{
public:
    GameplayInterfaceScene();
    ~GameplayInterfaceScene() override;

    // Rebuilds the pause overlay, focuses Continue and shows the scene.
    void ShowPause();
    // Rebuilds the finish overlay for a run of timeMs on the 1-based track (its best is read from the track
    // table, where the run is already recorded), focuses Next Level and shows the scene.
    void ShowFinish(Moravel::Core::uint32 timeMs, int trackNumber, bool showPerfect);
    // Rebuilds the finish overlay shown last with one more line above its results: the result could not be
    // saved (it is saved at the next save point).
    void ShowProgressNotSaved();
    // Hides both overlays and the scene; the scene stays active.
    void HideOverlays();

    bool IsSettingsScreenOpen() const;
    // The settings screen's dimmer while it is open over an overlay (found in this frame's update).
    const Moravel::Graphics::Graphic* GetWindowBackdrop() const override;
    // True while the finish overlay is the one in use.
    bool IsFinishShown() const { return mFinishShown; }

    void OnUpdate(float deltaTime) override;
    void OnRender() override;
    void OnSimulate() override;
    void OnOpen() override;
    void OnClose() override;

    // For the owner and for tests.
    MoravelExpress::Interface::Unstable::SingleColumnScreen& GetPauseScreen() { return mPauseScreen; }
    MoravelExpress::Interface::Unstable::SingleColumnScreen& GetFinishScreen() { return mFinishScreen; }
    const Moravel::Graphics::GraphicList& GetPauseList() const { return mPauseList; }
    const Moravel::Graphics::GraphicList& GetFinishList() const { return mFinishList; }
    const Moravel::Graphics::Text& GetPerfectText() const { return mPerfectText; }
    Interface::IconTextButton& GetContinueButton() { return mContinueButton; }
    Interface::IconTextButton& GetPauseRestartButton() { return mPauseRestartButton; }
    Interface::IconTextButton& GetSettingsButton() { return mSettingsButton; }
    Interface::IconTextButton& GetPauseExitButton() { return mPauseExitButton; }
    Interface::IconTextButton& GetNextLevelButton() { return mNextLevelButton; }
    Interface::IconTextButton& GetFinishRestartButton() { return mFinishRestartButton; }
    Interface::IconTextButton& GetFinishExitButton() { return mFinishExitButton; }
    const InterfaceControlLabel& GetChooseHint() const { return mChooseHint; }
    const InterfaceControlLabel& GetResumeHint() const { return mResumeHint; }
    const Interface::LoadingNotice& GetLoadingNotice() const { return mLoadingNotice; }

private:
    const SettingsScreenEntity* FindSettingsScreen() const;
    void PlacePauseHints(float middle);
    // Clears the list and puts the panel, reaching down past contentBottom, and the title into it; gives
    // the title.
    const MoravelExpress::Graphics::ShadowedText& BuildOverlayBase(Moravel::Graphics::GraphicList& list,
                                                                   const char* title, float contentBottom);
    // Builds the finish overlay for the run kept from the last ShowFinish, with the not-saved line when asked.
    void BuildFinish(bool progressNotSaved);
    // Moves the finish column down so its top is at least lowestTop.
    void PlaceFinishColumn(float lowestTop);
    // Turns, scales and places the perfect stamp below the title and clear of what lies below it.
    void PlacePerfectStamp(const Interface::TextBox& above, const std::vector<Interface::TextBox>& below);

    void ResumeRace();
    void RestartRace();
    void GoToNextTrack();
    // Opens the next race once a frame with the loading notice is drawn.
    void NextTrackWhenShown();
    void ExitToTitle();
    void OpenSettings();

    MoravelExpress::Interface::Unstable::SingleColumnScreen mPauseScreen;
    MoravelExpress::Interface::Unstable::SingleColumnScreen mFinishScreen;
    Interface::InterfaceRendererEntity mPauseRenderer;
    Interface::InterfaceRendererEntity mFinishRenderer;
    Moravel::Graphics::GraphicList mPauseList;
    Moravel::Graphics::GraphicList mFinishList;
    Moravel::Graphics::Text mPerfectText;
    Interface::IconTextButton mFinishExitButton;
    Interface::IconTextButton mFinishRestartButton;
    Interface::IconTextButton mNextLevelButton;
    Interface::IconTextButton mPauseExitButton;
    Interface::IconTextButton mPauseRestartButton;
    Interface::IconTextButton mContinueButton;
    Interface::IconTextButton mSettingsButton;
    // What chooses a button and what goes back to the race, on the keyboard or the pad used last.
    InterfaceControlLabel mChooseHint;
    InterfaceControlLabel mResumeHint;
    bool mFinishShown;
    // The settings screen open in this frame's update, until the frame is drawn.
    const SettingsScreenEntity* mDrawnSettings;
    // The run the finish overlay shows.
    Moravel::Core::uint32 mFinishTime = 0;
    int mFinishTrack = 0;
    bool mFinishPerfect = false;
    // Shown from Next Level until the next race is loading, over everything else.
    Interface::LoadingNotice mLoadingNotice;
    bool mNextTrackChosen = false;
};

} // namespace Vantorra
