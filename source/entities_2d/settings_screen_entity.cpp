/*
 * Runs the settings screen, where four tabbed pages of controls edit a working copy of the user
 * settings. OnAdd loads the copy and OnUpdate drives the controls, the shortcuts and the capture
 * of new bindings; Close(true) reads the controls back, stores the copy and saves it, while
 * Close(false) skips that step. Binding buttons swap the Controls page for a prompt until
 * StepBindingCapture gets an input, a clear or a cancel, and EndBindingCapture puts the page back.
 * Bindings and invert flags are written straight into the working copy through arrays of pointers,
 * the other controls are read when the settings are applied. The hooks and the capture record are
 * shared by all settings screens.
 */
#include "entities_2d/settings_screen_entity.h"

#include "entities_2d/interface_scene_links.h"
#include "fennick/services/steam_service.h"
#include "game/development_tools.h"
#include "game/driving_bindings.h"
#include "game/input_bindings.h"
#include "game/menu_navigation.h"
#include "game/track_manager.h"
#include "moravel/application/mv_input.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_formatted_string.h"
#include "moravel/express/behaviors/mvx_basic_behaviors.h"
#include "moravel/express/interface/mvx_interface_input.h"
#include "moravel/game/mv_entity_manager.h"
#include "moravel/graphics/mv_text.h"
#include "moravel/graphics/mv_text_font.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "user_interface/interface_look.h"

namespace Ui = MoravelExpress::Interface::Unstable;
using Moravel::Core::uint16;

// Keep in step with kResolutionTexts: the index picked in that list is looked up here.
const std::vector<std::pair<uint16, uint16>> Vantorra::kResolutionList = {
    {1920, 1080}, {1680, 1050}, {1440, 900}, {1280, 1024}, {1280, 720}, {1024, 768},
};

namespace
{

Vantorra::SettingsScreenHooks theHooks;
// One capture record for every settings screen.
Vantorra::BindingCapture theCapture;

const std::vector<std::string> kResolutionTexts = {"1920x1080 ", "1680x1050", "1440x900",
                                                   "1280x1024 ", "1280x720 ", "1024x768 "};
// The order is a contract: the index picks the binding targets, buttons and invert boxes and is
// cast to DrivingControl. kSteerLeft and kSteerRight must follow any change of it.
const char* const kBindingCaptions[] = {"Throttle", "Brake", "Steer Left", "Steer Right", "Reset"};
const size_t kSteerLeft = 2;
const size_t kSteerRight = 3;
const uint16 kPageSpacing = 20;
// Places on this screen are given in an interface space 1920 wide and 1080 high, whatever the
// window's size. UpdateInterfaceInput maps the pointer into it.
const Ui::PixelPoint kPageTop(960, 250);
const Ui::PixelPoint kControlsPageTop(760, 240);
const uint16 kSettingsPanelWidth = 1260;
const uint16 kSettingsPanelHeight = 750;
const float kSettingsPanelTop = 175.0f;
// Ties the slider to the stored dead zone: 0.5 on the slider is stored as 0.125, and 0.125 is
// divided by this range again on loading.
const float kDeadzoneRange = 0.25f;
// The binding prompts stand in the middle of the panel, their lines kept well inside its border.
const float kPromptWidth = 1100.0f;
const float kPromptMiddleY = 550.0f;

// Centres a prompt by its measured height, so a text that wraps onto more lines grows up and down
// alike. The left edge is 960 - 550 = 410, and a prompt 60 high starts at y 520.
Ui::PixelPoint PromptPlace(const Ui::Element& prompt)
{
    return Ui::PixelPoint(
        static_cast<Ui::PixelSpace>(960.0f - kPromptWidth * 0.5f),
        static_cast<Ui::PixelSpace>(kPromptMiddleY - static_cast<float>(prompt.GetHeight()) * 0.5f));
}

bool IsSteering(size_t index)
{
    return index == kSteerLeft || index == kSteerRight;
}

void PlayTabSound()
{
    Moravel::Audio::theAudioManager.PlayEvent("audio_events", "interface_tab_focus");
}

// The slider values are squared, so the lower part of a slider changes the volume in finer steps:
// 0.5 gives 0.25 and 0.1 gives 0.01.
void SetVolumes(float music, float effect)
{
    Moravel::Audio::theAudioManager.SetMusicVolume(music * music);
    Moravel::Audio::theAudioManager.SetEffectVolume(effect * effect);
}

// The format has to hold exactly two %d places, for the width and then the height.
void LogLine(const char* format, int width, int height)
{
    Moravel::Core::DebugLogger& logger = Moravel::Core::DebugLogger::Get();
    logger.BeginEntry();
    logger.SetChannel("Gameplay");
    logger.SetLevel(0);
    logger << Moravel::Core::FormattedString(format, width, height).CString();
    logger.EndEntry();
}

} // namespace

void Vantorra::SettingsScreenEntity::SetHooks(const SettingsScreenHooks& hooks)
{
    theHooks = hooks;
}

Vantorra::SettingsScreenEntity::BindingRow::BindingRow(const std::string& caption)
    : label(caption), button("---"), padButton("---"), invert("Invert")
{
}

Vantorra::SettingsScreenEntity::SettingsScreenEntity()
    : Moravel::Game::Entity("SettingsScreenEntity"), mBackButton(SceneNumber::kTitle),
      mPreviousTabIcon("q", "360_left_button"), mNextTabIcon("e", "360_right_button"),
      mPanel(Interface::kInterfaceSheet, "nine", kSettingsPanelWidth, kSettingsPanelHeight),
      mNameLabel("Player Name:"), mResolutionLabel("Resolution:"), mResolution(kResolutionTexts, 0),
      mFullscreenLabel("Fullscreen:"), mFullscreen(""), mVerticalSyncLabel("Vertical Sync:"),
      mVerticalSync(""), mShadowsLabel("Show Shadows:"), mShadows(""), mBlurLabel("Menu Blur Effects:"),
      mBlur(""), mParticlesLabel("Show Particles:"), mParticles(""), mGhostLabel("Show Ghost:"), mGhost(""),
      mPostTimesLabel("Post Times:"), mPostTimes(""), mMusicLabel("Music Volume:"),
      mEffectLabel("Effect Volume:"), mShakeLabel("Screen Shake:"), mResetDefaults("Reset Defaults"),
      mCancel("Cancel"), mOkay("Okay"), mCreditsLabel(""), mCredits("Credits"), mDeadzoneLabel("Deadzone"),
      mKeyColumnCaption("Keyboard"), mPadColumnCaption("Gamepad"), mKeyPrompt(nullptr), mPadPrompt(nullptr),
      mRawPadPrompt(nullptr),
      mBindingNotice("", Moravel::Graphics::BuiltInFontName, Moravel::Graphics::Color(0xFF202020u), 18.0f),
      mShownFamily(Moravel::System::Unstable::PadFamily::Xbox), mWorkingCopy(GetUserSettings()),
      mDimmer(CreateScreenDimmer()), mCurrentTab(0), mCaptureIndex(kNoCapture), mLoadedResolution(0),
      mPaused(false), mWindowTouched(false), mCaptureStarted(false), mCloseArmed(false), mCapturePad(false)
{
    const char* const tabCaptions[] = {"Gameplay", "Graphics", "Audio", "Controls"};
    for (size_t tab = 0; tab < kTabCount; ++tab)
    {
        // The Controls page's rows are wider (a key and a gamepad column): its centre line stands further
        // left.
        const Ui::PixelPoint top = tab == 3 ? kControlsPageTop : kPageTop;
        mPages[tab] = std::make_unique<Interface::MultiColumnScreen>(kPageSpacing, top);
        mTabs[tab] = std::make_unique<SettingsTabEntity>(tabCaptions[tab]);
    }
    // The rows live on the heap, so the raw pointers taken to their buttons and boxes stay good as
    // long as mBindingRows holds them.
    for (size_t index = 0; index < kBindingCount; ++index)
    {
        mBindingRows[index] = std::make_unique<BindingRow>(kBindingCaptions[index]);
        mBindingButtons[index] = &mBindingRows[index]->button;
        mPadBindingButtons[index] = &mBindingRows[index]->padButton;
        mInvertBoxes[index] = &mBindingRows[index]->invert;
    }
    // These point into mWorkingCopy. Loading assigns to that object in place and keeps them valid,
    // but a copied or moved entity would still write to the old one's settings.
    mBindingTargets = {&mWorkingCopy.control_throttle, &mWorkingCopy.control_brake,
                       &mWorkingCopy.control_steer_left, &mWorkingCopy.control_steer_right,
                       &mWorkingCopy.control_reset};
    mPadBindingTargets = {&mWorkingCopy.control_throttle_pad, &mWorkingCopy.control_brake_pad,
                          &mWorkingCopy.control_steer_left_pad, &mWorkingCopy.control_steer_right_pad,
                          &mWorkingCopy.control_reset_pad};
    // Steer Left and Steer Right share one flag, which is why SetInvert has to keep their two
    // boxes alike.
    mInvertTargets = {&mWorkingCopy.control_throttle_invert, &mWorkingCopy.control_brake_invert,
                      &mWorkingCopy.control_steering_invert, &mWorkingCopy.control_steering_invert,
                      &mWorkingCopy.control_reset_invert};
    mNextTabAction.AddKeyBinding(Moravel::Application::E);
    AddMenuNextButtons(mNextTabAction);
    mPreviousTabAction.AddKeyBinding(Moravel::Application::Q);
    AddMenuPreviousButtons(mPreviousTabAction);
    mCloseAction.AddKeyBinding(Moravel::Application::Escape);
    AddMenuBackButtons(mCloseAction);

    // These three steps need the pages, the rows and the button arrays filled above.
    PlaceGraphics();
    BuildPages();
    SetupHandlers();
    // One prompt for a key, one for a gamepad input; the capture shows its own.
    std::unique_ptr<Interface::PromptLabel> keyPrompt = std::make_unique<Interface::PromptLabel>(
        "Press the key to bind to your control, escape to cancel.", kPromptWidth);
    std::unique_ptr<Interface::PromptLabel> padPrompt = std::make_unique<Interface::PromptLabel>(
        "Press a pad button or push a stick or trigger; Back or Delete clears it, Start or escape cancels.",
        kPromptWidth);
    // A pad the mapping database does not know has no Start or Back, and every button of it may be wanted:
    // a button held cancels or clears.
    std::unique_ptr<Interface::PromptLabel> rawPadPrompt = std::make_unique<Interface::PromptLabel>(
        "Press and let go of a pad button, or move an axis. Hold any button 1 second to cancel, 3 seconds to "
        "clear it.",
        kPromptWidth);
    // The plain pointers are taken before ownership goes to mPromptScreen. The places below are
    // worked out through them too, since the order in which call arguments are evaluated is not
    // fixed and the unique_ptr might already be empty.
    mKeyPrompt = keyPrompt.get();
    mPadPrompt = padPrompt.get();
    mRawPadPrompt = rawPadPrompt.get();
    mPromptScreen.AddManagedElement(std::move(keyPrompt), PromptPlace(*mKeyPrompt));
    mPromptScreen.AddManagedElement(std::move(padPrompt), PromptPlace(*mPadPrompt));
    mPromptScreen.AddManagedElement(std::move(rawPadPrompt), PromptPlace(*mRawPadPrompt));
    mRoot.AddElement(*mPages[0], Ui::PixelPoint(0, 0));
    PlaceTabs();
    // Tab 0 is already the current one, so this opens its page without the tab sound.
    SelectTab(0);
}

Vantorra::SettingsScreenEntity::~SettingsScreenEntity()
{
    // The focus is kept outside this entity and may point at one of its elements, which are
    // destroyed right after this body.
    Ui::SetFocusedElement(nullptr);
}

void Vantorra::SettingsScreenEntity::PlaceGraphics()
{
    mDimmer->SetOrigin(Moravel::Graphics::TopLeft, kNoOffset);
    mDimmer->SetVisible(false);
    AddGraphic(*mDimmer);
    mPanel.SetOrigin(Moravel::Graphics::TopCenter, kNoOffset);
    mPanel.SetPosition(960.0f, kSettingsPanelTop);
    AddGraphic(mPanel);
    Moravel::Graphics::Text* note = new Moravel::Graphics::Text(
        "Some settings apply when leaving this screen.", Moravel::Graphics::BuiltInFontName, 14.0f);
    note->SetOrigin(Moravel::Graphics::BottomCenter, kNoOffset);
    note->SetPosition(960.0f, 910.0f);
    AddManagedGraphic(note);
    // Half of 1260 is 630, so the panel spans x 330 to 1590. An icon 64 pixels wide, drawn at half
    // size, lands 16 pixels inside, at 346 and 1574. One factor of 0.5 is the icon's scale, the
    // other halves its drawn width.
    const float halfPanel = static_cast<float>(mPanel.GetPixelWidth() >> 1);
    mPreviousTabIcon.SetScale(0.5f);
    mPreviousTabIcon.SetPosition(960.0f - halfPanel + mPreviousTabIcon.GetPixelWidth() * 0.5f * 0.5f, 80.0f);
    mNextTabIcon.SetScale(0.5f);
    mNextTabIcon.SetPosition(960.0f + halfPanel - mNextTabIcon.GetPixelWidth() * 0.5f * 0.5f, 80.0f);
    AddGraphic(mPreviousTabIcon);
    AddGraphic(mNextTabIcon);
    // Between the last row and the note under the panel.
    mBindingNotice.SetPosition(960.0f, 862.0f);
    mBindingNotice.SetColor(Moravel::Graphics::Color(Moravel::Graphics::White));
    AddGraphic(mBindingNotice);
}

void Vantorra::SettingsScreenEntity::BuildPages()
{
    Interface::MultiColumnScreen& gameplay = *mPages[0];
    gameplay.AddRow(mNameLabel, mNameBox);
    gameplay.AddRow(mGhostLabel, mGhost);
    gameplay.AddRow(mPostTimesLabel, mPostTimes);
    gameplay.AddRow(mShakeLabel, mShake);
    gameplay.AddRow(mCreditsLabel, mCredits);
    Interface::MultiColumnScreen& graphics = *mPages[1];
    graphics.AddRow(mResolutionLabel, mResolution);
    graphics.AddRow(mFullscreenLabel, mFullscreen);
    graphics.AddRow(mVerticalSyncLabel, mVerticalSync);
    graphics.AddRow(mShadowsLabel, mShadows);
    graphics.AddRow(mParticlesLabel, mParticles);
    graphics.AddRow(mBlurLabel, mBlur);
    mPages[2]->AddRow(mMusicLabel, mMusicVolume);
    mPages[2]->AddRow(mEffectLabel, mEffectVolume);
    Interface::MultiColumnScreen& controls = *mPages[3];
    // The key button's width is handed over so that the captions can line up with the two button
    // columns.
    controls.AddCaptionRow(mKeyColumnCaption, mPadColumnCaption, mBindingButtons[0]->GetWidth());
    for (size_t index = 0; index < kBindingCount; ++index)
    {
        // Puts the dead zone's row after Steer Right and before Reset, the last binding.
        if (index == kBindingCount - 1)
        {
            controls.AddRow(mDeadzoneLabel, mDeadzone);
        }
        BindingRow& row = *mBindingRows[index];
        controls.AddRow(row.label, row.button, row.padButton, row.invert);
    }
    // The invert boxes of the four driving controls form a ring of their own; Reset's stays out.
    for (size_t index = 0; index < kSteerRight; ++index)
    {
        mInvertBoxes[index]->LinkNeighbor(Ui::Down, mInvertBoxes[index + 1]);
    }
    mInvertBoxes[kSteerRight]->LinkNeighbor(Ui::Down, mInvertBoxes[0]);
    // So do the gamepad bindings: up and down stay in their column, passing the dead zone's row, which has
    // none.
    for (size_t index = 0; index + 1 < kBindingCount; ++index)
    {
        mPadBindingButtons[index]->LinkNeighbor(Ui::Down, mPadBindingButtons[index + 1]);
    }
    mPadBindingButtons[kBindingCount - 1]->LinkNeighbor(Ui::Down, mPadBindingButtons[0]);
}

void Vantorra::SettingsScreenEntity::SetupHandlers()
{
    // The lambdas carry the index and ignore the handle they are given. The handles of the gamepad
    // buttons start at kBindingCount, which keeps them apart from those of the key buttons.
    for (size_t index = 0; index < kBindingCount; ++index)
    {
        const auto handle = static_cast<Ui::ElementHandle>(index);
        mBindingButtons[index]->SetFunctionHandler(
            [this, index](Ui::ElementHandle) { BeginBindingCapture(index, false); }, handle);
        mPadBindingButtons[index]->SetFunctionHandler([this, index](Ui::ElementHandle)
                                                      { BeginBindingCapture(index, true); },
                                                      static_cast<Ui::ElementHandle>(index + kBindingCount));
        mInvertBoxes[index]->SetFunctionHandler([this, index](Ui::ElementHandle) { SetInvert(index); },
                                                handle);
    }
    for (Ui::Element* windowControl :
         {static_cast<Ui::Element*>(&mResolution), static_cast<Ui::Element*>(&mFullscreen),
          static_cast<Ui::Element*>(&mVerticalSync)})
    {
        // Marks the window settings for writing; LoadFromSettings clears the mark. Without it
        // ApplySettings leaves out ApplyWindowSettings.
        windowControl->SetFunctionCallback([this] { mWindowTouched = true; });
    }
    mCredits.SetFunctionCallback(
        []
        {
            // With no scene links set the button does nothing.
            if (InterfaceSceneLinksInterface* links = GetInterfaceSceneLinks())
            {
                links->ChangeToScene(SceneNumber::kCredits);
            }
        });
    mOkay.SetFunctionCallback([this] { Close(true); });
    mCancel.SetFunctionCallback([this] { Close(false); });
    mResetDefaults.SetFunctionCallback(
        [this]
        {
            ResetUserSettingsToDefaults();
            mNameBox.SetText(TrackManager::GetPlayerName());
        });
}

void Vantorra::SettingsScreenEntity::PlaceTabs()
{
    for (size_t tab = 0; tab < kTabCount; ++tab)
    {
        SettingsTabEntity& entity = *mTabs[tab];
        const float width = static_cast<float>(entity.GetPixelWidth()) * entity.GetScale().x;
        const float height = static_cast<float>(entity.GetPixelHeight()) * entity.GetScale().y;
        // Lines the tabs up from the panel's left edge at x 330, each centred on the panel's top
        // edge less half its height, so they stand on the panel. Tabs 200 wide would get the x
        // values 430, 630, 830 and 1030.
        entity.SetPosition(960.0f - 630.0f + width * 0.5f + width * static_cast<float>(tab),
                           kSettingsPanelTop - height * 0.5f);
        entity.mOwner = this;
        entity.mIndex = tab;
        AddGraphic(entity);
    }
}

// Switches the screen between its two uses. Opened from a paused race it dims what lies behind,
// hides the credits button and leads back to gameplay; otherwise it leads back to the title.
void Vantorra::SettingsScreenEntity::SetForPauseScreen(bool paused)
{
    mPaused = paused;
    mDimmer->SetVisible(paused);
    mCredits.SetState(paused ? Ui::Hidden : Ui::Normal);
    mBackButton.SetSceneIdentifier(paused ? SceneNumber::kGameplay : SceneNumber::kTitle);
    mBackButton.SetCallback(
        [this]
        {
            // A capture still waiting is dropped without a new binding before the settings are
            // applied, as with Okay.
            if (mCaptureIndex != kNoCapture)
            {
                EndBindingCapture();
            }
            Close(true);
        });
}

void Vantorra::SettingsScreenEntity::SelectTab(size_t index)
{
    if (index >= kTabCount)
    {
        return;
    }
    // mCurrentTab changes at the end of this method, so here it still names the tab being left.
    if (index != mCurrentTab)
    {
        PlayTabSound();
    }
    // Has to come before the pages are taken off: EndBindingCapture puts the Controls page back on
    // the root, and the loop below removes it again. The other way round, two pages would be on
    // the root at once.
    if (mCaptureIndex != kNoCapture)
    {
        EndBindingCapture();
    }
    // A notice about swapped bindings does not outlast a change of tab.
    ShowBindingNotice(std::string());
    for (size_t tab = 0; tab < kTabCount; ++tab)
    {
        mTabs[tab]->SetOpen(tab == index);
        mRoot.RemoveElement(mPages[tab].get());
    }
    mRoot.AddElement(*mPages[index], Ui::PixelPoint(0, 0));
    mPages[index]->SetState(Ui::Focused);
    if (index == 0)
    {
        // With Steam connected OnUpdate disables the name box, so the focus goes to the next
        // control instead.
        if (Fennick::SteamService::IsConnected())
        {
            mGhost.SetState(Ui::Focused);
        }
        else
        {
            mNameBox.SetState(Ui::Focused);
        }
    }
    else if (index == 3 && !Moravel::System::Unstable::InputDeviceManager::FindsNewDevices())
    {
        // The joystick nodes find a pad plugged in since the game started only when opened again.
        Moravel::System::Unstable::InputDeviceManager::CloseDevices();
        Moravel::System::Unstable::InputDeviceManager::OpenDevices();
    }
    mCurrentTab = index;
}

void Vantorra::SettingsScreenEntity::OnInterfaceAction(const int& action, const Ui::ElementHandle& handle)
{
    // The handle is taken as the tab's index; SelectTab ignores one that is out of range.
    if (action == Ui::kInterfaceActionActivated)
    {
        SelectTab(handle);
    }
}

void Vantorra::SettingsScreenEntity::OnAdd()
{
    LoadFromSettings();
    SelectTab(0);
    if (Moravel::Game::EntityManager* manager = GetEntityManager())
    {
        // The back button is a member of this screen, so the manager must not own it. OnRemove
        // takes it out again, or the manager would be left with a pointer to a destroyed member.
        manager->AddUnownedEntity(&mBackButton);
    }
}

void Vantorra::SettingsScreenEntity::OnRemove()
{
    if (Moravel::Game::EntityManager* manager = GetEntityManager())
    {
        manager->RemoveEntity(mBackButton);
    }
}

void Vantorra::SettingsScreenEntity::LoadFromSettings()
{
    mWindowTouched = false;
    // Drops the edits of an earlier showing. The assignment fills the same object, so the target
    // arrays keep pointing at the right fields.
    mWorkingCopy = GetUserSettings();
    mNameBox.SetMaximumLength(TrackManager::kPlayerNameSize);
    mNameBox.SetAlphanumericOnly(true);
    mNameBox.SetText(TrackManager::GetPlayerName());
    mGhost.SetChecked(mWorkingCopy.show_ghost);
    mPostTimes.SetChecked(mWorkingCopy.post_to_leaderboards);
    mShake.SetValue(mWorkingCopy.shake_intensity);
    mFullscreen.SetChecked(mWorkingCopy.fullscreen);
    mVerticalSync.SetChecked(mWorkingCopy.vertical_sync);
    mShadows.SetChecked(mWorkingCopy.show_shadows);
    mParticles.SetChecked(mWorkingCopy.show_particles);
    mBlur.SetChecked(mWorkingCopy.blur_effect);
    mMusicVolume.SetValue(mWorkingCopy.music_volume);
    mEffectVolume.SetValue(mWorkingCopy.effect_volume);
    mDeadzone.SetValue(mWorkingCopy.control_steering_deadzone / kDeadzoneRange);
    // The window's real size is looked up, not the stored one. If the list does not have it, entry
    // 0 is shown.
    size_t selected = 0;
    for (size_t entry = 0; entry < kResolutionList.size(); ++entry)
    {
        if (kResolutionList[entry].first == Moravel::Graphics::ScreenWidth() &&
            kResolutionList[entry].second == Moravel::Graphics::ScreenHeight())
        {
            selected = entry;
            break;
        }
    }
    mResolution.SetSelectedIndex(selected);
    // Kept for ApplyWindowSettings. In a 1600 by 900 window the list shows 1920x1080, and leaving
    // it there must not count as choosing that size.
    mLoadedResolution = selected;
    ShowBindings();
    RefreshInvertBoxes();
}

Moravel::System::Unstable::PadFamily Vantorra::SettingsScreenEntity::GetBindingFamily()
{
    using Moravel::System::Unstable::InputDeviceManager;
    namespace Pads = Moravel::System::Unstable;
    const Pads::PadFamily family = ControlIcon::GetPadFamilyInUse();
    if (Pads::PadFamily::Unknown == family)
    {
        return family;
    }
    // Before any pad was used the family is that of a standard pad connected, or Xbox with none: with
    // only unknown pads connected, theirs is the truth.
    bool unknown = false;
    // One mapped pad in any slot settles the answer, so the loop goes on past unknown pads instead
    // of stopping at the first.
    for (int device = 0; device < InputDeviceManager::kMaximumDevices; ++device)
    {
        const Moravel::Core::uint8 slot = static_cast<Moravel::Core::uint8>(device);
        if (InputDeviceManager::IsMapped(slot))
        {
            return family;
        }
        unknown = unknown || InputDeviceManager::IsConnected(slot);
    }
    return unknown ? Pads::PadFamily::Unknown : family;
}

// The names a player reads, those of the pad in use: on a pad the mapping database does not know a
// standard input reads the control's default on raw numbers, and that is what shows.
void Vantorra::SettingsScreenEntity::ShowBindings()
{
    const Moravel::System::Unstable::PadFamily family = GetBindingFamily();
    // OnUpdate compares this with the family in use and renames the buttons when the player
    // changes to another kind of pad.
    mShownFamily = family;
    for (size_t index = 0; index < kBindingCount; ++index)
    {
        mBindingButtons[index]->SetCaptionText(GetBindingDisplayName(*mBindingTargets[index], family));
        mPadBindingButtons[index]->SetCaptionText(PadBindingDisplayName(index, *mPadBindingTargets[index]));
    }
}

// Turns a stored binding into the text on a gamepad button. The control matters on an unknown pad,
// where the binding is first translated for that control; the stored string itself stays as it is.
std::string Vantorra::SettingsScreenEntity::PadBindingDisplayName(size_t control, const std::string& binding)
{
    const Moravel::System::Unstable::PadFamily family = GetBindingFamily();
    if (Moravel::System::Unstable::PadFamily::Unknown == family)
    {
        return GetBindingDisplayName(GetUnknownPadBinding(static_cast<DrivingControl>(control), binding), family);
    }
    return GetBindingDisplayName(binding, family);
}

// The invert box of a row shows only for an axis bound whole, where inverting means something.
void Vantorra::SettingsScreenEntity::RefreshInvertBoxes()
{
    for (size_t index = 0; index < kBindingCount; ++index)
    {
        // A row has one invert flag for both its columns, so a whole axis in either one is enough
        // to show the box.
        const bool axis =
            IsWholeAxisBinding(*mBindingTargets[index]) || IsWholeAxisBinding(*mPadBindingTargets[index]);
        mInvertBoxes[index]->SetState(axis ? Ui::Normal : Ui::Hidden);
        mInvertBoxes[index]->SetChecked(*mInvertTargets[index]);
    }
}

// Starts waiting for an input for one control, in its keyboard or its gamepad column. Called while
// another capture waits, it changes the target and the prompt; called again for the same one, it
// leaves the capture running.
void Vantorra::SettingsScreenEntity::BeginBindingCapture(size_t index, bool pad)
{
    if (mCaptureIndex == index && mCapturePad == pad)
    {
        return;
    }
    // Only the first capture swaps the page for the prompts. When one capture follows another
    // directly, the prompt screen is already on the root.
    if (mCaptureIndex == kNoCapture)
    {
        mRoot.RemoveElement(mPages[3].get());
        mRoot.AddElement(mPromptScreen, Ui::PixelPoint(0, 0));
    }
    mCaptureIndex = index;
    mCapturePad = pad;
    const bool rawPad = pad && Moravel::System::Unstable::PadFamily::Unknown == GetBindingFamily();
    mKeyPrompt->SetState(pad ? Ui::Hidden : Ui::Normal);
    mPadPrompt->SetState(pad && !rawPad ? Ui::Normal : Ui::Hidden);
    mRawPadPrompt->SetState(rawPad ? Ui::Normal : Ui::Hidden);
    ShowBindingNotice(std::string());
    SnapshotControllerAxes(theCapture);
    // Button handlers run inside OnUpdate, which also steps the capture later in the same update.
    // This flag makes that first step ignore the input that pressed the button, and OnUpdate
    // clears it right after.
    mCaptureStarted = true;
    mCloseArmed = false;
}

void Vantorra::SettingsScreenEntity::StepBindingCapture(float deltaTime)
{
    using Moravel::System::Unstable::InputDeviceManager;
    namespace Pads = Moravel::System::Unstable;
    // Escape counts when it is let go. The key is then up by the time the capture has ended, so
    // the same stroke cannot go on to close the screen.
    const bool escapeReleased = Moravel::Application::Input::IsKeyReleased(Moravel::Application::Escape);
    if (mCaptureStarted)
    {
        // The input that started the capture is not captured itself.
        if (escapeReleased)
        {
            EndBindingCapture();
        }
        return;
    }
    // A standard pad's Start cancels and its Back clears (neither can be bound). An unknown pad keeps no
    // button: each of its buttons is bound when let go, cancels when held a second and clears when held
    // three (StepGamepadCapture).
    if (escapeReleased ||
        InputDeviceManager::IsPadButtonPressedThisUpdate(InputDeviceManager::AnyDevice(), Pads::PadStart))
    {
        EndBindingCapture();
        return;
    }
    // Delete and Backspace clear gamepad bindings only. In a key capture they go on to
    // CaptureNextKey like other keys.
    if (mCapturePad &&
        (InputDeviceManager::IsPadButtonPressedThisUpdate(InputDeviceManager::AnyDevice(), Pads::PadBack) ||
         Moravel::Application::Input::IsKeyPressed(Moravel::Application::Delete) ||
         Moravel::Application::Input::IsKeyPressed(Moravel::Application::Backspace)))
    {
        SetCapturedBinding(std::string());
        EndBindingCapture();
        return;
    }
    if (!mCapturePad)
    {
        // A false result means no key yet: the capture stays open and is asked again on the next
        // update.
        if (CaptureNextKey(theCapture))
        {
            SetCapturedBinding(GetBindingName(theCapture));
            EndBindingCapture();
        }
        return;
    }
    // Waiting changes nothing, so this runs again on each update; deltaTime lets the step measure
    // how long a button is held.
    switch (StepGamepadCapture(theCapture, deltaTime))
    {
    case PadCaptureStep::Captured:
        // The binding has to be stored before the capture ends, because EndBindingCapture resets
        // the index that says which control it belongs to.
        SetCapturedBinding(GetBindingName(theCapture));
        EndBindingCapture();
        break;
    case PadCaptureStep::Cleared:
        SetCapturedBinding(std::string());
        EndBindingCapture();
        break;
    case PadCaptureStep::Cancelled:
        EndBindingCapture();
        break;
    case PadCaptureStep::Waiting:
        break;
    }
}

// Writes a captured input, or an empty string for a cleared one, into the working copy. The user
// settings stay untouched until ApplySettings.
void Vantorra::SettingsScreenEntity::SetCapturedBinding(const std::string& binding)
{
    std::array<std::string*, kBindingCount>& targets = mCapturePad ? mPadBindingTargets : mBindingTargets;
    // A copy, because the slot is overwritten next and the old binding may still have to go to
    // another control.
    const std::string previous = *targets[mCaptureIndex];
    *targets[mCaptureIndex] = binding;
    // An axis bound whole steers both ways: Steer Left and Steer Right share it.
    if (IsWholeAxisBinding(binding) && IsSteering(mCaptureIndex))
    {
        *targets[kSteerLeft] = binding;
        *targets[kSteerRight] = binding;
    }
    // A whole axis may be shared on purpose (steering, throttle and brake on one pedal axis).
    if (!binding.empty() && !IsWholeAxisBinding(binding) && binding != previous)
    {
        // Two controls of a column trade inputs instead of sharing one. With Throttle on W and
        // Brake on S, binding Brake to W gives S to Throttle.
        SwapWithOtherControl(binding, previous);
    }
    // Shows all rows again, since a shared steering axis or a swap may have changed more than the
    // captured one.
    ShowBindings();
}

// Finds the other control that already uses the new input and gives it the captured control's
// previous binding. Called after the new binding has been stored, and looks at the captured column
// alone, so a key and a gamepad input do not compete.
void Vantorra::SettingsScreenEntity::SwapWithOtherControl(const std::string& binding,
                                                          const std::string& previous)
{
    std::array<std::string*, kBindingCount>& targets = mCapturePad ? mPadBindingTargets : mBindingTargets;
    // On a pad the mapping database does not know the controls read their raw defaults for standard names:
    // the input taken from another control may be its default, which it gets in return.
    const bool unknownPad =
        mCapturePad && Moravel::System::Unstable::PadFamily::Unknown == GetBindingFamily();
    for (size_t other = 0; other < kBindingCount; ++other)
    {
        // A control matches by the same string or, on an unknown pad, when its binding reads as
        // the same raw input. The second test catches a control that holds a standard name whose
        // raw default was just captured.
        if (other == mCaptureIndex ||
            (*targets[other] != binding &&
             !(unknownPad && IsSameRawInput(GetUnknownPadBinding(static_cast<DrivingControl>(other), *targets[other]),
                                            binding))))
        {
            continue;
        }
        *targets[other] = unknownPad ? OwnedUnknownPadBinding(mCaptureIndex, previous, binding) : previous;
        const std::string had = mCapturePad ? PadBindingDisplayName(mCaptureIndex, binding)
                                            : GetBindingDisplayName(binding, GetBindingFamily());
        // For a gamepad the new binding is read back from its slot, since OwnedUnknownPadBinding
        // may have stored something other than previous.
        const std::string given = mCapturePad ? PadBindingDisplayName(other, *targets[other])
                                              : GetBindingDisplayName(previous, GetBindingFamily());
        // An input this pad does not have is no input to the player: that control needs binding.
        const std::string now = targets[other]->empty()  ? std::string("it now has nothing")
                                : kNeedsBinding == given ? std::string("it now needs binding")
                                                         : "it now has " + given;
        ShowBindingNotice(std::string(kBindingCaptions[other]) + " had " + had + "; " + now + ".");
        // Stops at the first match. Going on could hand the previous binding to a second control,
        // and the two would then share it.
        return;
    }
}

// Compares what is pressed and not on which pad: raw button 3 of one device equals raw button 3 of
// another. Bindings that are neither raw buttons nor raw axes give false even when equal, and the
// caller's string comparison covers those.
bool Vantorra::SettingsScreenEntity::IsSameRawInput(const std::string& first, const std::string& second)
{
    ParsedBinding a;
    ParsedBinding b;
    // Both strings must parse before the fields are compared; an empty or unreadable binding ends
    // the test here.
    return ParseBinding(first, a) && ParseBinding(second, b) && a.kind == b.kind && a.index == b.index &&
           a.half == b.half && (ParsedBinding::RawButton == a.kind || ParsedBinding::RawAxis == a.kind);
}

// Gives the form in which a traded binding is stored for an unknown pad. If the previous binding
// reads as raw button 1 and the new input came from device 2, the result is button 1 of device 2,
// with the owner of the captured input.
std::string Vantorra::SettingsScreenEntity::OwnedUnknownPadBinding(size_t control, const std::string& binding,
                                                                   const std::string& captured)
{
    const std::string read = GetUnknownPadBinding(static_cast<DrivingControl>(control), binding);
    // Reading it changed nothing, so there is no default to spell out.
    if (read == binding)
    {
        return binding;
    }
    // The control's raw default, as a binding of the pad just used (the captured input's).
    ParsedBinding parsed;
    ParsedBinding from;
    // Without both parts no raw name can be built, and the stored binding is handed on unchanged.
    if (!ParseBinding(read, parsed) || !ParseBinding(captured, from))
    {
        return binding;
    }
    const std::string raw = ParsedBinding::RawButton == parsed.kind
                                ? GetButtonBindingName(from.device, parsed.index)
                                : GetAxisHalfBindingName(from.device, parsed.index, parsed.half);
    return WithPadOwner(raw, from.owner);
}

void Vantorra::SettingsScreenEntity::ShowBindingNotice(const std::string& text)
{
    mBindingNotice.SetText(text);
    // The origin is worked out from the text's size: each text is centred again.
    mBindingNotice.SetOrigin(Moravel::Graphics::BottomCenter, kNoOffset);
}

// Undoes BeginBindingCapture after a capture, a clear or a cancel: the prompts leave the root and
// the Controls page returns.
void Vantorra::SettingsScreenEntity::EndBindingCapture()
{
    // Saved first, because the index is reset before the focus goes back to its button.
    const size_t index = mCaptureIndex;
    mRoot.RemoveElement(&mPromptScreen);
    mRoot.AddElement(*mPages[3], Ui::PixelPoint(0, 0));
    mCaptureIndex = kNoCapture;
    // The focus goes back to the button that started the capture, wherever menu keys pressed while
    // capturing moved it.
    if (index < kBindingCount)
    {
        (mCapturePad ? mPadBindingButtons : mBindingButtons)[index]->SetState(Ui::Focused);
    }
    // The new binding may have gained or lost a whole axis, which decides whether the row's invert
    // box shows.
    RefreshInvertBoxes();
    // Closing needs a fresh press after the capture; one from before it does not count.
    mCloseArmed = false;
}

void Vantorra::SettingsScreenEntity::SetInvert(size_t index)
{
    const bool checked = mInvertBoxes[index]->IsChecked();
    *mInvertTargets[index] = checked;
    if (IsSteering(index))
    {
        // Both steering boxes show the one shared flag, so a click on either sets the two.
        // Otherwise the other box would show the old state until RefreshInvertBoxes runs.
        mInvertBoxes[kSteerLeft]->SetChecked(checked);
        mInvertBoxes[kSteerRight]->SetChecked(checked);
    }
}

// Collects the controls into the working copy, then stores and saves it. Bindings and invert flags
// are missing from the list because captures and SetInvert have already written them there.
void Vantorra::SettingsScreenEntity::ApplySettings()
{
    // The name is kept by TrackManager, outside the working copy.
    TrackManager::SetPlayerName(mNameBox.GetText());
    mWorkingCopy.show_ghost = mGhost.IsChecked();
    mWorkingCopy.post_to_leaderboards = mPostTimes.IsChecked();
    mWorkingCopy.music_volume = mMusicVolume.GetValue();
    mWorkingCopy.show_particles = mParticles.IsChecked();
    mWorkingCopy.show_shadows = mShadows.IsChecked();
    mWorkingCopy.blur_effect = mBlur.IsChecked();
    mWorkingCopy.effect_volume = mEffectVolume.GetValue();
    mWorkingCopy.shake_intensity = mShake.GetValue();
    SetVolumes(mWorkingCopy.music_volume, mWorkingCopy.effect_volume);
    if (theHooks.setShakeIntensity)
    {
        theHooks.setShakeIntensity(mWorkingCopy.shake_intensity);
    }
    mWorkingCopy.control_steering_deadzone = kDeadzoneRange * mDeadzone.GetValue();
    if (mWindowTouched)
    {
        ApplyWindowSettings();
    }
    // Must follow ApplyWindowSettings, which compares the working copy with the old settings to
    // find out whether the window changes. Assigned earlier, the two would be equal and the window
    // would stay as it was.
    GetUserSettings() = mWorkingCopy;
    // Restoring the defaults turns the developer switch off.
    ApplyDeveloperSwitch(mWorkingCopy);
    SaveUserSettings();
}

// Only a touched window control writes the window settings, and only a change of the list's own
// selection gives a new size: a window of a size the list does not offer keeps it when just the
// switches change.
void Vantorra::SettingsScreenEntity::ApplyWindowSettings()
{
    const UserSettings& current = GetUserSettings();
    // The selection is compared with the one set on loading, not with the window's size.
    if (mResolution.GetSelectedIndex() != mLoadedResolution)
    {
        // The remainder keeps the index inside the six entries.
        const std::pair<uint16, uint16>& size =
            kResolutionList[mResolution.GetSelectedIndex() % kResolutionList.size()];
        mWorkingCopy.window_width = size.first;
        mWorkingCopy.window_height = size.second;
    }
    mWorkingCopy.vertical_sync = mVerticalSync.IsChecked();
    mWorkingCopy.fullscreen = mFullscreen.IsChecked();
    LogLine("Changed resolution: %dx%d\n", mWorkingCopy.window_width, mWorkingCopy.window_height);
    LogLine("\t current resolution: %dx%d\n", current.window_width, current.window_height);
    const bool sizeChanged = mWorkingCopy.window_width != current.window_width ||
                             mWorkingCopy.window_height != current.window_height;
    const bool modeChanged =
        mWorkingCopy.vertical_sync != current.vertical_sync || mWorkingCopy.fullscreen != current.fullscreen;
    // A control that was touched and then put back leaves nothing different, so the window is not
    // set up again.
    if ((sizeChanged || modeChanged) && theHooks.changeWindow)
    {
        Moravel::Application::WindowProperties properties;
        properties.width = mWorkingCopy.window_width;
        properties.height = mWorkingCopy.window_height;
        // The window stays where it is: the stored 16 bits as they are, so 65535 (the window system places
        // it) survives full screen and back.
        properties.positionX = static_cast<Moravel::Core::int16>(mWorkingCopy.window_position_x);
        // Read as a signed 16 bit number, a stored 65535 becomes -1.
        properties.positionY = static_cast<Moravel::Core::int16>(mWorkingCopy.window_position_y);
        properties.windowMode = mWorkingCopy.fullscreen ? 1 : 0;
        properties.verticalSync = mWorkingCopy.vertical_sync ? 1 : 0;
        theHooks.changeWindow(properties);
    }
}

void Vantorra::SettingsScreenEntity::Close(bool apply)
{
    if (apply)
    {
        ApplySettings();
    }
    PlayInterfaceBackSound();
    // The entity is removed through a behavior and not here, because Close often runs in the
    // callback of one of its own buttons, with OnUpdate still at work on its members.
    PushBehavior(new MoravelExpress::Behaviors::KillBehavior(*this));
}

void Vantorra::SettingsScreenEntity::UpdateInterfaceInput()
{
    const Moravel::Graphics::PixelSpace width = Moravel::Graphics::ScreenWidth();
    const Moravel::Graphics::PixelSpace height = Moravel::Graphics::ScreenHeight();
    Ui::InterfaceInput& input = GetInterfaceInput();
    // The scale comes from the height alone. A different window shape therefore shifts the pointer
    // sideways and needs no vertical offset.
    input.pointerScale = GetInterfacePointerScale(height);
    // The pointer offset holds no negative value: a window wider than 16:9 maps from its left edge.
    const int offset = GetInterfaceOffsetX(width, height, kAlignCenter);
    input.pointerOffset = Ui::PixelPoint(static_cast<Ui::PixelSpace>(offset > 0 ? offset : 0), 0);
}

void Vantorra::SettingsScreenEntity::OnUpdate(float deltaTime)
{
    Moravel::Game::Entity::OnUpdate(deltaTime);
    // The window may have changed its size since the last update, so the pointer mapping is
    // renewed before the controls read it.
    UpdateInterfaceInput();
    // The back button is an entity of its own and has to be placed from here: its x is the panel's
    // left edge, 960 - 630 = 330, and its lower end stays 50 above the bottom of the interface
    // space.
    mBackButton.SetPosition(960.0f - static_cast<float>(mPanel.GetPixelWidth()) * 0.5f,
                            1080.0f - static_cast<float>(mBackButton.GetPixelHeight()) - 50.0f);
    // The callbacks of buttons and tabs run inside this call. A capture may begin here, and the
    // tests of mCaptureIndex below already see it.
    Ui::UpdateInterface(mRoot, GetInterfaceInput());
    // With the store connected the name is the store's; otherwise the box stays editable, and only a
    // disabled box is brought back, so focus and typing are never cancelled.
    if (Fennick::SteamService::IsConnected())
    {
        mNameBox.SetState(Ui::Disabled);
        mNameBox.SetText(TrackManager::GetPlayerName());
    }
    else if (mNameBox.GetState() == Ui::Disabled)
    {
        mNameBox.SetState(Ui::Normal);
    }
    // While a capture waits, the shortcuts rest: Q, E, Escape and the pad buttons belong to the
    // capture then.
    if (mCaptureIndex == kNoCapture)
    {
        StepBackHeld(deltaTime);
        if (mCloseAction.IsPressed())
        {
            mCloseArmed = true;
        }
        // Closing takes a press and a release, both seen by this screen. Letting go of an Escape
        // pressed before it opened therefore does not close it.
        if (mCloseArmed && mCloseAction.IsReleased())
        {
            Close(true);
            return;
        }
        // While the player types a name, Q and E are letters and must not change the tab.
        if (mNameBox.GetState() != Ui::Active)
        {
            // These shortcuts stop at the first and the last tab, unlike the held button in
            // StepBackHeld, which goes from the last round to the first.
            if (mPreviousTabAction.IsPressed() && mCurrentTab > 0)
            {
                SelectTab(mCurrentTab - 1);
            }
            else if (mNextTabAction.IsPressed() && mCurrentTab + 1 < kTabCount)
            {
                SelectTab(mCurrentTab + 1);
            }
        }
    }
    // Taken from the sliders on each update, so a change is heard while the slider moves and
    // before anything is stored.
    SetVolumes(mMusicVolume.GetValue(), mEffectVolume.GetValue());
    if (GetBindingFamily() != mShownFamily)
    {
        ShowBindings();
    }
    mBindingNotice.SetVisible(3 == mCurrentTab);
    if (mCaptureIndex != kNoCapture)
    {
        StepBindingCapture(deltaTime);
        mCaptureStarted = false;
    }
}

// Lets a pad without a mapping move to the next tab by holding its back button, while a short
// press still closes the screen. OnUpdate calls it only when no capture waits.
void Vantorra::SettingsScreenEntity::StepBackHeld(float deltaTime)
{
    using Moravel::System::Unstable::InputDeviceManager;
    if (!InputDeviceManager::IsButtonDown(InputDeviceManager::AnyUnmappedDevice(), kRawBack))
    {
        mBackHeldTime = 0.0f;
        return;
    }
    // The tab changes in the one update where the held time crosses the limit. From then on
    // wasHeld is true, so a button kept down moves on by a single tab until it is let go and the
    // time starts from 0 again.
    const bool wasHeld = mBackHeldTime >= kHoldBackForNextTab;
    mBackHeldTime += deltaTime;
    if (!wasHeld && mBackHeldTime >= kHoldBackForNextTab)
    {
        // Held, it was no back: letting go does not close the screen.
        SelectTab((mCurrentTab + 1) % kTabCount);
        mCloseArmed = false;
    }
}

void Vantorra::SettingsScreenEntity::OnRender()
{
    Moravel::Game::Entity::OnRender();
    // The controls hang on mRoot and are not graphics of the entity, so they are drawn here, after
    // the panel and on top of it.
    mRoot.Render();
}
