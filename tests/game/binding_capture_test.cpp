// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "game/binding_capture.h"
#include "moravel/application/mv_application_handler_interface.h"
#include "moravel/application/mv_input.h"
#include "moravel/application/mv_realtime_application.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "support/fake_joysticks.h"
#include "support/virtual_gamepads.h"
#include "support/log_capture.h"
#include "support/x11_test_display.h"

#include <X11/keysym.h>

namespace
{

using Moravel::Application::Key;
using Moravel::System::Unstable::InputDeviceManager;
using Vantorra::BindingCapture;
namespace Input = Moravel::Application::Input;

const Moravel::Core::int16 kRest = 0;

// Each test starts from a keyboard with every key up.
class BindingCaptureTest : public testing::Test
{
protected:
    void SetUp() override { Input::ClearInputState(); }
    void TearDown() override { Input::ClearInputState(); }

    // One capture poll in a fresh frame in which the given keys go down (every other key up); the log it
    // wrote.
    bool CaptureWithKeys(std::initializer_list<Key> keys, std::string& log)
    {
        Input::ClearInputState();
        for (const Key key : keys)
        {
            Input::SetKeyDown(key);
        }
        return Capture(log);
    }

    // One capture poll in the next frame, keys held as they were.
    bool CaptureInNextFrame(std::string& log)
    {
        Input::UpdateInputState();
        return Capture(log);
    }

    bool Capture(std::string& log)
    {
        VantorraTest::StandardOutputCapture output;
        const bool captured = Vantorra::CaptureNextInput(mCapture);
        log = Moravel::Core::RemoveEscapeSequences(output.Finish());
        return captured;
    }

    bool CaptureAfterDeviceUpdate(std::string& log)
    {
        InputDeviceManager::UpdateDevices();
        return CaptureWithKeys({}, log);
    }

    BindingCapture mCapture;
};

TEST_F(BindingCaptureTest, AKeyPressIsCapturedOnceAndLogged)
{
    std::string log;
    ASSERT_TRUE(CaptureWithKeys({Key::Slash}, log));
    EXPECT_EQ(99, mCapture.key);
    EXPECT_EQ(255, mCapture.device);
    EXPECT_EQ("Slash", Vantorra::GetBindingName(mCapture));
    EXPECT_EQ("Button was pressed: 99   aka: /\n", log);

    // Held into the next frame it is no new input, and the record is cleared.
    EXPECT_TRUE(Input::IsKeyDown(Key::Slash));
    EXPECT_FALSE(CaptureInNextFrame(log));
    EXPECT_EQ(110, mCapture.key);
    EXPECT_EQ("InvalidKey", Vantorra::GetBindingName(mCapture));
    EXPECT_EQ("", log);
}

TEST_F(BindingCaptureTest, OnlyTheListedKeysCountAndTheFirstInListOrderWins)
{
    std::string log;
    EXPECT_FALSE(CaptureWithKeys({Key::Escape, Key::F1, Key::Tab, Key::LeftMouse, Key::Minus}, log));
    EXPECT_TRUE(CaptureWithKeys({Key::Key0, Key::Key1, Key::Z}, log));
    EXPECT_EQ("Z", Vantorra::GetBindingName(mCapture));
    EXPECT_TRUE(CaptureWithKeys({Key::Key0, Key::Numpad1}, log));
    EXPECT_EQ("0", Vantorra::GetBindingName(mCapture));
    EXPECT_TRUE(CaptureWithKeys({Key::UpArrow, Key::LeftArrow}, log));
    EXPECT_EQ("LeftArrow", Vantorra::GetBindingName(mCapture));
    EXPECT_TRUE(CaptureWithKeys({Key::RightBracket, Key::Quote}, log));
    EXPECT_EQ("Quote", Vantorra::GetBindingName(mCapture));
}

TEST_F(BindingCaptureTest, KeysBeatButtonsWhichBeatAxesDeviceByDevice)
{
    VantorraTest::FakeJoysticks pads({0, 1}, 12, 6);
    Vantorra::SnapshotControllerAxes(mCapture);
    pads.Button(1, 3, true);
    pads.Button(0, 7, true);
    pads.Axis(0, 2, 32767);
    InputDeviceManager::UpdateDevices();

    std::string log;
    ASSERT_TRUE(CaptureWithKeys({Key::Space}, log));
    EXPECT_EQ("Space", Vantorra::GetBindingName(mCapture));

    ASSERT_TRUE(CaptureWithKeys({}, log));
    EXPECT_EQ("j0_7", Vantorra::GetBindingName(mCapture));
    EXPECT_EQ(110, mCapture.key);
    EXPECT_EQ(255, mCapture.axis);
    EXPECT_EQ("You pressed a controller button: Device 0, Button 7\n", log);
}

TEST_F(BindingCaptureTest, DeviceZeroAxesComeBeforeDeviceOneButtons)
{
    VantorraTest::FakeJoysticks pads({0, 1}, 12, 6);
    Vantorra::SnapshotControllerAxes(mCapture);
    pads.Button(1, 3, true);
    pads.Axis(0, 4, 32767);
    std::string log;
    ASSERT_TRUE(CaptureAfterDeviceUpdate(log));
    EXPECT_EQ("axis0_4", Vantorra::GetBindingName(mCapture));
    EXPECT_EQ(255, mCapture.button);
    EXPECT_EQ("You moved a controller axis: Device 0, Axis 4\n", log);
}

// Choosing "rebind" with a gamepad button leaves that button held: it must not be taken as the new binding.
TEST_F(BindingCaptureTest, AButtonHeldFromBeforeIsNotCaptured)
{
    VantorraTest::FakeJoysticks pads({0}, 12, 6);
    pads.Button(0, 10, true);
    InputDeviceManager::UpdateDevices();
    Vantorra::SnapshotControllerAxes(mCapture);
    InputDeviceManager::UpdateDevices(); // the skipped update

    std::string log;
    for (int update = 0; update < 3; ++update)
    {
        EXPECT_TRUE(InputDeviceManager::IsButtonPressed(0, 10));
        EXPECT_FALSE(CaptureAfterDeviceUpdate(log)) << update;
    }
    pads.Button(0, 10, false);
    EXPECT_FALSE(CaptureAfterDeviceUpdate(log));
    pads.Button(0, 10, true);
    ASSERT_TRUE(CaptureAfterDeviceUpdate(log));
    EXPECT_EQ("j0_10", Vantorra::GetBindingName(mCapture));
}

TEST_F(BindingCaptureTest, AnAxisMustGoPastHalfItsTravelAfterTheCaptureBegan)
{
    VantorraTest::FakeJoysticks pads({0}, 12, 6);
    pads.Axis(0, 1, kRest);
    InputDeviceManager::UpdateDevices();
    Vantorra::SnapshotControllerAxes(mCapture);
    EXPECT_FLOAT_EQ(32767.0f / 65535.0f, mCapture.axisSnapshot[0][1]);
    // Devices that do not exist read 0.
    EXPECT_EQ(0.0f, mCapture.axisSnapshot[1][1]);

    std::string log;
    // Half of one half's travel is 16384 raw steps.
    pads.Axis(0, 1, kRest - 16000);
    EXPECT_FALSE(CaptureAfterDeviceUpdate(log));
    pads.Axis(0, 1, kRest - 16800);
    ASSERT_TRUE(CaptureAfterDeviceUpdate(log));
    // Resting in its middle, the axis is bound by the half it moved to.
    EXPECT_EQ("axis0_1-", Vantorra::GetBindingName(mCapture));

    // A stick held still where the new snapshot found it triggers nothing.
    Vantorra::SnapshotControllerAxes(mCapture);
    EXPECT_FALSE(CaptureAfterDeviceUpdate(log));
    EXPECT_EQ(BindingCapture::kNoIndex, mCapture.device);
}

// A stick already pushed when the capture begins and then let go comes back to its middle: that is no
// input, neither the half it came back through nor the whole axis. Pushing it on, or to the other side
// past half way, is.
TEST_F(BindingCaptureTest, AStickHeldWhenTheCaptureBeganAndLetGoBindsNothing)
{
    const struct
    {
        Moravel::Core::int16 held;
        Moravel::Core::int16 then;
        const char* binding; // nullptr: nothing captured
    } rows[] = {
        {-12000, kRest, nullptr},  {-32767, kRest, nullptr}, {30000, 2000, nullptr},
        {-32767, -20000, nullptr}, {-12000, -26000, "axis0_0-"}, {-32767, 30000, "axis0_0"},
        {-12000, 20000, "axis0_0+"},
    };
    for (const auto& row : rows)
    {
        VantorraTest::FakeJoysticks pads({0}, 12, 6);
        pads.Axis(0, 0, row.held);
        InputDeviceManager::UpdateDevices();
        Vantorra::SnapshotControllerAxes(mCapture);
        std::string log;
        EXPECT_FALSE(CaptureAfterDeviceUpdate(log)) << row.held;
        pads.Axis(0, 0, row.then);
        EXPECT_EQ(row.binding != nullptr, CaptureAfterDeviceUpdate(log)) << row.held << " to " << row.then;
        EXPECT_EQ(row.binding != nullptr ? row.binding : "InvalidKey", Vantorra::GetBindingName(mCapture))
            << row.held << " to " << row.then;
    }
}

#if VANTORRA_SDL_GAMEPADS
// The same for a pad with the standard layout: its stick held to a side when the capture begins and let go
// (back through the middle, a little past it as sticks spring back) binds nothing; pushed on to the other
// side past half way it binds that half, and a trigger held and let go binds nothing either.
TEST_F(BindingCaptureTest, AStandardStickHeldWhenTheCaptureBeganAndLetGoBindsNothing)
{
    namespace Pads = Moravel::System::Unstable;
    const struct
    {
        int axis;
        Moravel::Core::int16 held;
        Moravel::Core::int16 then;
        const char* binding; // nullptr: nothing captured
    } rows[] = {
        {Pads::PadLeftX, -32767, 0, nullptr},       {Pads::PadLeftX, -32767, 3000, nullptr},
        {Pads::PadLeftY, 32767, -2000, nullptr},    {Pads::PadRightX, 30000, 0, nullptr},
        {Pads::PadLeftX, -32767, 32767, "pad_leftx+"}, {Pads::PadRightTrigger, 32767, 0, nullptr},
    };
    for (const auto& row : rows)
    {
        VantorraTest::VirtualGamepads pads;
        const int pad = pads.AttachStandard("Capture pad");
        pads.Update();
        pads.Axis(pad, row.axis, row.held);
        pads.Update();
        pads.Update();
        Vantorra::SnapshotControllerAxes(mCapture);
        std::string log;
        EXPECT_FALSE(CaptureWithKeys({}, log)) << row.axis << " held " << row.held;
        for (const Moravel::Core::int16 value : {static_cast<Moravel::Core::int16>(row.held / 2), row.then})
        {
            pads.Axis(pad, row.axis, value);
            pads.Update();
            if (CaptureWithKeys({}, log))
            {
                break;
            }
        }
        EXPECT_EQ(row.binding != nullptr ? row.binding : "InvalidKey", Vantorra::GetBindingName(mCapture))
            << row.axis << ": " << row.held << " to " << row.then;
    }
}
#endif

TEST(BindingCaptureNames, TheEmptyFieldsAreTheInputLayersNoneValues)
{
    EXPECT_EQ(InputDeviceManager::InvalidDeviceIndex(), BindingCapture::kNoIndex);
    EXPECT_EQ(InputDeviceManager::InvalidButtonIndex(), BindingCapture::kNoIndex);
    EXPECT_EQ(InputDeviceManager::InvalidAxisIndex(), BindingCapture::kNoIndex);
    EXPECT_EQ(Key::InvalidKey, BindingCapture::kNoKey);
    const BindingCapture empty;
    EXPECT_EQ(BindingCapture::kNoKey, empty.key);
    EXPECT_EQ(BindingCapture::kWholeAxis, empty.half);
}

TEST(BindingCaptureNames, CaptureRecordsGiveTheirBindingStrings)
{
    BindingCapture capture;
    EXPECT_EQ("InvalidKey", Vantorra::GetBindingName(capture));
    capture.device = 0;
    capture.axis = 3;
    EXPECT_EQ("axis0_3", Vantorra::GetBindingName(capture));
    capture.button = 2;
    EXPECT_EQ("j0_2", Vantorra::GetBindingName(capture));
    capture.key = Key::NumpadEnter;
    EXPECT_EQ("NumpadEnter", Vantorra::GetBindingName(capture));
    capture = BindingCapture();
    capture.axis = 3;
    EXPECT_EQ("InvalidKey", Vantorra::GetBindingName(capture));
}

// A small window whose per-frame update polls the capture, so key presses travel from the X server through
// the realtime loop's input state.
class CapturingHandler : public Moravel::Application::ApplicationHandlerInterface
{
public:
    void GetWindowProperties(Moravel::Application::WindowProperties& properties) override
    {
        properties.width = 320;
        properties.height = 240;
        properties.positionX = 100;
        properties.positionY = 80;
    }
    void SetApplication(Moravel::Application::RealtimeApplication* application) override
    {
        mApplication = application;
    }
    void OnRealtimeUpdate() override
    {
        ++mUpdates;
        if (Vantorra::CaptureNextInput(mCapture))
        {
            mCaptured.push_back(Vantorra::GetBindingName(mCapture));
        }
        if (!mScript->Advance())
        {
            mApplication->Close();
        }
    }

    Moravel::Application::RealtimeApplication* mApplication = nullptr;
    VantorraTest::WindowScript* mScript = nullptr;
    BindingCapture mCapture;
    std::vector<std::string> mCaptured;
    int mUpdates = 0;
};

TEST(BindingCaptureWindow, KeysPressedOnTheWindowAreCapturedOncePerPress)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            CapturingHandler handler;
            Moravel::Application::RealtimeApplication application(handler);
            application.Open();
            VantorraTest::X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());

            int heldSince = 0;
            VantorraTest::WindowScript script({
                {"pointer into the window",
                 [&]
                 {
                     user.MovePointer(150, 120);
                     user.Sync();
                 },
                 [&] { return handler.mUpdates > 2; }},
                {"slash down",
                 [&]
                 {
                     user.Key(XK_slash, true);
                     user.Sync();
                 },
                 [&] { return !handler.mCaptured.empty(); }},
                {"slash held", [&] { heldSince = handler.mUpdates; },
                 [&] { return handler.mUpdates > heldSince + 5; }},
                {"slash up, k down",
                 [&]
                 {
                     user.Key(XK_slash, false);
                     user.Key(XK_k, true);
                     user.Sync();
                 },
                 [&] { return handler.mCaptured.size() >= 2; }},
                {"k up",
                 [&]
                 {
                     user.Key(XK_k, false);
                     user.Sync();
                 },
                 [] { return !Input::IsKeyDown(Key::K); }},
            });
            handler.mScript = &script;
            application.Run();
            EXPECT_FALSE(script.TimedOut());
            EXPECT_EQ((std::vector<std::string>{"Slash", "K"}), handler.mCaptured);
        });
}

} // namespace
