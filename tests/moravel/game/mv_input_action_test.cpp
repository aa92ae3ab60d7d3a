#include "moravel/application/mv_input.h"
#include "moravel/game/mv_game_input.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "support/fake_joysticks.h"
#include "support/virtual_gamepads.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{

using Moravel::Application::Key;
using Moravel::Game::InputAction;
using Moravel::System::Unstable::InputDeviceManager;
namespace Input = Moravel::Application::Input;

const float kStep = 0.01f;
const float kFrame = 0.016f;

// Keyboard state starts empty; the frame is simulated the way the game
// application drives it: roll the input over, then the fixed steps, then the
// frame poll.
class InputActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Input::UpdateInputState();
        Input::ClearInputState();
    }
    void TearDown() override { Input::ClearInputState(); }

    static void NextFrame() { Input::UpdateInputState(); }
    // The device update at the start of the game's frame, as the application handler runs it.
    static void UpdateDevices()
    {
        Moravel::System::Unstable::InputDeviceManager::UpdateDevices();
    }
    static void Step() { mvImplementation::SimulateInputActions(kStep); }
    static void Frame() { mvImplementation::UpdateInputActions(kFrame); }
};

TEST_F(InputActionTest, KeyHeldAcrossThreePollsOfEitherMode)
{
    for (int mode = 0; mode < 2; ++mode)
    {
        InputAction action(Key::W);
        void (*poll)() = (mode == 0) ? &InputActionTest::Step : &InputActionTest::Frame;

        NextFrame();
        Input::SetKeyDown(Key::W);
        poll();
        EXPECT_TRUE(action.IsPressed()) << mode;
        EXPECT_TRUE(action.IsDown());
        EXPECT_FLOAT_EQ(1.0f, action.GetAnalogValue());
        poll();
        EXPECT_FALSE(action.IsPressed());
        EXPECT_TRUE(action.IsDown());
        poll();
        EXPECT_TRUE(action.IsDown());

        // Events come at the start of a loop pass, after the roll-over.
        NextFrame();
        Input::SetKeyUp(Key::W);
        poll();
        EXPECT_TRUE(action.IsReleased()) << mode;
        EXPECT_FALSE(action.IsDown());
        EXPECT_FLOAT_EQ(0.0f, action.GetAnalogValue());
        poll();
        EXPECT_FALSE(action.IsReleased());
    }
}

TEST_F(InputActionTest, StepsAndFrameKeepSeparateHistories)
{
    InputAction action(Key::Space);
    EXPECT_FALSE(action.IsDown());
    EXPECT_FLOAT_EQ(0.0f, action.GetAnalogValue());

    NextFrame();
    Input::SetKeyDown(Key::Space);
    Step();
    EXPECT_TRUE(action.IsPressed());
    Step();
    EXPECT_FALSE(action.IsPressed());
    EXPECT_TRUE(action.IsDown());
    Frame();
    EXPECT_TRUE(action.IsPressed());

    // A frame without a fixed step leaves the step history alone.
    NextFrame();
    Frame();
    EXPECT_FALSE(action.IsPressed());
    Input::SetKeyUp(Key::Space);
    NextFrame();
    Step();
    EXPECT_TRUE(action.IsReleased());
    Frame();
    EXPECT_TRUE(action.IsReleased());
}

// A press that comes and goes between two polls of a mode reaches that mode's next poll, once: the frame's
// poll in the frame it came in, and the first fixed step after it, also when that frame ran no step.
TEST_F(InputActionTest, AKeyTappedBetweenPollsReachesTheNextPollOfEachMode)
{
    InputAction action(Key::S);
    for (int stepsInTheTapsFrame = 0; stepsInTheTapsFrame < 3; ++stepsInTheTapsFrame)
    {
        SCOPED_TRACE(stepsInTheTapsFrame);
        NextFrame();
        Input::SetKeyDown(Key::S);
        Input::SetKeyUp(Key::S);
        // The press in the first step, the release in the next.
        for (int step = 0; step < stepsInTheTapsFrame; ++step)
        {
            Step();
            EXPECT_EQ(step == 0, action.IsPressed()) << step;
            EXPECT_EQ(step == 0, action.IsDown()) << step;
            EXPECT_EQ(step == 1, action.IsReleased()) << step;
        }
        Frame();
        EXPECT_TRUE(action.IsPressed());

        NextFrame();
        Step();
        EXPECT_EQ(stepsInTheTapsFrame == 0, action.IsPressed());
        EXPECT_EQ(stepsInTheTapsFrame == 1, action.IsReleased());
        Step();
        Frame();
        EXPECT_TRUE(action.IsReleased());
        Step();
        EXPECT_FALSE(action.IsDown());
    }

    // A binding made after a press does not take it for its own.
    InputAction late(Key::S);
    Step();
    Frame();
    EXPECT_FALSE(late.IsDown());
}

// Taps faster than the polls (a mouse or pad at a frame rate far above the fixed step's, every tap held and
// let go between two polls): the action goes down and up in turn, so a release always comes; it once stayed
// down for good and the splash that skips on a release was never skipped.
TEST_F(InputActionTest, TapsFasterThanThePollsAlternateWithReleases)
{
    VantorraTest::FakeJoysticks nodes({0});
    for (int mode = 0; mode < 2; ++mode)
    {
        SCOPED_TRACE(mode);
        void (*poll)() = (mode == 0) ? &InputActionTest::Step : &InputActionTest::Frame;
        InputAction key(Key::LeftMouse);
        InputAction button;
        button.AddButtonBinding(0, 3);
        for (int i = 0; i < 6; ++i)
        {
            NextFrame();
            Input::SetKeyDown(Key::LeftMouse);
            nodes.Button(0, 3, true);
            UpdateDevices();
            NextFrame();
            Input::SetKeyUp(Key::LeftMouse);
            nodes.Button(0, 3, false);
            UpdateDevices();
            poll();
            const bool pressPoll = i % 2 == 0;
            EXPECT_EQ(pressPoll, key.IsPressed()) << i;
            EXPECT_EQ(!pressPoll, key.IsReleased()) << i;
            EXPECT_EQ(pressPoll, button.IsPressed()) << i;
            EXPECT_EQ(!pressPoll, button.IsReleased()) << i;
        }
        // The press held back for the poll after a release still comes.
        NextFrame();
        poll();
        EXPECT_TRUE(key.IsPressed());
        EXPECT_TRUE(button.IsPressed());
        poll();
        EXPECT_TRUE(key.IsReleased());
        EXPECT_TRUE(button.IsReleased());
    }
}

// The same for gamepad buttons: a press one device update found reaches the next poll of each mode, whether
// the button was still down at that update (a frame without a step came between) or already up again.
TEST_F(InputActionTest, APadButtonTappedBetweenPollsReachesTheNextPollOfEachMode)
{
    VantorraTest::FakeJoysticks nodes({0});
    InputAction action;
    action.AddButtonBinding(0, 2);
    // Down and up again before the device update: only the update's own edge tells of it.
    nodes.Button(0, 2, true);
    nodes.Button(0, 2, false);
    UpdateDevices();
    Frame();
    EXPECT_TRUE(action.IsPressed());
    UpdateDevices();
    Step();
    EXPECT_TRUE(action.IsPressed());
    Step();
    EXPECT_TRUE(action.IsReleased());
    Frame();
    EXPECT_TRUE(action.IsReleased());
}

#if VANTORRA_SDL_GAMEPADS
TEST_F(InputActionTest, AVirtualPadsButtonHeldOnlyThroughAFrameWithoutAStepReachesTheNextStep)
{
    VantorraTest::VirtualGamepads pads;
    const int pad = pads.AttachStandard();
    pads.Update();
    InputAction action;
    action.AddPadButtonBinding(0, Moravel::System::Unstable::PadA);

    pads.Button(pad, Moravel::System::Unstable::PadA, true);
    UpdateDevices();
    Frame();
    EXPECT_TRUE(action.IsPressed());
    pads.Button(pad, Moravel::System::Unstable::PadA, false);
    UpdateDevices();
    Step();
    EXPECT_TRUE(action.IsPressed());
    Step();
    EXPECT_TRUE(action.IsReleased());
    Frame();
    EXPECT_TRUE(action.IsReleased());
}
#endif

// What one action saw at 4 frames a second (25 fixed steps a frame) when its input was tapped twice before
// the first frame's polls: presses per mode.
struct TwoTapsSeen
{
    int steps = 0;
    int frames = 0;
};

TwoTapsSeen TwoTapsInOneFrameAtFourFramesASecond(const InputAction& action, const std::function<void(bool)>& set)
{
    TwoTapsSeen seen;
    for (int frame = 0; frame < 4; ++frame)
    {
        Input::UpdateInputState();
        if (frame == 0)
        {
            set(true);
            set(false);
            set(true);
            set(false);
        }
        Moravel::System::Unstable::InputDeviceManager::UpdateDevices();
        for (int step = 0; step < 25; ++step)
        {
            mvImplementation::SimulateInputActions(kStep);
            seen.steps += action.IsPressed() ? 1 : 0;
        }
        mvImplementation::UpdateInputActions(0.25f);
        seen.frames += action.IsPressed() ? 1 : 0;
    }
    return seen;
}

// Two taps within one poll are two presses for either polling mode, from a key, a mouse button and a pad's
// button, raw or standard, in any slot, read from joystick nodes or SDL's pads.
TEST_F(InputActionTest, TwoTapsWithinOnePollAreTwoPressesInEitherMode)
{
    for (const Key key : {Key::DownArrow, Key::LeftMouse})
    {
        InputAction action(key);
        const TwoTapsSeen seen = TwoTapsInOneFrameAtFourFramesASecond(
            action, [key](bool down) { down ? Input::SetKeyDown(key) : Input::SetKeyUp(key); });
        EXPECT_EQ(2, seen.steps) << key;
        EXPECT_EQ(2, seen.frames) << key;
    }
    {
        VantorraTest::FakeJoysticks nodes({0, 1}, 12, 2);
        for (const Moravel::Core::uint8 device :
             {Moravel::Core::uint8(0), Moravel::Core::uint8(1), InputDeviceManager::AnyDevice()})
        {
            InputAction action;
            action.AddButtonBinding(device, 6);
            const TwoTapsSeen seen = TwoTapsInOneFrameAtFourFramesASecond(
                action, [&nodes](bool down) { nodes.Button(1, 6, down); });
            EXPECT_EQ(device == 0 ? 0 : 2, seen.steps) << int(device);
            EXPECT_EQ(device == 0 ? 0 : 2, seen.frames) << int(device);
        }
    }
#if VANTORRA_SDL_GAMEPADS
    VantorraTest::VirtualGamepads pads;
    pads.AttachStandard();
    const int unknown = pads.AttachRaw(VantorraTest::kXpadLayout);
    pads.Update();
    ASSERT_TRUE(InputDeviceManager::IsMapped(0));
    ASSERT_TRUE(InputDeviceManager::IsConnected(1));
    ASSERT_FALSE(InputDeviceManager::IsMapped(1));
    {
        InputAction action;
        action.AddPadButtonBinding(InputDeviceManager::AnyDevice(), Moravel::System::Unstable::PadDPadDown);
        const TwoTapsSeen seen = TwoTapsInOneFrameAtFourFramesASecond(
            action, [&pads](bool down) { pads.Button(0, Moravel::System::Unstable::PadDPadDown, down); });
        EXPECT_EQ(2, seen.steps);
        EXPECT_EQ(2, seen.frames);
    }
    {
        InputAction action;
        action.AddButtonBinding(InputDeviceManager::AnyUnmappedDevice(), 7);
        const TwoTapsSeen seen = TwoTapsInOneFrameAtFourFramesASecond(
            action, [&pads, unknown](bool down) { pads.Button(unknown, 7, down); });
        EXPECT_EQ(2, seen.steps);
        EXPECT_EQ(2, seen.frames);
    }
#endif
}

// Taps of two pads within one poll on one action are two presses; a pad's release while another still
// holds the action is no release.
TEST_F(InputActionTest, TapsOfTwoPadsWithinOnePollAreTwoPresses)
{
    VantorraTest::FakeJoysticks nodes({0, 1}, 12, 2);
    InputAction action;
    action.AddButtonBinding(InputDeviceManager::AnyDevice(), 2);
    int change = 0;
    // The first tap on pad 0, the second on pad 1.
    const TwoTapsSeen seen = TwoTapsInOneFrameAtFourFramesASecond(
        action, [&nodes, &change](bool down) { nodes.Button(change++ / 2, 2, down); });
    EXPECT_EQ(2, seen.frames);

    NextFrame();
    nodes.Button(0, 2, true);
    nodes.Button(1, 2, true);
    UpdateDevices();
    Frame();
    EXPECT_TRUE(action.IsPressed());
    nodes.Button(0, 2, false);
    UpdateDevices();
    Frame();
    EXPECT_TRUE(action.IsDown());
    nodes.Button(1, 2, false);
    UpdateDevices();
    Frame();
    EXPECT_TRUE(action.IsReleased());
}

// Reports a distinct analog value per call, and records the step lengths.
class RecordingConverter : public Moravel::Game::InputSignalConverterInterface
{
public:
    float DigitalToAnalog(bool isDown, float deltaTime) override
    {
        mDeltas.push_back(deltaTime);
        return isDown ? 0.75f : 0.25f;
    }
    bool AnalogToDigital(float value, float /*deltaTime*/) override { return value > 0.9f; }
    float ConvertAnalog(float value, float /*deltaTime*/) override { return value * 2.0f; }
    float InvertAnalog(float value) override { return -value; }

    std::vector<float> mDeltas;
};

TEST_F(InputActionTest, ConvertersSeeEachModesStepLength)
{
    RecordingConverter converter;
    InputAction action(Key::A);
    action.SetSignalConverter(&converter);
    Input::SetKeyDown(Key::A);
    Step();
    Frame();
    EXPECT_FLOAT_EQ(0.75f, action.GetAnalogValue());
    EXPECT_EQ(std::vector<float>({kStep, kFrame}), converter.mDeltas);

    action.SetSignalConverter(nullptr);
    Frame();
    EXPECT_FLOAT_EQ(1.0f, action.GetAnalogValue());
}

TEST_F(InputActionTest, LastHeldBindingSuppliesTheAnalogValue)
{
    InputAction action(Key::A);
    action.AddKeyBinding(Key::B);
    Input::SetKeyDown(Key::A);
    Input::SetKeyDown(Key::B);
    Frame();
    EXPECT_FLOAT_EQ(1.0f, action.GetAnalogValue());
    EXPECT_TRUE(action.IsDigitalSignal());
    EXPECT_FALSE(action.IsAnalogSignal());

    Input::SetKeyUp(Key::B);
    Frame();
    EXPECT_TRUE(action.IsDown());
    EXPECT_FLOAT_EQ(1.0f, action.GetAnalogValue());
}

TEST_F(InputActionTest, RemovedKeyNeverKeepsFiringThroughItsDuplicate)
{
    InputAction action(Key::K);
    action.AddKeyBinding(Key::X);
    action.AddKeyBinding(Key::K);
    action.RemoveKeyBinding(Key::K);

    Input::SetKeyDown(Key::K);
    Frame();
    EXPECT_FALSE(action.IsDown());

    Input::SetKeyDown(Key::X);
    Frame();
    EXPECT_TRUE(action.IsDown());
}

TEST_F(InputActionTest, RemovalLeavesTheLastChangedIndexWhereTheRulesPutIt)
{
    InputAction action(Key::A);
    action.AddKeyBinding(Key::B);
    action.AddKeyBinding(Key::C);
    Input::SetKeyDown(Key::C);
    Frame();
    EXPECT_TRUE(action.IsDigitalSignal());

    // C moves into the removed first slot; the index still points at its
    // old place, beyond the end: no signal until the next change.
    action.RemoveKeyBinding(Key::A);
    EXPECT_FALSE(action.IsDigitalSignal());
    EXPECT_FALSE(action.IsAnalogSignal());
    Frame();
    EXPECT_TRUE(action.IsDigitalSignal());

    // Removing the last-changed binding itself points the index at the first.
    action.RemoveKeyBinding(Key::C);
    EXPECT_TRUE(action.IsDigitalSignal());
}

TEST_F(InputActionTest, ClearedActionKeepsItsAnalogValueAndGoesUp)
{
    InputAction action(Key::D);
    Input::SetKeyDown(Key::D);
    Frame();
    action.ClearBindings();
    EXPECT_TRUE(action.IsDown());
    Frame();
    EXPECT_FALSE(action.IsDown());
    EXPECT_FLOAT_EQ(1.0f, action.GetAnalogValue());
    EXPECT_FALSE(action.IsDigitalSignal());
}

TEST_F(InputActionTest, KeyCodesOutsideTheTableReadAsUp)
{
    InputAction action(static_cast<Key>(4000));
    action.AddKeyBinding(static_cast<Key>(-7));
    action.AddKeyBinding(Key::InvalidKey);
    Frame();
    EXPECT_FALSE(action.IsDown());
    action.RemoveKeyBinding(static_cast<Key>(4000));
    action.RemoveKeyBinding(static_cast<Key>(-7));
    action.RemoveKeyBinding(Key::InvalidKey);
    Frame();
    EXPECT_FALSE(action.IsDigitalSignal());
}

TEST_F(InputActionTest, CopiesAreSeparatelyRegisteredRecords)
{
    const size_t before = mvImplementation::GetInputActionRegistry().size();
    InputAction source(Key::Q);
    Input::SetKeyDown(Key::Q);
    Frame();
    {
        InputAction copy(source);
        EXPECT_EQ(before + 2, mvImplementation::GetInputActionRegistry().size());
        EXPECT_TRUE(copy.IsPressed());

        InputAction assigned;
        assigned = source;
        EXPECT_EQ(before + 3, mvImplementation::GetInputActionRegistry().size());
        EXPECT_TRUE(assigned.IsDown());
        EXPECT_FLOAT_EQ(1.0f, assigned.GetAnalogValue());

        Frame();
        EXPECT_FALSE(copy.IsPressed());
        EXPECT_TRUE(copy.IsDown());
    }
    EXPECT_EQ(before + 1, mvImplementation::GetInputActionRegistry().size());
    NextFrame();
    Input::SetKeyUp(Key::Q);
    Frame();
    EXPECT_TRUE(source.IsReleased());
}

TEST_F(InputActionTest, GamepadButtonBindings)
{
    VantorraTest::FakeJoysticks pads({0});
    InputAction action;
    action.AddButtonBinding(0, 3);
    pads.Button(0, 3, true);
    Moravel::System::Unstable::InputDeviceManager::UpdateDevices();
    Step();
    EXPECT_TRUE(action.IsPressed());
    EXPECT_TRUE(action.IsDigitalSignal());

    action.RemoveButtonBinding(0, 3);
    Step();
    EXPECT_FALSE(action.IsDown());
}

TEST_F(InputActionTest, AxisTakesOverOnlyWhenItMoves)
{
    VantorraTest::FakeJoysticks pads({0});
    pads.Axis(0, 0, 0);
    Moravel::System::Unstable::InputDeviceManager::UpdateDevices();

    InputAction action(Key::UpArrow);
    action.AddAxisBinding(0, 0, false);
    Input::SetKeyDown(Key::UpArrow);
    Frame();
    EXPECT_FLOAT_EQ(1.0f, action.GetAnalogValue());
    EXPECT_TRUE(action.IsDigitalSignal());

    // 0.8 of the full travel.
    pads.Axis(0, 0, 52428 - 32767);
    Moravel::System::Unstable::InputDeviceManager::UpdateDevices();
    Frame();
    EXPECT_TRUE(action.IsAnalogSignal());
    EXPECT_NEAR(0.8f, action.GetAnalogValue(), 1e-5f);
    EXPECT_TRUE(action.IsDown());

    // A held key is the most recently changed binding again at the next
    // poll; once it is released the resting axis keeps the signal.
    Frame();
    EXPECT_FLOAT_EQ(1.0f, action.GetAnalogValue());
    EXPECT_TRUE(action.IsDigitalSignal());

    NextFrame();
    Input::SetKeyUp(Key::UpArrow);
    pads.Axis(0, 0, 52428 - 32767 + 1000);
    Moravel::System::Unstable::InputDeviceManager::UpdateDevices();
    Frame();
    Frame();
    EXPECT_TRUE(action.IsAnalogSignal());
    EXPECT_TRUE(action.IsDown());
    EXPECT_NEAR(53428.0f / 65535.0f, action.GetAnalogValue(), 1e-5f);
}

TEST_F(InputActionTest, InvertedAxisAndItsDigitalThreshold)
{
    VantorraTest::FakeJoysticks pads({0});
    InputAction action;
    action.AddAxisBinding(0, 1, true);
    pads.Axis(0, 1, 52428 - 32767);
    Moravel::System::Unstable::InputDeviceManager::UpdateDevices();
    Step();
    EXPECT_NEAR(0.2f, action.GetAnalogValue(), 1e-5f);
    EXPECT_FALSE(action.IsDown());

    pads.Axis(0, 1, -32767);
    Moravel::System::Unstable::InputDeviceManager::UpdateDevices();
    Step();
    EXPECT_FLOAT_EQ(1.0f, action.GetAnalogValue());
    EXPECT_TRUE(action.IsPressed());

    action.RemoveAxisBinding(0, 1);
    Step();
    EXPECT_FALSE(action.IsDown());
}

TEST_F(InputActionTest, GameInputForwardsToTheApplicationState)
{
    Input::OnMouseMove(12, 34);
    NextFrame();
    Input::OnMouseMove(15, 30);
    Input::SetKeyDown(Key::Enter);

    EXPECT_TRUE(Moravel::Game::Input::IsKeyPressed(Key::Enter));
    EXPECT_TRUE(Moravel::Game::Input::IsKeyDown(Key::Enter));
    EXPECT_FALSE(Moravel::Game::Input::IsKeyReleased(Key::Enter));
    const Moravel::Math::Vector2 position = Moravel::Game::Input::GetMousePosition();
    EXPECT_FLOAT_EQ(15.0f, position.x);
    EXPECT_FLOAT_EQ(30.0f, position.y);
    const Moravel::Math::Vector2 movement = Moravel::Game::Input::GetMouseMovement();
    EXPECT_FLOAT_EQ(3.0f, movement.x);
    EXPECT_FLOAT_EQ(-4.0f, movement.y);
}

} // namespace
