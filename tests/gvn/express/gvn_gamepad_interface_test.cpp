/*
 * Checks how keys and joystick axes become stick, trigger and button values, first in the axis
 * converter alone and then through a whole GamepadController. The fixture's Frame() carries an
 * input change through the input state and the polled actions into the controller, so a test sets
 * its keys or raw axes, runs a frame and then reads the result. The frame length is fixed, which
 * makes ramp values exact: 0.1 s of a half-second ramp is a step of 0.2.
 */
#include "gvn/express/gvn_gamepad_interface.h"
#include "moravel/application/mv_input.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "support/fake_joysticks.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

namespace
{

using Galvanor::Express::GamepadController;
using Moravel::Application::Key;
using Moravel::Game::InputAction;
using gvnImplementation::CombinedAxisSignalConverter;
namespace Input = Moravel::Application::Input;

const float kFrame = 0.1f;

class GamepadControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Key state is global to the process, so a key left down by an earlier test would
        // otherwise reach this one.
        Input::UpdateInputState();
        Input::ClearInputState();
    }
    void TearDown() override { Input::ClearInputState(); }

    // One frame as the application runs it: input roll-over, the actions' frame poll, the controller.
    void Frame()
    {
        Input::UpdateInputState();
        // Has to come before the controller's update, which works from the actions as polled for
        // this frame.
        mvImplementation::UpdateInputActions(kFrame);
        controller.Update(kFrame);
    }

    // GoogleTest builds a new fixture for each test, so bindings and ramps start fresh.
    GamepadController controller;
};

TEST(CombinedAxisSignalConverterTest, HalvesOfACentredAxisAndTheDigitalRamp)
{
    // Each converter maps its first number to 0 and its second to 1. For the negative half 0.245
    // gives (0.49 - 0.245) / 0.49 = 0.5. Between 0.49 and 0.51 both halves give 0, so a stick
    // resting near 0.5 does not drift.
    CombinedAxisSignalConverter negative(0.49f, 0.0f);
    CombinedAxisSignalConverter positive(0.51f, 1.0f);
    // Rows: physical value, negative half, positive half.
    const float cases[][3] = {{0.0f, 1.0f, 0.0f},     {0.245f, 0.5f, 0.0f}, {0.5f, 0.0f, 0.0f},
                              {0.75f, 0.0f, 0.24f / 0.49f}, {1.0f, 0.0f, 1.0f}, {0.49f, 0.0f, 0.0f}};
    for (const auto& row : cases)
    {
        EXPECT_NEAR(row[1], negative.ConvertAnalog(row[0], kFrame), 1e-5f) << row[0];
        EXPECT_NEAR(row[2], positive.ConvertAnalog(row[0], kFrame), 1e-5f) << row[0];
    }
    // The digital threshold is the zero end of the half, and that value itself already counts as
    // on.
    EXPECT_TRUE(positive.AnalogToDigital(0.51f, kFrame));
    EXPECT_FALSE(positive.AnalogToDigital(0.5f, kFrame));
    EXPECT_FLOAT_EQ(0.25f, positive.InvertAnalog(0.75f));

    // Rises to 1 in half a second and falls back as fast.
    EXPECT_FLOAT_EQ(0.2f, positive.DigitalToAnalog(true, 0.1f));
    // The converter keeps its level between calls, so the order of these lines matters: 0.2 + 1.0
    // is capped at 1, and further down 0.8 - 2.0 stops at 0.
    EXPECT_FLOAT_EQ(1.0f, positive.DigitalToAnalog(true, 0.5f));
    EXPECT_FLOAT_EQ(0.8f, positive.DigitalToAnalog(false, 0.1f));
    EXPECT_FLOAT_EQ(0.0f, positive.DigitalToAnalog(false, 1.0f));
}

TEST_F(GamepadControllerTest, TwoKeysDriveAStickAxisAsTheDifferenceOfTheirRamps)
{
    // The first action drives the axis towards -1, the second towards +1.
    controller.SetAxisInput(0, InputAction(Key::A), InputAction(Key::D));
    Input::SetKeyDown(Key::D);
    Frame();
    // A dead zone of -1 cuts nothing off, so the bare ramp value is compared.
    EXPECT_NEAR(0.2f, controller.GetAxis(0, -1.0f), 1e-5f);
    Frame();
    EXPECT_NEAR(0.4f, controller.GetAxis(0, -1.0f), 1e-5f);
    Input::SetKeyUp(Key::D);
    Input::SetKeyDown(Key::A);
    Frame();
    // The positive ramp falls while the negative one rises.
    EXPECT_NEAR(0.2f - 0.2f, controller.GetAxis(0, -1.0f), 1e-5f);
    Frame();
    // After the key change the positive ramp went 0.4, 0.2, 0 while the negative one went 0, 0.2,
    // 0.4.
    EXPECT_NEAR(0.0f - 0.4f, controller.GetAxis(0, -1.0f), 1e-5f);
}

TEST_F(GamepadControllerTest, OneGamepadAxisCoversBothHalvesAndATriggerReadsItsValue)
{
    VantorraTest::FakeJoysticks pads({0});
    InputAction stick;
    stick.AddAxisBinding(0, 0, false);
    InputAction trigger;
    trigger.AddAxisBinding(0, 2, false);
    controller.SetAxisInput(1, stick);
    controller.SetAxisInput(5, trigger);

    // Rows: raw axis value (0..1 is (raw + 32767) / 65535), expected controller axis 1.
    const struct
    {
        Moravel::Core::int16 raw;
        float axis;
    } rows[] = {
        {0, 0.0f},                                        // rest: (1 - 0) + 0 - 1
        {static_cast<Moravel::Core::int16>(49151 - 32767), (49151.0f / 65535.0f - 0.51f) / 0.49f},
        {-32767, -1.0f},
        {32767, 1.0f},
    };
    for (const auto& row : rows)
    {
        pads.Axis(0, 0, row.raw);
        pads.Axis(0, 2, row.raw);
        // The devices take in the new raw values before Frame() polls the actions bound to them.
        Moravel::System::Unstable::InputDeviceManager::UpdateDevices();
        Frame();
        EXPECT_NEAR(row.axis, controller.GetAxis(1, -1.0f), 1e-4f) << row.raw;
        // The trigger keeps the plain 0..1 value with no centre gap: raw 0 reads about 0.5 here
        // but 0 on the stick.
        EXPECT_NEAR((row.raw + 32767.0f) / 65535.0f, controller.GetAxis(5, -1.0f), 1e-4f) << row.raw;
    }
}

TEST_F(GamepadControllerTest, ButtonEdgesAndDeadZone)
{
    controller.SetButtonInput(7, InputAction(Key::Enter));
    Input::SetKeyDown(Key::Enter);
    Frame();
    EXPECT_TRUE(controller.IsButtonDown(7));
    EXPECT_TRUE(controller.IsButtonPressed(7));
    // A second frame with the key still down ends the press edge but not the down state.
    Frame();
    EXPECT_TRUE(controller.IsButtonDown(7));
    EXPECT_FALSE(controller.IsButtonPressed(7));
    Input::SetKeyUp(Key::Enter);
    Frame();
    EXPECT_TRUE(controller.IsButtonReleased(7));
    Frame();
    EXPECT_FALSE(controller.IsButtonReleased(7));

    // Rows: value set, dead zone, value read. The size counts, not the sign; a value equal to the
    // dead zone passes, and what passes is not rescaled.
    const float deadZoneRows[][3] = {{0.2f, 0.25f, 0.0f}, {-0.2f, 0.25f, 0.0f}, {0.25f, 0.25f, 0.25f},
                                     {-0.3f, 0.25f, -0.3f}, {0.01f, -1.0f, 0.01f}};
    for (const auto& row : deadZoneRows)
    {
        controller.SetAxis(2, row[0]);
        EXPECT_FLOAT_EQ(row[2], controller.GetAxis(2, row[1])) << row[0];
    }
}

TEST_F(GamepadControllerTest, OutOfRangeNumbersAreReportedAndChangeNothing)
{
    InputAction firstTrigger(Key::Q);
    controller.SetAxisInput(4, firstTrigger);
    VantorraTest::ReportRecorder reports;
    controller.SetAxisInput(4, InputAction(Key::Z), InputAction(Key::X));
    EXPECT_FLOAT_EQ(0.0f, controller.GetAxis(6, -1.0f));
    EXPECT_FALSE(controller.IsButtonDown(8));
    EXPECT_FALSE(controller.IsButtonPressed(-1));
    controller.SetAxis(-1, 1.0f);
    // One report for each of the five calls above: the trigger with two actions, axis 6, button 8,
    // button -1 and axis -1.
    ASSERT_EQ(5u, reports.Messages().size());
    EXPECT_EQ("gvnxExternalError: Expected Left/Right Trigger axis to have a single action; non-combined axis.",
              reports.Messages()[0]);
    EXPECT_EQ("gvnxExternalError: Expected axis to be within range.", reports.Messages()[1]);
    EXPECT_EQ("gvnxExternalError: Expected button to be within range.", reports.Messages()[2]);

    // Axis 4 still follows the first action.
    Input::SetKeyDown(Key::Q);
    Frame();
    // A key on a trigger axis reaches 1 within a single frame, where a stick axis would stand at
    // 0.2.
    EXPECT_FLOAT_EQ(1.0f, controller.GetAxis(4, -1.0f));
}

} // namespace
