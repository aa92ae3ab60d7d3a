#pragma once

// The whole settings screen in one 2D entity: a panel with the Gameplay, Graphics, Audio and Controls
// tabs (switched with Q and E, the bumpers or the pointer), the rebinding of the five driving controls
// (each a key and a gamepad binding; a gamepad binding can be cleared) with its prompt, and the writing
// of the result into the game-wide user settings, which are then saved. The
// screen edits a working copy and writes it back when the player leaves through the back button or
// the close action; the two volumes act at once while their sliders move.

#include "entities_2d/back_button_entity.h"
#include "entities_2d/control_icon.h"
#include "entities_2d/settings_tab_entity.h"
#include "game/binding_capture.h"
#include "game/user_settings.h"
#include "moravel/application/mv_window_properties.h"
#include "moravel/express/graphics/mvx_nine_slice.h"
#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/express/interface/mvx_interface_screen.h"
#include "moravel/game/mv_entity.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "user_interface/interface_widgets.h"
#include "user_interface/multi_column_screen.h"
#include "user_interface/prompt_label.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Vantorra
{

// The window sizes the resolution list offers, in its order.
extern const std::vector<std::pair<Moravel::Core::uint16, Moravel::Core::uint16>> kResolutionList;

// What applying the settings reaches beyond the game-wide record. Start-up installs them; while one is
// empty that part is skipped.
struct SettingsScreenHooks
{
    // Rebuilds the window and its graphics context with these properties.
    std::function<void(const Moravel::Application::WindowProperties&)> changeWindow;
    // The player's camera-shake strength.
    std::function<void(float)> setShakeIntensity;
};

class SettingsScreenEntity : public Moravel::Game::Entity,
                             public MoravelExpress::Interface::Unstable::InterfaceHandlerInterface
{
public:
    static constexpr size_t kNoCapture = static_cast<size_t>(-1);
    static constexpr size_t kTabCount = 4;
    static constexpr size_t kBindingCount = 5;

    static void SetHooks(const SettingsScreenHooks& hooks);

    SettingsScreenEntity();
    ~SettingsScreenEntity() override;

    // The pause overlay's form: the race dimmed behind, no "Credits", back to the race.
    void SetForPauseScreen(bool paused);
    void SelectTab(size_t index);

    void OnInterfaceAction(const int& action,
                           const MoravelExpress::Interface::Unstable::ElementHandle& handle) override;
    void OnAdd() override;
    void OnRemove() override;
    void OnUpdate(float deltaTime) override;
    void OnRender() override;

    size_t GetCurrentTab() const { return mCurrentTab; }
    size_t GetCaptureIndex() const { return mCaptureIndex; }
    bool IsPaused() const { return mPaused; }
    const UserSettings& GetWorkingCopy() const { return mWorkingCopy; }
    BackButtonEntity& GetBackButton() { return mBackButton; }
    MoravelExpress::Interface::Unstable::Screen& GetRootScreen() { return mRoot; }
    Interface::MultiColumnScreen& GetPage(size_t index) { return *mPages[index]; }
    SettingsTabEntity& GetTab(size_t index) { return *mTabs[index]; }
    Interface::Textbox& GetNameBox() { return mNameBox; }
    Interface::Dropdown& GetResolutionList() { return mResolution; }
    Interface::Checkbox& GetFullscreenBox() { return mFullscreen; }
    Interface::Checkbox& GetVerticalSyncBox() { return mVerticalSync; }
    Interface::Slider& GetMusicSlider() { return mMusicVolume; }
    Interface::Slider& GetEffectSlider() { return mEffectVolume; }
    Interface::Slider& GetDeadzoneSlider() { return mDeadzone; }
    Interface::Button& GetCreditsButton() { return mCredits; }
    Interface::Button& GetBindingButton(size_t index) { return *mBindingButtons[index]; }
    Interface::Button& GetPadBindingButton(size_t index) { return *mPadBindingButtons[index]; }
    // Whether the running capture is of a gamepad binding.
    bool IsCapturingPad() const { return mCapturePad; }
    Interface::Checkbox& GetInvertBox(size_t index) { return *mInvertBoxes[index]; }
    // The line under the Controls rows telling which control gave up an input to the one just bound.
    const MoravelExpress::Graphics::ShadowedText& GetBindingNotice() const { return mBindingNotice; }
    // The family whose names the Controls rows show: the pad used last, or an unknown pad when only such
    // pads are connected.
    static Moravel::System::Unstable::PadFamily GetBindingFamily();
    const Moravel::Graphics::BoxShape& GetDimmer() const { return *mDimmer; }

private:
    // A labelled row of the Controls page: the caption, the key's and the gamepad's binding buttons and
    // the invert box.
    struct BindingRow
    {
        explicit BindingRow(const std::string& caption);
        Interface::Label label;
        Interface::Button button;
        Interface::Button padButton;
        Interface::Checkbox invert;
    };

    void BuildPages();
    void SetupHandlers();
    void PlaceGraphics();
    void PlaceTabs();
    void LoadFromSettings();
    void ShowBindings();
    void RefreshInvertBoxes();
    void BeginBindingCapture(size_t index, bool pad);
    void StepBindingCapture(float deltaTime);
    // A pad without tab buttons (one with two buttons) goes to the next tab by holding its back button
    // (button 1) kHoldBackForNextTab seconds; the tabs wrap round.
    void StepBackHeld(float deltaTime);
    static constexpr float kHoldBackForNextTab = 1.0f;
    // A gamepad binding's name as the pad in use reads it (an unknown pad reads a control's raw default for
    // a standard input).
    std::string PadBindingDisplayName(size_t control, const std::string& binding);
    // The same raw button or axis half, whatever the pad.
    static bool IsSameRawInput(const std::string& first, const std::string& second);
    // What a control gives up on an unknown pad: its binding, or for a standard name the raw default it
    // read there, made a binding of the pad the captured input came from.
    static std::string OwnedUnknownPadBinding(size_t control, const std::string& binding,
                                              const std::string& captured);
    // Stores a captured or cleared binding of the control being captured. Another control that had the
    // same input gets the one this control gave up, and the notice says so.
    void SetCapturedBinding(const std::string& binding);
    void SwapWithOtherControl(const std::string& binding, const std::string& previous);
    void ShowBindingNotice(const std::string& text);
    void EndBindingCapture();
    void SetInvert(size_t index);
    void ApplySettings();
    void ApplyWindowSettings();
    void Close(bool apply);
    void UpdateInterfaceInput();

    BackButtonEntity mBackButton;
    ControlIcon mPreviousTabIcon;
    ControlIcon mNextTabIcon;
    MoravelExpress::Interface::Unstable::Screen mRoot;
    MoravelExpress::Interface::Unstable::Screen mPromptScreen;
    MoravelExpress::Graphics::NineSlice mPanel;
    std::array<std::unique_ptr<Interface::MultiColumnScreen>, kTabCount> mPages;
    std::array<std::unique_ptr<SettingsTabEntity>, kTabCount> mTabs;

    Interface::Label mNameLabel;
    Interface::Textbox mNameBox;
    Interface::Label mResolutionLabel;
    Interface::Dropdown mResolution;
    Interface::Label mFullscreenLabel;
    Interface::Checkbox mFullscreen;
    Interface::Label mVerticalSyncLabel;
    Interface::Checkbox mVerticalSync;
    Interface::Label mShadowsLabel;
    Interface::Checkbox mShadows;
    Interface::Label mBlurLabel;
    Interface::Checkbox mBlur;
    Interface::Label mParticlesLabel;
    Interface::Checkbox mParticles;
    Interface::Label mGhostLabel;
    Interface::Checkbox mGhost;
    Interface::Label mPostTimesLabel;
    Interface::Checkbox mPostTimes;
    Interface::Label mMusicLabel;
    Interface::Slider mMusicVolume;
    Interface::Label mEffectLabel;
    Interface::Slider mEffectVolume;
    Interface::Label mShakeLabel;
    Interface::Slider mShake;
    Interface::Button mResetDefaults;
    Interface::Button mCancel;
    Interface::Button mOkay;
    Interface::Label mCreditsLabel;
    Interface::Button mCredits;
    std::array<std::unique_ptr<BindingRow>, kBindingCount> mBindingRows;
    Interface::Label mDeadzoneLabel;
    Interface::Slider mDeadzone;
    std::array<Interface::Button*, kBindingCount> mBindingButtons;
    std::array<Interface::Button*, kBindingCount> mPadBindingButtons;
    Interface::Label mKeyColumnCaption;
    Interface::Label mPadColumnCaption;
    Interface::PromptLabel* mKeyPrompt;
    Interface::PromptLabel* mPadPrompt;
    Interface::PromptLabel* mRawPadPrompt;
    MoravelExpress::Graphics::ShadowedText mBindingNotice;
    Moravel::System::Unstable::PadFamily mShownFamily;
    std::array<Interface::Checkbox*, kBindingCount> mInvertBoxes;

    UserSettings mWorkingCopy;
    std::array<std::string*, kBindingCount> mBindingTargets;
    std::array<std::string*, kBindingCount> mPadBindingTargets;
    std::array<bool*, kBindingCount> mInvertTargets;
    std::unique_ptr<Moravel::Graphics::BoxShape> mDimmer;
    Moravel::Game::InputAction mNextTabAction;
    Moravel::Game::InputAction mPreviousTabAction;
    Moravel::Game::InputAction mCloseAction;
    size_t mCurrentTab;
    size_t mCaptureIndex;
    // The list's selection when the screen loaded the settings.
    size_t mLoadedResolution;
    bool mPaused;
    bool mWindowTouched;
    bool mCaptureStarted;
    bool mCloseArmed;
    float mBackHeldTime = 0.0f;
    bool mCapturePad;
};

} // namespace Vantorra
