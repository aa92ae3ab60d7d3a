/*
 * Checks a car's controller layer from its stored integers up to live input. The first tests drive
 * the controller interface through its setters, Update and Reset, while the fixture tests feed
 * simulated keys and joystick axes through the input layer into a player controller. Data runs
 * from device state to polled action values, through a converter's ramp or its range and curve,
 * and ends as 16-bit steering, 8-bit pedals and a button mask. Order matters: a moved axis is
 * taken in by a device update, then the actions are polled, then the controller updates.
 */
#include "corsaline/player_racecar_controller.h"
#include "corsaline/racecar_controller_interface.h"
#include "moravel/application/mv_input.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "support/fake_joysticks.h"
#include "support/report_recorder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Corsaline::NullRacecarController;
using Corsaline::PlayerRacecarController;
using Corsaline::RacecarControllerBindings;
using Moravel::Application::Key;
using Moravel::System::Unstable::InputDeviceManager;
namespace Input = Moravel::Application::Input;

// Presses the buttons it is given at the next update.
class ButtonController : public Corsaline::RacecarControllerInterface
{
public:
    // Bit mask handed to SetButtons by the next Update; until then a change here does not show in
    // GetButtons.
    Moravel::Core::uint32 next = 0;

protected:
    void OnUpdate() override { SetButtons(next); }
};

// Zero steering has no exact integer. The middle of 0 to 65535 is 32767.5, so neutral is stored as
// 32767 and reads back as 32767 / 65535 * 2 - 1, about -0.0000153. Code that compares steering
// with exactly zero would therefore miss the neutral position.
TEST(RacecarController, StartsNeutral)
{
    NullRacecarController controller;
    EXPECT_EQ(32767, controller.GetSteeringValue());
    EXPECT_NEAR(-0.0000153f, controller.GetSteering(), 1e-7f);
    EXPECT_FLOAT_EQ(0.0f, controller.GetThrottle());
    EXPECT_FLOAT_EQ(0.0f, controller.GetBrake());
    EXPECT_EQ(0u, controller.GetButtons());
    // An update without an input source must leave the neutral value alone.
    controller.Update();
    EXPECT_EQ(32767, controller.GetSteeringValue());
}

TEST(RacecarController, FloatsAreClampedAndTruncatedIntoTheStoredIntegers)
{
    NullRacecarController controller;
    // Steering maps -1 to 1 onto 0 to 65535 and drops the fraction: 0.5 becomes 0.75 * 65535 =
    // 49151.25, stored as 49151. Values outside the range, such as 2 and -3, stop at the ends
    // instead of wrapping round in the 16-bit integer.
    const struct
    {
        float steering;
        Moravel::Core::uint16 stored;
    } steering[] = {{-1.0f, 0}, {1.0f, 65535}, {0.0f, 32767}, {2.0f, 65535}, {-3.0f, 0}, {0.5f, 49151}};
    for (const auto& row : steering)
    {
        controller.SetSteering(row.steering);
        EXPECT_EQ(row.stored, controller.GetSteeringValue()) << row.steering;
    }
    // Pedals map 0 to 1 onto 0 to 255, again without rounding up: 0.5 gives 127.5 and is stored as
    // 127, 0.999 gives 254.7 and is stored as 254. Reaching 255 takes a full 1.0.
    const struct
    {
        float value;
        Moravel::Core::uint8 stored;
    } bytes[] = {{0.5f, 127}, {-0.1f, 0}, {1.0f, 255}, {1.5f, 255}, {0.999f, 254}};
    // Throttle, brake and both auxiliary values follow the same conversion, so one table serves
    // all four.
    for (const auto& row : bytes)
    {
        controller.SetThrottle(row.value);
        controller.SetBrake(row.value);
        controller.SetAuxiliary1(row.value);
        controller.SetAuxiliary2(row.value);
        EXPECT_EQ(row.stored, controller.GetThrottleValue()) << row.value;
        EXPECT_EQ(row.stored, controller.GetBrakeValue()) << row.value;
        EXPECT_EQ(row.stored, controller.GetAuxiliary1Value()) << row.value;
        EXPECT_EQ(row.stored, controller.GetAuxiliary2Value()) << row.value;
    }
    // The upper ends survive the round trip exactly, unlike the neutral steering value.
    controller.SetThrottle(1.0f);
    EXPECT_FLOAT_EQ(1.0f, controller.GetThrottle());
    controller.SetSteering(1.0f);
    EXPECT_FLOAT_EQ(1.0f, controller.GetSteering());
}

// Update moves the current mask into the previous one before OnUpdate sets a new one, so comparing
// the two shows what changed: 0x5 followed by 0x4 means bit 0 was released in this update.
TEST(RacecarController, UpdateKeepsThePreviousButtonsAndResetClearsThemOnRequest)
{
    ButtonController controller;
    controller.next = 0x5;
    controller.Update();
    EXPECT_EQ(0x5u, controller.GetButtons());
    EXPECT_EQ(0x0u, controller.GetPreviousButtons());
    controller.next = 0x4;
    controller.Update();
    EXPECT_EQ(0x4u, controller.GetButtons());
    EXPECT_EQ(0x5u, controller.GetPreviousButtons());

    controller.SetThrottle(1.0f);
    controller.SetSteering(1.0f);
    // Reset(false) returns pedals and steering to neutral but leaves both button masks, so a held
    // button does not look newly pressed afterwards. Reset(true) clears both masks too.
    controller.Reset(false);
    EXPECT_EQ(0x4u, controller.GetButtons());
    EXPECT_EQ(0x5u, controller.GetPreviousButtons());
    EXPECT_EQ(0, controller.GetThrottleValue());
    EXPECT_EQ(32767, controller.GetSteeringValue());
    controller.Reset(true);
    EXPECT_EQ(0u, controller.GetButtons());
    EXPECT_EQ(0u, controller.GetPreviousButtons());
}

// Feeds a player controller from simulated input. The key state is not owned by the fixture, so it
// is cleared before and after a test; a key left down would otherwise act on the next test's
// controller.
class PlayerControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Input::UpdateInputState();
        Input::ClearInputState();
    }
    void TearDown() override { Input::ClearInputState(); }

    // Fixed steps as the game runs them: poll the actions, then update the controller.
    static void Steps(PlayerRacecarController& controller, int count)
    {
        for (int step = 0; step < count; ++step)
        {
            // Polling must come first, so that the controller reads the action values of this step
            // and not those of the step before.
            mvImplementation::SimulateInputActions(0.01f);
            controller.Update();
        }
    }
};

TEST_F(PlayerControllerTest, DefaultKeysSteerAndPressThePedals)
{
    PlayerRacecarController controller;
    // Opposite steering keys cancel to 32767, and both pedals can be full at once. A steers fully
    // left and also sets bit 0; Z and R together give full throttle and bits 1 and 2.
    const struct
    {
        std::vector<Key> keys;
        Moravel::Core::uint16 steering;
        Moravel::Core::uint8 throttle;
        Moravel::Core::uint8 brake;
        Moravel::Core::uint32 buttons;
    } cases[] = {
        {{}, 32767, 0, 0, 0},
        {{Key::LeftArrow}, 0, 0, 0, 0},
        {{Key::D}, 65535, 0, 0, 0},
        {{Key::Q, Key::RightArrow}, 32767, 0, 0, 0},
        {{Key::W, Key::S}, 32767, 255, 255, 0},
        {{Key::A}, 0, 0, 0, 0x1},
        {{Key::Z, Key::R}, 32767, 255, 0, 0x6},
    };
    for (const auto& row : cases)
    {
        // The controller is shared by the rows, so the keys are released and its ramps and button
        // masks reset before the next set of keys goes down.
        Input::ClearInputState();
        controller.Reset(true);
        for (Key key : row.keys)
        {
            Input::SetKeyDown(key);
        }
        // Half a second of steps brings a held key to full value; a few more make up for rounding.
        Steps(controller, 55);
        EXPECT_EQ(row.steering, controller.GetSteeringValue()) << row.keys.size();
        EXPECT_EQ(row.throttle, controller.GetThrottleValue()) << row.keys.size();
        EXPECT_EQ(row.brake, controller.GetBrakeValue()) << row.keys.size();
        EXPECT_EQ(row.buttons, controller.GetButtons()) << row.keys.size();
    }
    // No Reset here: the full throttle of the last row has to ramp down by itself once the keys
    // are up, and 50 steps are enough for it to reach 0.
    Input::ClearInputState();
    Steps(controller, 50);
    EXPECT_EQ(32767, controller.GetSteeringValue());
    EXPECT_EQ(0, controller.GetThrottleValue());
}

TEST_F(PlayerControllerTest, HeldKeysRampAndResetStartsTheRampAgain)
{
    PlayerRacecarController controller;
    Input::SetKeyDown(Key::UpArrow);
    Input::SetKeyDown(Key::LeftControl);
    Steps(controller, 10);
    // 0.2 after ten steps (51 in a byte, less a rounding); the auxiliary action keeps the input layer's own
    // all-or-nothing converter.
    EXPECT_NEAR(0.2f, controller.GetConverter(RacecarControllerBindings::Throttle).GetRampValue(), 1e-5f);
    // The ramp gains 0.02 per step of 0.01 seconds, and 0.2 * 255 = 51. Summing ten floats may end
    // just under 0.2, which truncates to 50, hence the tolerance of one.
    EXPECT_NEAR(51, controller.GetThrottleValue(), 1);
    EXPECT_EQ(255, controller.GetAuxiliary1Value());
    // The keys stay down across the reset, so the ramp restarts from zero: one step gives 0.02 *
    // 255 = 5.1, stored as 5.
    controller.Reset(false);
    EXPECT_FLOAT_EQ(0.0f, controller.GetConverter(RacecarControllerBindings::Throttle).GetRampValue());
    Steps(controller, 1);
    EXPECT_EQ(5, controller.GetThrottleValue());
}

TEST_F(PlayerControllerTest, BindingsSetTheConverterRangesByTheKindOfInput)
{
    VantorraTest::FakeJoysticks pads({0}, 4, 4);
    RacecarControllerBindings bindings;
    bindings.analog[RacecarControllerBindings::SteerLeft].AddAxisBinding(0, 0, false);
    bindings.analog[RacecarControllerBindings::SteerRight].AddKeyBinding(Key::RightArrow);
    bindings.analog[RacecarControllerBindings::Throttle].AddAxisBinding(0, 1, false);
    bindings.analog[RacecarControllerBindings::Brake].AddKeyBinding(Key::DownArrow);

    PlayerRacecarController controller;
    // Half of a steering axis is stretched to a whole 0 to 1, which doubles distances from the
    // centre: the dead zone of 0.1 becomes a lower bound of 0.2. The throttle axis does not take
    // this argument and starts at 0.125.
    controller.SetBindings(bindings, false, 0.1f);
    const struct
    {
        size_t action;
        float lower;
        float upper;
    } ranges[] = {
        {RacecarControllerBindings::SteerLeft, 0.2f, 0.96f},
        {RacecarControllerBindings::SteerRight, 0.02f, 0.98f},
        {RacecarControllerBindings::Throttle, 0.125f, 0.98f},
        {RacecarControllerBindings::Brake, 0.02f, 0.98f},
    };
    for (const auto& row : ranges)
    {
        const Corsaline::Core::SignalConverter& converter = controller.GetConverter(row.action);
        EXPECT_FLOAT_EQ(row.lower, converter.GetLower()) << row.action;
        EXPECT_FLOAT_EQ(row.upper, converter.GetUpper()) << row.action;
        // A power of 0.5 makes the curve a square root, which lifts small inputs.
        EXPECT_FALSE(converter.IsLinear());
        EXPECT_FLOAT_EQ(0.5f, converter.GetPower());
    }

    VantorraTest::ReportRecorder reports;
    // An oversized dead zone is reported once but still applied: 2 * 0.5 puts the lower bound at
    // 1.0.
    controller.SetBindings(bindings, false, 0.5f);
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_NE(std::string::npos, reports.Messages()[0].find("This doesn't seem like a reasonable deadzone."));
    EXPECT_FLOAT_EQ(1.0f, controller.GetConverter(RacecarControllerBindings::SteerLeft).GetLower());
    EXPECT_FLOAT_EQ(0.5f, controller.GetSteeringDeadzone());

    // A key beside an axis: the axis keeps the analog range (and so the steering its dead zone) whichever
    // input was used last, since only an axis reads through the range.
    RacecarControllerBindings mixed;
    mixed.analog[RacecarControllerBindings::SteerLeft].AddKeyBinding(Key::LeftArrow);
    mixed.analog[RacecarControllerBindings::SteerLeft].AddAxisBinding(0, 0, false);
    mixed.analog[RacecarControllerBindings::Throttle].AddKeyBinding(Key::UpArrow);
    mixed.analog[RacecarControllerBindings::Throttle].AddAxisBinding(0, 1, false);
    // The brake has no binding at all in this set and falls back to the range used for keys.
    controller.SetBindings(mixed, false, 0.1f);
    EXPECT_FLOAT_EQ(0.2f, controller.GetConverter(RacecarControllerBindings::SteerLeft).GetLower());
    EXPECT_FLOAT_EQ(0.125f, controller.GetConverter(RacecarControllerBindings::Throttle).GetLower());
    EXPECT_FLOAT_EQ(0.02f, controller.GetConverter(RacecarControllerBindings::Brake).GetLower());

    Corsaline::Core::SignalConverter converter;
    // With false the two bounds passed in are ignored in favour of the key range; with true they
    // are stored as given.
    PlayerRacecarController::ConfigureConverterRange(false, converter, 0.3f, 0.7f);
    EXPECT_FLOAT_EQ(0.02f, converter.GetLower());
    PlayerRacecarController::ConfigureConverterRange(true, converter, 0.3f, 0.7f);
    EXPECT_FLOAT_EQ(0.3f, converter.GetLower());
    EXPECT_FLOAT_EQ(0.7f, converter.GetUpper());
}

// A left stick half way left steers through the square-root curve of its range.
TEST_F(PlayerControllerTest, AnAxisSteersThroughItsRangeAndCurve)
{
    VantorraTest::FakeJoysticks pads({0}, 4, 4);
    pads.Axis(0, 0, 0);
    InputDeviceManager::UpdateDevices();
    RacecarControllerBindings bindings;
    // Both steering actions name the same axis, and the controller gives each its own half of the
    // travel.
    bindings.analog[RacecarControllerBindings::SteerLeft].AddAxisBinding(0, 0, false);
    bindings.analog[RacecarControllerBindings::SteerRight].AddAxisBinding(0, 0, false);
    PlayerRacecarController controller;
    controller.SetBindings(bindings, false, 0.1f);

    // Axis at 0.25 of its travel: the left half reads 0.5, which is (0.5 - 0.2) / 0.76 of the range.
    pads.Axis(0, 0, static_cast<Moravel::Core::int16>(0.25f * 65535.0f - 32767.0f));
    InputDeviceManager::UpdateDevices();
    Steps(controller, 1);
    // The square root of 0.3 / 0.76 is about 0.628. The right half contributes nothing on this
    // side of the centre, so the steering is the left value negated.
    const float left = std::sqrt((0.5f - 0.2f) / 0.76f);
    EXPECT_NEAR(-left, controller.GetSteering(), 0.002f);
}

// One axis for both pedals, as a pair of analog triggers on one axis gives it.
TEST_F(PlayerControllerTest, SingleAxisThrottleAndBrake)
{
    VantorraTest::FakeJoysticks pads({0}, 4, 4);
    RacecarControllerBindings bindings;
    bindings.analog[RacecarControllerBindings::Throttle].AddAxisBinding(0, 2, false);
    bindings.analog[RacecarControllerBindings::Brake].AddKeyBinding(Key::DownArrow);
    PlayerRacecarController controller;
    // The true argument makes the throttle action's axis serve both pedals.
    controller.SetBindings(bindings, true, 0.125f);

    // The distance of the action value from 0.5 is doubled: 0.75 gives half throttle, stored as
    // 127, and 0.25 gives half brake. The value 0.6 still lies in a neutral band around the middle
    // and presses neither pedal.
    const struct
    {
        float actionValue;
        Moravel::Core::uint8 throttle;
        Moravel::Core::uint8 brake;
    } cases[] = {{0.6f, 0, 0},    {0.75f, 127, 0}, {1.0f, 255, 0},
                 {0.25f, 0, 127}, {0.0f, 0, 255},  {0.5f, 0, 0}};
    // The brake's own key is held throughout, yet several rows expect no brake: in this mode the
    // brake's binding does not count.
    Input::SetKeyDown(Key::DownArrow);
    for (const auto& row : cases)
    {
        // The axis position whose curve gives the action value: range (0.125, 0.98), power 0.5 (a hair
        // above it, so that the truncations below cannot take the value under it). 0 is below the range.
        const float position =
            (row.actionValue > 0.0f) ? 0.125f + 0.855f * row.actionValue * row.actionValue + 0.0001f : 0.05f;
        pads.Axis(0, 2, static_cast<Moravel::Core::int16>(position * 65535.0f - 32767.0f));
        InputDeviceManager::UpdateDevices();
        Steps(controller, 1);
        EXPECT_NEAR(row.actionValue,
                    controller.GetBindings().analog[RacecarControllerBindings::Throttle].GetAnalogValue(),
                    0.01f);
        EXPECT_EQ(row.throttle, controller.GetThrottleValue()) << row.actionValue;
        EXPECT_EQ(row.brake, controller.GetBrakeValue()) << row.actionValue;
    }
}

} // namespace
