#include "entities_2d/settings_screen_entity.h"
#include "entities_2d/settings_tab_entity.h"
#include "game/menu_navigation.h"
#include "game/pad_identity.h"
#include "game/track_manager.h"
#include "game/user_settings.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/game/mv_entity_manager.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/graphics/mv_text.h"
#include "support/environment_variable_scope.h"
#include "support/game_interface_fixture.h"
#include "support/log_capture.h"
#include "support/recording_scene_links.h"
#include "support/virtual_gamepads.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using Moravel::Application::Key;
using Vantorra::SettingsScreenEntity;
namespace Ui = MoravelExpress::Interface::Unstable;
namespace Pads = Moravel::System::Unstable;

namespace
{

class Entities : public Moravel::Game::EntityManager
{
public:
    ~Entities() override { RemoveAllEntities(); }
};

// A settings screen in an entity manager, driven frame by frame with real key and pointer events
// through the game's interface input, with its own user-data folder.
class SettingsScreenTest : public VantorraTest::GameInterfaceTest
{
protected:
    void SetUp() override
    {
        GameInterfaceTest::SetUp();
        mSettingsFile = mScratch.File("config/Quillmoss/VantorraDemo/user_settings.cfg");
        Vantorra::TrackManager::CreateTracks();
        Vantorra::LoadUserSettings();
        Vantorra::SetupMenuNavigationActions(Vantorra::GetInterfaceInput());
        Vantorra::SettingsScreenHooks hooks;
        hooks.changeWindow = [this](const Moravel::Application::WindowProperties& properties)
        { windowChanges.push_back(properties); };
        hooks.setShakeIntensity = [this](float shake) { shakes.push_back(shake); };
        SettingsScreenEntity::SetHooks(hooks);
        Vantorra::SetInterfaceSceneLinks(&links);
    }

    void TearDown() override
    {
        entities.reset();
        screen.reset();
        Vantorra::SetInterfaceSceneLinks(nullptr);
        SettingsScreenEntity::SetHooks(Vantorra::SettingsScreenHooks());
        Vantorra::TrackManager::DestroyTracks();
        Vantorra::ResetUserSettingsToDefaults();
        GameInterfaceTest::TearDown();
    }

    void Open(bool paused = false)
    {
        entities = std::make_unique<Entities>();
        screen = std::make_unique<SettingsScreenEntity>();
        screen->SetForPauseScreen(paused);
        entities->AddUnownedEntity(screen.get());
        Frame();
    }

    // One frame of the loop: actions polled, the screen updated, a simulation step, the state rolled.
    void Frame(float seconds = 0.016f)
    {
        mvImplementation::UpdateInputActions(seconds);
        entities->Update(seconds);
        entities->Simulate();
        NextFrame();
    }

    void Tap(Key key)
    {
        PressKey(key);
        Frame();
        ReleaseKey(key);
        Frame();
    }

    bool IsOpen() const { return !entities->GetEntitiesByType("SettingsScreenEntity").empty(); }

    std::string SavedSettings() const { return VantorraTest::ReadTextFile(mSettingsFile); }

    VantorraTest::ScratchFolder mScratch;
    VantorraTest::EnvironmentVariableScope mConfigHome{"XDG_CONFIG_HOME", mScratch.File("config")};
    std::string mSettingsFile;
    VantorraTest::RecordingSceneLinks links;
    std::vector<Moravel::Application::WindowProperties> windowChanges;
    std::vector<float> shakes;
    std::unique_ptr<Entities> entities;
    std::unique_ptr<SettingsScreenEntity> screen;
};

TEST_F(SettingsScreenTest, QAndESwitchTabsWithinTheFour)
{
    Open();
    EXPECT_EQ(0u, screen->GetCurrentTab());
    EXPECT_TRUE(screen->GetTab(0).IsOpen());
    Tap(Key::Q);
    EXPECT_EQ(0u, screen->GetCurrentTab());
    for (size_t tab = 1; tab <= 3; ++tab)
    {
        Tap(Key::E);
        EXPECT_EQ(tab, screen->GetCurrentTab());
        EXPECT_TRUE(screen->GetTab(tab).IsOpen());
        EXPECT_FALSE(screen->GetTab(tab - 1).IsOpen());
    }
    Tap(Key::E);
    EXPECT_EQ(3u, screen->GetCurrentTab());
    Tap(Key::Q);
    EXPECT_EQ(2u, screen->GetCurrentTab());
    EXPECT_EQ(1u, screen->GetRootScreen().GetElementCount());
    EXPECT_EQ(&screen->GetPage(2), screen->GetRootScreen().GetElement(0));
}

TEST_F(SettingsScreenTest, TheTabKeysTypeIntoAnActiveNameBox)
{
    Open();
    ASSERT_EQ(Ui::Focused, screen->GetNameBox().GetState());
    Tap(Key::Enter);
    ASSERT_EQ(Ui::Active, screen->GetNameBox().GetState());
    Tap(Key::E);
    EXPECT_EQ(0u, screen->GetCurrentTab());
    EXPECT_EQ(Ui::Active, screen->GetNameBox().GetState());
}

TEST_F(SettingsScreenTest, TheMusicVolumeFollowsTheSliderAtOnce)
{
    Open();
    Tap(Key::E);
    Tap(Key::E);
    ASSERT_EQ(2u, screen->GetCurrentTab());
    // The music slider's row: x 970 to 1273, y 250 to 289.
    MoveMouse(1121, 270);
    Frame();
    PressKey(Key::LeftMouse);
    Frame();
    const float value = screen->GetMusicSlider().GetValue();
    EXPECT_NEAR(0.5f, value, 0.01f);
    EXPECT_NEAR(value * value, Moravel::Audio::theAudioManager.GetMusicVolume(), 1e-4f);
    MoveMouse(1243, 270);
    Frame();
    ReleaseKey(Key::LeftMouse);
    Frame();
    EXPECT_NEAR(0.9f, screen->GetMusicSlider().GetValue(), 0.01f);
    EXPECT_NEAR(0.81f, Moravel::Audio::theAudioManager.GetMusicVolume(), 0.01f);
    EXPECT_TRUE(IsOpen());
    EXPECT_NE(0.9f, Vantorra::GetUserSettings().music_volume);
}

TEST_F(SettingsScreenTest, LeavingAppliesAndWritesTheSettingsFile)
{
    Vantorra::GetUserSettings().control_steering_deadzone = 0.125f;
    Vantorra::GetUserSettings().shake_intensity = 0.3f;
    Open();
    EXPECT_FLOAT_EQ(0.5f, screen->GetDeadzoneSlider().GetValue());
    screen->GetDeadzoneSlider().SetValue(1.0f);
    PressKey(Key::Escape);
    Frame();
    EXPECT_TRUE(IsOpen());
    ReleaseKey(Key::Escape);
    Frame();
    EXPECT_FALSE(IsOpen());
    EXPECT_FLOAT_EQ(0.25f, Vantorra::GetUserSettings().control_steering_deadzone);
    EXPECT_EQ(std::vector<float>{0.3f}, shakes);
    const std::string saved = SavedSettings();
    EXPECT_NE(std::string::npos, saved.find("\"control_steering_deadzone\":0.25000")) << saved;
    // Nothing of the window was touched: no window change and no resolution lines.
    EXPECT_TRUE(windowChanges.empty());
}

TEST_F(SettingsScreenTest, RebindingThrottleToWStoresTheKeysName)
{
    Open();
    Tap(Key::E);
    Tap(Key::E);
    Tap(Key::E);
    ASSERT_EQ(Ui::Focused, screen->GetBindingButton(0).GetState());
    Tap(Key::Enter);
    ASSERT_EQ(0u, screen->GetCaptureIndex());
    EXPECT_NE(&screen->GetPage(3), screen->GetRootScreen().GetElement(0));

    VantorraTest::StandardOutputCapture output;
    Tap(Key::W);
    const std::string log = Moravel::Core::RemoveEscapeSequences(output.Finish());
    EXPECT_NE(std::string::npos, log.find("Button was pressed: 48   aka: W")) << log;
    EXPECT_EQ(SettingsScreenEntity::kNoCapture, screen->GetCaptureIndex());
    EXPECT_EQ("W", screen->GetWorkingCopy().control_throttle);
    EXPECT_EQ("W", screen->GetBindingButton(0).GetCaption().GetText());
    // W also moves through menus; the focus is back on the button that started the capture.
    EXPECT_EQ(Ui::Focused, screen->GetBindingButton(0).GetState());
    EXPECT_EQ(Ui::Hidden, screen->GetInvertBox(0).GetState());

    Tap(Key::Escape);
    EXPECT_FALSE(IsOpen());
    EXPECT_NE(std::string::npos, SavedSettings().find("\"control_throttle\":\"W\""));
}

// An input another control already has moves over: that control takes the one given up, and the line under
// the rows says so. A whole axis stays shared (steering both ways, throttle and brake on one pedal).
TEST_F(SettingsScreenTest, BindingAnInputAnotherControlHasSwapsThemAndSaysSo)
{
    Open();
    Tap(Key::E);
    Tap(Key::E);
    Tap(Key::E);
    Tap(Key::DownArrow);
    ASSERT_EQ(Ui::Focused, screen->GetBindingButton(1).GetState());
    Tap(Key::Enter);
    ASSERT_EQ(1u, screen->GetCaptureIndex());
    Tap(Key::UpArrow);
    EXPECT_EQ("UpArrow", screen->GetWorkingCopy().control_brake);
    EXPECT_EQ("DownArrow", screen->GetWorkingCopy().control_throttle);
    EXPECT_EQ("Down", screen->GetBindingButton(0).GetCaption().GetText());
    EXPECT_EQ("Throttle had Up; it now has Down.", screen->GetBindingNotice().GetText());
    EXPECT_TRUE(screen->GetBindingNotice().IsVisible());
    // Centred under the rows, its bottom on its place, whatever the text's length.
    const MoravelExpress::Graphics::ShadowedText& notice = screen->GetBindingNotice();
    ASSERT_GT(notice.GetPixelWidth(), 0);
    EXPECT_FLOAT_EQ(0.5f * static_cast<float>(notice.GetPixelWidth()), notice.GetOrigin().x);
    EXPECT_FLOAT_EQ(static_cast<float>(notice.GetPixelHeight()), notice.GetOrigin().y);
    // Another tab clears it.
    Tap(Key::Q);
    EXPECT_EQ("", screen->GetBindingNotice().GetText());
}

TEST_F(SettingsScreenTest, EscapeCancelsACaptureAndOnlyTheNextOneCloses)
{
    const std::string brake = Vantorra::GetUserSettings().control_brake;
    Open();
    for (int tab = 0; tab < 3; ++tab)
    {
        Tap(Key::E);
    }
    Tap(Key::DownArrow);
    ASSERT_EQ(Ui::Focused, screen->GetBindingButton(1).GetState());
    Tap(Key::Space);
    ASSERT_EQ(1u, screen->GetCaptureIndex());
    Tap(Key::Escape);
    EXPECT_EQ(SettingsScreenEntity::kNoCapture, screen->GetCaptureIndex());
    EXPECT_EQ(brake, screen->GetWorkingCopy().control_brake);
    EXPECT_TRUE(IsOpen());
    Tap(Key::Escape);
    EXPECT_FALSE(IsOpen());
}

// A window of a size the list does not offer keeps its size when only a switch changes.
TEST_F(SettingsScreenTest, AWindowSwitchKeepsASizeTheListDoesNotOffer)
{
    SetWindowSize(1366, 768);
    Vantorra::GetUserSettings().window_width = 1366;
    Vantorra::GetUserSettings().window_height = 768;
    Vantorra::GetUserSettings().vertical_sync = true;
    Moravel::Core::DebugLogger::Get().SetChannelLevel("Gameplay", 3);
    Open();
    Tap(Key::E);
    EXPECT_EQ("1920x1080 ", screen->GetResolutionList().GetCaption().GetText());
    Tap(Key::DownArrow);
    Tap(Key::DownArrow);
    ASSERT_EQ(Ui::Focused, screen->GetVerticalSyncBox().GetState());
    Tap(Key::Enter);
    EXPECT_FALSE(screen->GetVerticalSyncBox().IsChecked());

    VantorraTest::StandardOutputCapture output;
    Tap(Key::Escape);
    const std::string log = Moravel::Core::RemoveEscapeSequences(output.Finish());
    EXPECT_NE(std::string::npos, log.find("Changed resolution: 1366x768")) << log;
    EXPECT_NE(std::string::npos, log.find("current resolution: 1366x768")) << log;
    ASSERT_EQ(1u, windowChanges.size());
    EXPECT_EQ(1366, windowChanges[0].width);
    EXPECT_EQ(768, windowChanges[0].height);
    EXPECT_EQ(0, windowChanges[0].verticalSync);
    EXPECT_EQ(1366, Vantorra::GetUserSettings().window_width);
}

TEST_F(SettingsScreenTest, ChoosingAnotherSizeFromTheListChangesTheWindow)
{
    SetWindowSize(1920, 1080);
    Vantorra::GetUserSettings().window_width = 1920;
    Vantorra::GetUserSettings().window_height = 1080;
    Open();
    Tap(Key::E);
    ASSERT_EQ(Ui::Focused, screen->GetResolutionList().GetState());
    Tap(Key::Enter);
    ASSERT_EQ(Ui::Active, screen->GetResolutionList().GetState());
    Tap(Key::DownArrow);
    Tap(Key::DownArrow);
    Tap(Key::Enter);
    EXPECT_EQ(2u, screen->GetResolutionList().GetSelectedIndex());
    Tap(Key::Escape);
    ASSERT_EQ(1u, windowChanges.size());
    EXPECT_EQ(1440, windowChanges[0].width);
    EXPECT_EQ(900, windowChanges[0].height);
    EXPECT_EQ(1440, Vantorra::GetUserSettings().window_width);
}

// Full screen on and off again leaves the window where it was: one the window system places (65535 in the
// settings) is still placed by it, one the player placed keeps its place.
TEST_F(SettingsScreenTest, FullScreenAndBackKeepsWhereTheWindowIs)
{
    const struct
    {
        const char* name;
        Moravel::Core::uint16 x, y;
        int windowX, windowY;
    } rows[] = {
        {"placed by the window system", 65535, 65535, -1, -1},
        {"placed by the player", 100, 50, 100, 50},
    };
    for (const auto& row : rows)
    {
        windowChanges.clear();
        Vantorra::GetUserSettings().window_position_x = row.x;
        Vantorra::GetUserSettings().window_position_y = row.y;
        for (const bool fullScreen : {true, false})
        {
            Open();
            Tap(Key::E);
            Tap(Key::DownArrow);
            ASSERT_EQ(Ui::Focused, screen->GetFullscreenBox().GetState()) << row.name;
            Tap(Key::Enter);
            ASSERT_EQ(fullScreen, screen->GetFullscreenBox().IsChecked()) << row.name;
            Tap(Key::Escape);
            ASSERT_FALSE(IsOpen()) << row.name;
        }
        ASSERT_EQ(2u, windowChanges.size()) << row.name;
        for (size_t change = 0; change < 2; ++change)
        {
            EXPECT_EQ(change == 0 ? 1 : 0, windowChanges[change].windowMode) << row.name;
            EXPECT_EQ(row.windowX, windowChanges[change].positionX) << row.name << ", change " << change;
            EXPECT_EQ(row.windowY, windowChanges[change].positionY) << row.name << ", change " << change;
        }
        EXPECT_EQ(row.x, Vantorra::GetUserSettings().window_position_x) << row.name;
        EXPECT_EQ(row.y, Vantorra::GetUserSettings().window_position_y) << row.name;
    }
}

TEST_F(SettingsScreenTest, TheSteeringInvertBoxesMoveTogether)
{
    Vantorra::GetUserSettings().control_steer_left = "axis0_0";
    Vantorra::GetUserSettings().control_steer_right = "axis0_0";
    Vantorra::GetUserSettings().control_steering_invert = false;
    Open();
    for (int tab = 0; tab < 3; ++tab)
    {
        Tap(Key::E);
    }
    EXPECT_EQ(Ui::Normal, screen->GetInvertBox(2).GetState());
    EXPECT_EQ(Ui::Hidden, screen->GetInvertBox(0).GetState());
    Tap(Key::DownArrow);
    Tap(Key::DownArrow);
    // Past the gamepad binding to the invert box.
    Tap(Key::RightArrow);
    Tap(Key::RightArrow);
    ASSERT_EQ(Ui::Focused, screen->GetInvertBox(2).GetState());
    Tap(Key::Enter);
    EXPECT_TRUE(screen->GetInvertBox(2).IsChecked());
    EXPECT_TRUE(screen->GetInvertBox(3).IsChecked());
    EXPECT_TRUE(screen->GetWorkingCopy().control_steering_invert);
}

// Up and down the gamepad column stay in it, row after row (the dead zone's row has no gamepad button), and
// wrap at its ends; the keyboard column keeps its ring through the dead zone.
TEST_F(SettingsScreenTest, UpAndDownMoveAlongEachBindingColumn)
{
    Open();
    for (int tab = 0; tab < 3; ++tab)
    {
        Tap(Key::E);
    }
    Tap(Key::RightArrow);
    ASSERT_EQ(Ui::Focused, screen->GetPadBindingButton(0).GetState());
    const struct
    {
        Key key;
        size_t padRow; // the gamepad binding focused after the key
    } steps[] = {
        {Key::DownArrow, 1}, {Key::DownArrow, 2}, {Key::DownArrow, 3}, {Key::DownArrow, 4},
        {Key::DownArrow, 0}, {Key::UpArrow, 4},   {Key::UpArrow, 3},   {Key::UpArrow, 2},
    };
    for (const auto& step : steps)
    {
        Tap(step.key);
        EXPECT_EQ(Ui::Focused, screen->GetPadBindingButton(step.padRow).GetState())
            << "row " << step.padRow << " after " << (Key::DownArrow == step.key ? "Down" : "Up");
    }
    Tap(Key::LeftArrow);
    ASSERT_EQ(Ui::Focused, screen->GetBindingButton(2).GetState());
    Tap(Key::DownArrow);
    Tap(Key::DownArrow);
    EXPECT_EQ(Ui::Focused, screen->GetDeadzoneSlider().GetState());
    Tap(Key::DownArrow);
    EXPECT_EQ(Ui::Focused, screen->GetBindingButton(4).GetState());
}

TEST_F(SettingsScreenTest, ThePauseFormDimsHidesCreditsAndNotesWhenSettingsApply)
{
    Open(true);
    EXPECT_TRUE(screen->GetDimmer().IsVisible());
    EXPECT_EQ(Ui::Hidden, screen->GetCreditsButton().GetState());
    EXPECT_EQ(6, screen->GetBackButton().GetSceneIdentifier());
    bool noted = false;
    for (const Moravel::Graphics::Graphic* graphic : screen->GetGraphics())
    {
        auto text = dynamic_cast<const Moravel::Graphics::Text*>(graphic);
        noted =
            noted || (text != nullptr && text->GetText() == "Some settings apply when leaving this screen.");
    }
    EXPECT_TRUE(noted);
    // The back button sits below the panel's left edge and closes the screen, applying it.
    EXPECT_FLOAT_EQ(330.0f, screen->GetBackButton().GetPosition().x);
    EXPECT_FLOAT_EQ(942.0f, screen->GetBackButton().GetPosition().y);
    MoveMouse(400, 980);
    PressKey(Key::LeftMouse);
    Frame();
    ReleaseKey(Key::LeftMouse);
    Frame();
    EXPECT_FALSE(IsOpen());
    EXPECT_FALSE(SavedSettings().empty());
}

TEST_F(SettingsScreenTest, ATabClickedWithThePointerOpens)
{
    Open();
    Vantorra::SettingsTabEntity& audio = screen->GetTab(2);
    const Moravel::Math::Vector2 at = audio.GetPosition();
    const float halfWidth = audio.GetPixelWidth() * 0.66f * 0.5f;
    // On the edge: outside, nothing lights.
    MoveMouse(static_cast<int>(at.x - halfWidth), static_cast<int>(at.y));
    Frame();
    EXPECT_FALSE(audio.GetFocusedSprite().IsVisible());
    MoveMouse(static_cast<int>(at.x), static_cast<int>(at.y));
    Frame();
    EXPECT_TRUE(audio.GetFocusedSprite().IsVisible());
    PressKey(Key::LeftMouse);
    Frame();
    ReleaseKey(Key::LeftMouse);
    Frame();
    EXPECT_EQ(2u, screen->GetCurrentTab());
    EXPECT_TRUE(audio.GetOpenedSprite().IsVisible());
    EXPECT_FALSE(audio.GetFocusedSprite().IsVisible());
}

TEST_F(SettingsScreenTest, ATabWithoutOwnerNeverLights)
{
    Vantorra::SettingsTabEntity tab("Audio");
    tab.SetPosition(500.0f, 500.0f);
    MoveMouse(500, 500);
    tab.Update(0.016f);
    EXPECT_TRUE(tab.GetClosedSprite().IsVisible());
    EXPECT_FALSE(tab.GetFocusedSprite().IsVisible());
}

#if VANTORRA_SDL_GAMEPADS
// Setup > Controls with a pad alone: the bumpers reach the tab, the D-pad and A start a capture of the
// gamepad column, the pad gives its named input with its direction, Back clears, Start cancels, B leaves.
class SettingsScreenPadTest : public SettingsScreenTest
{
protected:
    void PadFrame()
    {
        mPads.Update();
        Frame();
    }
    void TapPad(int button)
    {
        mPads.Button(mPad, button, true);
        PadFrame();
        mPads.Button(mPad, button, false);
        PadFrame();
    }
    void PushPad(int axis, Moravel::Core::int16 value, Moravel::Core::int16 rest)
    {
        mPads.Axis(mPad, axis, value);
        PadFrame();
        mPads.Axis(mPad, axis, rest);
        PadFrame();
    }
    // The Controls tab, the focus on the gamepad binding of the row.
    void OpenOnGamepadColumn(int row)
    {
        Open();
        for (int tab = 0; tab < 3; ++tab)
        {
            TapPad(Pads::PadRightShoulder);
        }
        ASSERT_EQ(3u, screen->GetCurrentTab());
        for (int down = 0; down < row; ++down)
        {
            TapPad(Pads::PadDPadDown);
        }
        TapPad(Pads::PadDPadRight);
        ASSERT_EQ(Ui::Focused,
                  screen->GetPadBindingButton(static_cast<size_t>(row > 3 ? row - 1 : row)).GetState());
    }

    VantorraTest::VirtualGamepads mPads;
    int mPad = mPads.AttachStandard("Settings pad");
};

TEST_F(SettingsScreenPadTest, APadCapturesNamedInputsWithTheirDirection)
{
    const struct
    {
        int row;  // on the page: 0 Throttle .. 3 Steer Right, 5 Reset (4 is the dead zone)
        int axis; // -1: a button
        int button;
        Moravel::Core::int16 value;
        const char* binding;
        const char* shown;
    } rows[] = {
        {0, Pads::PadRightY, 0, -32768, "pad_righty-", "Right stick up"},
        {1, Pads::PadRightTrigger, 0, 32767, "pad_righttrigger", "Right trigger"},
        {2, Pads::PadLeftX, 0, -32768, "pad_leftx-", "Left stick left"},
        {5, -1, Pads::PadX, 0, "pad_x", "X"},
    };
    for (const auto& row : rows)
    {
        OpenOnGamepadColumn(row.row);
        const size_t control = static_cast<size_t>(row.row > 3 ? row.row - 1 : row.row);
        TapPad(Pads::PadA);
        ASSERT_EQ(control, screen->GetCaptureIndex()) << row.binding;
        ASSERT_TRUE(screen->IsCapturingPad());
        if (row.axis < 0)
        {
            TapPad(row.button);
        }
        else
        {
            PushPad(row.axis, row.value,
                    Pads::IsPadTrigger(static_cast<Pads::PadAxis>(row.axis)) ? -32768 : 0);
        }
        EXPECT_EQ(SettingsScreenEntity::kNoCapture, screen->GetCaptureIndex()) << row.binding;
        EXPECT_EQ(row.shown, screen->GetPadBindingButton(control).GetCaption().GetText()) << row.binding;
        const Vantorra::UserSettings& copy = screen->GetWorkingCopy();
        const std::string* const targets[] = {&copy.control_throttle_pad, &copy.control_brake_pad,
                                              &copy.control_steer_left_pad, &copy.control_steer_right_pad,
                                              &copy.control_reset_pad};
        EXPECT_EQ(row.binding, *targets[control]);
        // The key beside it is untouched: each control keeps both.
        EXPECT_NE("---", screen->GetBindingButton(control).GetCaption().GetText());
        // B leaves the screen and saves.
        TapPad(Pads::PadB);
        ASSERT_FALSE(IsOpen()) << row.binding;
        EXPECT_NE(std::string::npos, SavedSettings().find(row.binding)) << row.binding;
    }
}

TEST_F(SettingsScreenPadTest, BackClearsAGamepadBindingAndStartCancels)
{
    OpenOnGamepadColumn(0);
    TapPad(Pads::PadA);
    ASSERT_TRUE(screen->IsCapturingPad());
    TapPad(Pads::PadStart);
    EXPECT_EQ(SettingsScreenEntity::kNoCapture, screen->GetCaptureIndex());
    EXPECT_EQ("pad_righttrigger", screen->GetWorkingCopy().control_throttle_pad);
    EXPECT_TRUE(IsOpen());

    TapPad(Pads::PadA);
    ASSERT_TRUE(screen->IsCapturingPad());
    TapPad(Pads::PadBack);
    EXPECT_EQ(SettingsScreenEntity::kNoCapture, screen->GetCaptureIndex());
    EXPECT_EQ("", screen->GetWorkingCopy().control_throttle_pad);
    EXPECT_EQ("---", screen->GetPadBindingButton(0).GetCaption().GetText());
    EXPECT_EQ("Up", screen->GetBindingButton(0).GetCaption().GetText());
    TapPad(Pads::PadB);
    ASSERT_FALSE(IsOpen());
    EXPECT_NE(std::string::npos, SavedSettings().find("\"control_throttle_pad\":\"\""));
}

// A pad the mapping database does not know is bound by number, to the pad itself (it reads the binding in
// any slot), and shown so.
TEST_F(SettingsScreenPadTest, AnUnknownPadIsBoundByItsNumbers)
{
    const int unknown = mPads.AttachRaw(VantorraTest::kXpadLayout);
    mPads.Update();
    OpenOnGamepadColumn(1);
    TapPad(Pads::PadA);
    ASSERT_TRUE(screen->IsCapturingPad());
    mPads.Button(unknown, 7, true);
    PadFrame();
    mPads.Button(unknown, 7, false);
    PadFrame();
    const std::string identity = Vantorra::GetPadIdentity(1);
    ASSERT_FALSE(identity.empty());
    EXPECT_EQ("j1_7@" + identity, screen->GetWorkingCopy().control_brake_pad);
    EXPECT_EQ("Button 7", screen->GetPadBindingButton(1).GetCaption().GetText());
}

// A pad the mapping database does not know, alone: its fixed numbers reach the Controls tab, its hat moves
// the focus, the rows show the raw defaults it drives with, and no button of it is kept from binding: a
// button is bound when let go, held a second it cancels, held three it clears.
class SettingsScreenUnknownPadTest : public SettingsScreenTest
{
protected:
    void PadFrame(float seconds = 0.016f)
    {
        mPads.Update();
        Frame(seconds);
    }
    void Tap(const std::function<void(bool)>& input)
    {
        input(true);
        PadFrame();
        input(false);
        PadFrame();
    }
    // Down for the given time in frames of a quarter second (a slow machine), then let go.
    void Hold(int button, float seconds)
    {
        mPads.Button(mPad, button, true);
        for (float held = 0.0f; held < seconds; held += 0.25f)
        {
            PadFrame(0.25f);
        }
        mPads.Button(mPad, button, false);
        PadFrame();
    }
    std::function<void(bool)> Button(int button)
    {
        return [this, button](bool down) { mPads.Button(mPad, button, down); };
    }
    std::function<void(bool)> Hat(Moravel::Core::uint8 value)
    {
        return [this, value](bool down) { mPads.Hat(mPad, 0, down ? value : 0); };
    }
    std::string Owned(const std::string& binding) const { return binding + "@" + Vantorra::GetPadIdentity(0); }

    VantorraTest::VirtualGamepads mPads;
    int mPad = mPads.AttachRaw(VantorraTest::kXpadLayout);
};

TEST_F(SettingsScreenUnknownPadTest, AnUnknownPadAloneBindsCancelsAndClears)
{
    mPads.Update();
    Open();
    for (int tab = 0; tab < 3; ++tab)
    {
        Tap(Button(9));
    }
    ASSERT_EQ(3u, screen->GetCurrentTab());
    const char* const defaults[] = {"Button 5", "Button 4", "Axis 0-", "Axis 0+", "Button 3"};
    for (size_t control = 0; control < SettingsScreenEntity::kBindingCount; ++control)
    {
        EXPECT_EQ(defaults[control], screen->GetPadBindingButton(control).GetCaption().GetText()) << control;
    }
    Tap(Hat(2));
    ASSERT_EQ(Ui::Focused, screen->GetPadBindingButton(0).GetState());
    Tap(Button(0));
    ASSERT_TRUE(screen->IsCapturingPad());
    // Held a second and a half: cancelled, nothing bound.
    Hold(3, 1.5f);
    EXPECT_EQ(SettingsScreenEntity::kNoCapture, screen->GetCaptureIndex());
    EXPECT_EQ("pad_righttrigger", screen->GetWorkingCopy().control_throttle_pad);
    EXPECT_TRUE(IsOpen());

    // Button 5 is the throttle's default; button 4, the brake's, can be bound too: the brake takes the
    // throttle's default in return.
    Tap(Button(10));
    ASSERT_TRUE(screen->IsCapturingPad());
    Tap(Button(4));
    EXPECT_EQ(Owned("j0_4"), screen->GetWorkingCopy().control_throttle_pad);
    EXPECT_EQ("Button 4", screen->GetPadBindingButton(0).GetCaption().GetText());
    EXPECT_EQ(Owned("j0_5"), screen->GetWorkingCopy().control_brake_pad);
    EXPECT_EQ("Button 5", screen->GetPadBindingButton(1).GetCaption().GetText());
    EXPECT_EQ("Brake had Button 4; it now has Button 5.", screen->GetBindingNotice().GetText());

    // Down a row: held three seconds the brake's binding is cleared.
    Tap(Hat(4));
    ASSERT_EQ(Ui::Focused, screen->GetPadBindingButton(1).GetState());
    Tap(Button(0));
    ASSERT_TRUE(screen->IsCapturingPad());
    Hold(5, 3.5f);
    EXPECT_EQ(SettingsScreenEntity::kNoCapture, screen->GetCaptureIndex());
    EXPECT_EQ("", screen->GetWorkingCopy().control_brake_pad);
    EXPECT_EQ("---", screen->GetPadBindingButton(1).GetCaption().GetText());

    // The throttle's button taken for the brake: the throttle gets what the brake had, nothing.
    Tap(Button(0));
    Tap(Button(4));
    EXPECT_EQ(Owned("j0_4"), screen->GetWorkingCopy().control_brake_pad);
    EXPECT_EQ("", screen->GetWorkingCopy().control_throttle_pad);
    EXPECT_EQ("Throttle had Button 4; it now has nothing.", screen->GetBindingNotice().GetText());

    Tap(Button(1));
    ASSERT_FALSE(IsOpen());
    const std::string saved = SavedSettings();
    EXPECT_NE(std::string::npos, saved.find("\"control_brake_pad\":\"j0_4\""));
    EXPECT_NE(std::string::npos,
              saved.find("\"control_brake_pad_owner\":\"" + Vantorra::GetPadIdentity(0) + "\""));
}

// A pad with two buttons: the first chooses, the second backs out, held a second it goes to the next tab,
// and in a capture it is bound when tapped and cancels when held.
TEST_F(SettingsScreenUnknownPadTest, APadWithTwoButtonsReachesTheControlsAndLeavesACapture)
{
    mPads.Detach(mPad);
    mPad = mPads.AttachRaw({"Two-button pad", 2, 2, 0});
    mPads.Update();
    Open();
    for (int tab = 0; tab < 3; ++tab)
    {
        Hold(1, 1.25f);
        ASSERT_TRUE(IsOpen()) << tab;
    }
    ASSERT_EQ(3u, screen->GetCurrentTab());
    // The stick moves to the gamepad column.
    Tap([this](bool down) { mPads.Axis(mPad, 0, down ? 32767 : 0); });
    ASSERT_EQ(Ui::Focused, screen->GetPadBindingButton(0).GetState());
    Tap(Button(0));
    ASSERT_TRUE(screen->IsCapturingPad());
    Hold(0, 1.25f);
    EXPECT_EQ(SettingsScreenEntity::kNoCapture, screen->GetCaptureIndex());
    EXPECT_EQ("pad_righttrigger", screen->GetWorkingCopy().control_throttle_pad);
    Tap(Button(0));
    ASSERT_TRUE(screen->IsCapturingPad());
    Tap(Button(1));
    EXPECT_EQ(Owned("j0_1"), screen->GetWorkingCopy().control_throttle_pad);
    Tap(Button(1));
    EXPECT_FALSE(IsOpen());
}
#endif

} // namespace
