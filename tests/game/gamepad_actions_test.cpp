// What each kind of pad does in the menus and on the road, with SDL's virtual pads: a pad of the standard
// layout, and pads numbered as the kernel numbers an Xbox pad (xpad), a DualShock 4 or DualSense
// (hid-playstation) and a Switch Pro pad (hid-nintendo), each with a mapping (the standard layout: A
// chooses, B backs out, the D-pad and the left stick move, the triggers drive) and without one (the fixed
// button numbers menus always had; no driving until the player binds it).
#if VANTORRA_SDL_GAMEPADS

#include "corsaline/player_racecar_controller.h"
#include "game/driving_bindings.h"
#include "game/menu_navigation.h"
#include "game/user_settings.h"
#include "moravel/application/mv_input.h"
#include "moravel/game/mv_input_action.h"
#include "support/log_capture.h"
#include "support/virtual_gamepads.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{

namespace Ui = MoravelExpress::Interface::Unstable;
namespace Pads = Moravel::System::Unstable;
using VantorraTest::VirtualGamepads;

const int kNoEvent = -1;

// One physical input of a pad: a raw button, a raw axis value or the hat, set and then let go.
struct PadInput
{
    enum Kind
    {
        Button,
        Axis,
        Hat,
    } kind;
    int number;
    int value;
    // Where an axis goes back to: a trigger rests at its low end.
    int rest = 0;
};

const int kTriggerRest = -32768;

struct PadKind
{
    const char* name;
    // Attaches the pad: standard, or raw with or without a mapping.
    std::function<int(VirtualGamepads&)> attach;
};

// The triggers of the six-axis layouts (axes 2 and 5) rest at their low end, as the kernel reports them.
int AttachRestingRawPad(VirtualGamepads& pads, const VantorraTest::RawPadLayout& layout,
                        Moravel::Core::uint16 vendor)
{
    const int pad = pads.AttachRaw(layout, vendor, 0x7ffe);
    if (6 == layout.axes)
    {
        pads.Axis(pad, 2, kTriggerRest);
        pads.Axis(pad, 5, kTriggerRest);
    }
    return pad;
}

int AttachRawPad(VirtualGamepads& pads, const VantorraTest::RawPadLayout& layout,
                 Moravel::Core::uint16 vendor, std::string (*mapping)(const std::string&))
{
    int pad = AttachRestingRawPad(pads, layout, vendor);
    if (nullptr != mapping)
    {
        pads.AddMappings(mapping(pads.Guid(pad)));
        // A mapping applies from the pad's next connection.
        pads.Detach(pad);
        pad = AttachRestingRawPad(pads, layout, vendor);
    }
    pads.Update();
    return pad;
}

void Apply(VirtualGamepads& pads, int pad, const PadInput& input, bool on)
{
    switch (input.kind)
    {
    case PadInput::Button:
        pads.Button(pad, input.number, on);
        break;
    case PadInput::Axis:
        pads.Axis(pad, input.number, static_cast<Moravel::Core::int16>(on ? input.value : input.rest));
        break;
    case PadInput::Hat:
        pads.Hat(pad, 0, static_cast<Moravel::Core::uint8>(on ? input.value : 0));
        break;
    }
}

class GamepadActionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Moravel::Application::Input::ClearInputState();
        Vantorra::SetupMenuNavigationActions(Vantorra::GetInterfaceInput());
        Vantorra::ResetUserSettingsToDefaults();
    }
    void TearDown() override { Vantorra::ResetUserSettingsToDefaults(); }

    // The menu events (pointer events left out) of one frame.
    static std::vector<int> MenuFrame(const VirtualGamepads& pads)
    {
        pads.Update();
        mvImplementation::UpdateInputActions(0.016f);
        Ui::InterfaceInput& input = Vantorra::GetInterfaceInput();
        input.Update();
        std::vector<int> events;
        Ui::InterfaceEvent event;
        while (input.PopEvent(event))
        {
            if (event.type <= Ui::CancelReleased)
            {
                events.push_back(event.type);
            }
        }
        return events;
    }

    // The events of the frame the input goes on and of the frame it goes off.
    static std::vector<int> MenuEventsOf(VirtualGamepads& pads, int pad, const PadInput& input)
    {
        MenuFrame(pads);
        Apply(pads, pad, input, true);
        std::vector<int> events = MenuFrame(pads);
        Apply(pads, pad, input, false);
        const std::vector<int> after = MenuFrame(pads);
        events.insert(events.end(), after.begin(), after.end());
        return events;
    }

    // The car's controller with the default bindings, after the input has been held for 0.6 s.
    static void DriveWith(VirtualGamepads& pads, int pad, const PadInput& input,
                          Corsaline::PlayerRacecarController& car)
    {
        Corsaline::RacecarControllerBindings bindings;
        Vantorra::MakeDrivingBindings(Vantorra::GetUserSettings(), bindings);
        car.SetBindings(bindings, Vantorra::IsSingleAxisThrottleBrake(Vantorra::GetUserSettings()),
                        Vantorra::GetUserSettings().control_steering_deadzone);
        Apply(pads, pad, input, true);
        pads.Update();
        // Over half a second: a button ramps to its full value.
        for (int step = 0; step < 60; ++step)
        {
            mvImplementation::SimulateInputActions(0.01f);
            car.Update();
        }
        Apply(pads, pad, input, false);
        pads.Update();
    }
};

const PadKind kStandardPad = {"standard layout", [](VirtualGamepads& pads)
                              {
                                  const int pad = pads.AttachStandard();
                                  pads.Update();
                                  return pad;
                              }};

TEST_F(GamepadActionsTest, EveryKindOfPadGivesItsMenuActions)
{
    const struct
    {
        PadKind kind;
        std::vector<std::pair<PadInput, int>> inputs;
    } rows[] = {
        {kStandardPad,
         {{{PadInput::Button, Pads::PadA, 1}, Ui::ActivatePressed},
          {{PadInput::Button, Pads::PadB, 1}, Ui::CancelReleased},
          {{PadInput::Button, Pads::PadDPadUp, 1}, Ui::NavigateUp},
          {{PadInput::Button, Pads::PadDPadRight, 1}, Ui::NavigateRight},
          {{PadInput::Axis, Pads::PadLeftX, -32768}, Ui::NavigateLeft},
          {{PadInput::Axis, Pads::PadLeftY, 32767}, Ui::NavigateDown},
          // Half way is not yet a push.
          {{PadInput::Axis, Pads::PadLeftY, 14000}, kNoEvent},
          {{PadInput::Button, Pads::PadStart, 1}, kNoEvent},
          {{PadInput::Button, Pads::PadY, 1}, kNoEvent}}},
        {{"xpad numbering with a mapping", [](VirtualGamepads& pads)
          { return AttachRawPad(pads, VantorraTest::kXpadLayout, 0x1209, VantorraTest::XpadMapping); }},
         {{{PadInput::Button, 0, 1}, Ui::ActivatePressed},
          {{PadInput::Button, 1, 1}, Ui::CancelReleased},
          {{PadInput::Hat, 0, 1}, Ui::NavigateUp},
          {{PadInput::Hat, 0, 4}, Ui::NavigateDown},
          {{PadInput::Axis, 0, -32768}, Ui::NavigateLeft},
          // The fixed numbers hold for unknown pads only: on this pad 10 is the right stick's click.
          {{PadInput::Button, 10, 1}, kNoEvent},
          {{PadInput::Button, 3, 1}, kNoEvent}}},
        {{"xpad numbering without a mapping", [](VirtualGamepads& pads)
          { return AttachRawPad(pads, VantorraTest::kXpadLayout, 0x1209, nullptr); }},
         {{{PadInput::Button, 0, 1}, Ui::ActivatePressed},
          {{PadInput::Button, 1, 1}, Ui::CancelReleased},
          {{PadInput::Button, 2, 1}, kNoEvent},
          {{PadInput::Button, 3, 1}, kNoEvent},
          {{PadInput::Button, 10, 1}, Ui::ActivatePressed},
          // Choose and back for pads without buttons 10 and 11.
          {{PadInput::Button, 7, 1}, Ui::ActivatePressed},
          {{PadInput::Button, 6, 1}, Ui::CancelReleased},
          // The first hat and the first stick move the focus too.
          {{PadInput::Hat, 0, 1}, Ui::NavigateUp},
          {{PadInput::Axis, 0, -32768}, Ui::NavigateLeft}}},
        {{"hid-playstation numbering with a mapping",
          [](VirtualGamepads& pads) {
              return AttachRawPad(pads, VantorraTest::kPlayStationLayout, 0x054c,
                                  VantorraTest::PlayStationMapping);
          }},
         {{{PadInput::Button, 0, 1}, Ui::ActivatePressed}, // Cross
          {{PadInput::Button, 1, 1}, Ui::CancelReleased},  // Circle
          {{PadInput::Hat, 0, 8}, Ui::NavigateLeft},
          {{PadInput::Axis, 1, -32768}, Ui::NavigateUp},
          {{PadInput::Button, 10, 1}, kNoEvent}, // PS
          {{PadInput::Button, 11, 1}, kNoEvent}}},
        {{"hid-playstation numbering without a mapping", [](VirtualGamepads& pads)
          { return AttachRawPad(pads, VantorraTest::kPlayStationLayout, 0x054c, nullptr); }},
         {{{PadInput::Button, 0, 1}, Ui::ActivatePressed},
          {{PadInput::Button, 10, 1}, Ui::ActivatePressed},
          {{PadInput::Button, 11, 1}, Ui::CancelReleased},
          {{PadInput::Hat, 0, 2}, Ui::NavigateRight}}},
        {{"hid-nintendo numbering with a mapping",
          [](VirtualGamepads& pads) {
              return AttachRawPad(pads, VantorraTest::kSwitchProLayout, 0x057e,
                                  VantorraTest::SwitchProMapping);
          }},
         {{{PadInput::Button, 1, 1}, Ui::ActivatePressed}, // A, the right face button
          {{PadInput::Button, 0, 1}, Ui::CancelReleased},  // B
          {{PadInput::Hat, 0, 2}, Ui::NavigateRight},
          {{PadInput::Axis, 0, 32767}, Ui::NavigateRight},
          {{PadInput::Button, 10, 1}, kNoEvent}, // +
          {{PadInput::Button, 11, 1}, kNoEvent}}},
        {{"hid-nintendo numbering without a mapping", [](VirtualGamepads& pads)
          { return AttachRawPad(pads, VantorraTest::kSwitchProLayout, 0x057e, nullptr); }},
         {{{PadInput::Button, 1, 1}, Ui::CancelReleased},
          {{PadInput::Button, 10, 1}, Ui::ActivatePressed},
          {{PadInput::Button, 11, 1}, Ui::CancelReleased},
          {{PadInput::Hat, 0, 1}, Ui::NavigateUp},
          {{PadInput::Axis, 1, 32767}, Ui::NavigateDown}}},
    };
    for (const auto& row : rows)
    {
        VirtualGamepads pads;
        const int pad = row.kind.attach(pads);
        for (const auto& input : row.inputs)
        {
            const std::vector<int> expected =
                kNoEvent == input.second ? std::vector<int>() : std::vector<int>{input.second};
            EXPECT_EQ(expected, MenuEventsOf(pads, pad, input.first))
                << row.kind.name << ": input " << input.first.kind << " " << input.first.number << " "
                << input.first.value;
        }
    }
}

// Right trigger throttle, left trigger brake, the left stick steers, Y resets; pads without the
// standard layout drive on raw numbers where most of them have these: the first stick steers, the right
// shoulder (button 5) is the throttle, the left one (4) the brake, button 3 resets.
TEST_F(GamepadActionsTest, EveryKindOfPadGivesItsDrivingDefaults)
{
    const struct
    {
        const char* name;
        std::function<int(VirtualGamepads&)> attach;
        PadInput input;
        int throttle;
        int brake;
        int steering; // -1 left, 0 none, 1 right
        Moravel::Core::uint32 buttons;
    } rows[] = {
        {"standard: right trigger",
         kStandardPad.attach,
         {PadInput::Axis, Pads::PadRightTrigger, 32767, kTriggerRest},
         255,
         0,
         0,
         0},
        {"standard: left trigger",
         kStandardPad.attach,
         {PadInput::Axis, Pads::PadLeftTrigger, 32767, kTriggerRest},
         0,
         255,
         0,
         0},
        {"standard: stick left", kStandardPad.attach, {PadInput::Axis, Pads::PadLeftX, -32768}, 0, 0, -1, 0},
        {"standard: stick right", kStandardPad.attach, {PadInput::Axis, Pads::PadLeftX, 32767}, 0, 0, 1, 0},
        // Inside the dead zone the stick steers nothing.
        {"standard: stick nudged", kStandardPad.attach, {PadInput::Axis, Pads::PadLeftX, 6000}, 0, 0, 0, 0},
        {"standard: Y", kStandardPad.attach, {PadInput::Button, Pads::PadY, 1}, 0, 0, 0, 0x4},
        {"standard: A", kStandardPad.attach, {PadInput::Button, Pads::PadA, 1}, 0, 0, 0, 0},
        {"xpad mapped: RT",
         [](VirtualGamepads& p)
         { return AttachRawPad(p, VantorraTest::kXpadLayout, 0x1209, VantorraTest::XpadMapping); },
         {PadInput::Axis, 5, 32767, kTriggerRest},
         255,
         0,
         0,
         0},
        {"hid-playstation mapped: L2",
         [](VirtualGamepads& p) {
             return AttachRawPad(p, VantorraTest::kPlayStationLayout, 0x054c,
                                 VantorraTest::PlayStationMapping);
         },
         {PadInput::Axis, 2, 32767, kTriggerRest},
         0,
         255,
         0,
         0},
        {"hid-playstation mapped: Triangle",
         [](VirtualGamepads& p) {
             return AttachRawPad(p, VantorraTest::kPlayStationLayout, 0x054c,
                                 VantorraTest::PlayStationMapping);
         },
         {PadInput::Button, 2, 1},
         0,
         0,
         0,
         0x4},
        {"hid-nintendo mapped: ZR (a button)",
         [](VirtualGamepads& p)
         { return AttachRawPad(p, VantorraTest::kSwitchProLayout, 0x057e, VantorraTest::SwitchProMapping); },
         {PadInput::Button, 8, 1},
         255,
         0,
         0,
         0},
        {"hid-nintendo mapped: stick left",
         [](VirtualGamepads& p)
         { return AttachRawPad(p, VantorraTest::kSwitchProLayout, 0x057e, VantorraTest::SwitchProMapping); },
         {PadInput::Axis, 0, -32768},
         0,
         0,
         -1,
         0},
        {"xpad unmapped: RT",
         [](VirtualGamepads& p) { return AttachRawPad(p, VantorraTest::kXpadLayout, 0x1209, nullptr); },
         {PadInput::Axis, 5, 32767, kTriggerRest},
         0,
         0,
         0,
         0},
        {"hid-playstation unmapped: R2 button",
         [](VirtualGamepads& p)
         { return AttachRawPad(p, VantorraTest::kPlayStationLayout, 0x054c, nullptr); },
         {PadInput::Button, 7, 1},
         0,
         0,
         0,
         0},
        {"hid-nintendo unmapped: ZR button",
         [](VirtualGamepads& p) { return AttachRawPad(p, VantorraTest::kSwitchProLayout, 0x057e, nullptr); },
         {PadInput::Button, 8, 1},
         0,
         0,
         0,
         0},
        {"hid-nintendo unmapped: stick left",
         [](VirtualGamepads& p) { return AttachRawPad(p, VantorraTest::kSwitchProLayout, 0x057e, nullptr); },
         {PadInput::Axis, 0, -32768},
         0,
         0,
         -1,
         0},
        {"xpad unmapped: RB",
         [](VirtualGamepads& p) { return AttachRawPad(p, VantorraTest::kXpadLayout, 0x1209, nullptr); },
         {PadInput::Button, 5, 1},
         255,
         0,
         0,
         0},
        {"xpad unmapped: LB",
         [](VirtualGamepads& p) { return AttachRawPad(p, VantorraTest::kXpadLayout, 0x1209, nullptr); },
         {PadInput::Button, 4, 1},
         0,
         255,
         0,
         0},
        {"xpad unmapped: stick right",
         [](VirtualGamepads& p) { return AttachRawPad(p, VantorraTest::kXpadLayout, 0x1209, nullptr); },
         {PadInput::Axis, 0, 32767},
         0,
         0,
         1,
         0},
        {"xpad unmapped: Y",
         [](VirtualGamepads& p) { return AttachRawPad(p, VantorraTest::kXpadLayout, 0x1209, nullptr); },
         {PadInput::Button, 3, 1},
         0,
         0,
         0,
         0x4},
        {"xpad unmapped: A",
         [](VirtualGamepads& p) { return AttachRawPad(p, VantorraTest::kXpadLayout, 0x1209, nullptr); },
         {PadInput::Button, 0, 1},
         0,
         0,
         0,
         0},
        {"hid-playstation unmapped: R1",
         [](VirtualGamepads& p)
         { return AttachRawPad(p, VantorraTest::kPlayStationLayout, 0x054c, nullptr); },
         {PadInput::Button, 5, 1},
         255,
         0,
         0,
         0},
    };
    for (const auto& row : rows)
    {
        VirtualGamepads pads;
        const int pad = row.attach(pads);
        Corsaline::PlayerRacecarController car;
        DriveWith(pads, pad, row.input, car);
        EXPECT_EQ(row.throttle, car.GetThrottleValue()) << row.name;
        EXPECT_EQ(row.brake, car.GetBrakeValue()) << row.name;
        const int steering = car.GetSteeringValue();
        EXPECT_EQ(row.steering, steering < 30000 ? -1 : (steering > 35000 ? 1 : 0))
            << row.name << " " << steering;
        EXPECT_EQ(row.buttons, car.GetButtons()) << row.name;
    }
}

// A raw binding the player made in Setup drives a pad the database does not know, as it always did; and an
// old single binding of a known pad's raw numbers keeps working beside its standard layout.
TEST_F(GamepadActionsTest, RawBindingsDriveAnyPad)
{
    Vantorra::UserSettings& settings = Vantorra::GetUserSettings();
    settings.control_throttle_pad = "axis0_5";
    settings.control_brake_pad = "j0_7";
    settings.control_steer_left_pad = "axis0_0-";
    for (const bool mapped : {false, true})
    {
        VirtualGamepads pads;
        const int pad = AttachRawPad(pads, VantorraTest::kXpadLayout, 0x1209,
                                     mapped ? VantorraTest::XpadMapping : nullptr);
        Corsaline::PlayerRacecarController car;
        DriveWith(pads, pad, {PadInput::Axis, 5, 32767, kTriggerRest}, car);
        EXPECT_EQ(255, car.GetThrottleValue()) << mapped;
        DriveWith(pads, pad, {PadInput::Button, 7, 1}, car);
        EXPECT_EQ(255, car.GetBrakeValue()) << mapped;
        DriveWith(pads, pad, {PadInput::Axis, 0, -32768}, car);
        EXPECT_EQ(0, car.GetSteeringValue()) << mapped;
    }
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++count;
    }
    return count;
}

// Pads that misbehave beside a pad that works: over many frames the menus see nothing from them, the
// keyboard and the working pad keep their actions, and what went wrong is logged once.
TEST_F(GamepadActionsTest, BadPadsLeaveTheKeyboardAndTheOtherPadsWorking)
{
    const struct
    {
        const char* name;
        // Attaches the bad pads (the working pad is attached first).
        std::function<void(VirtualGamepads&, std::vector<int>&)> attach;
        // Done to the bad pads in every frame.
        std::function<void(VirtualGamepads&, const std::vector<int>&)> everyFrame;
        const char* logLine;
    } rows[] = {
        {"hundreds of events a frame",
         [](VirtualGamepads& pads, std::vector<int>& bad)
         { bad.push_back(pads.AttachRaw(VantorraTest::kXpadLayout)); },
         [](VirtualGamepads& pads, const std::vector<int>& bad) { pads.Flood(bad[0], 3000); },
         "events in one frame"},
        {"sticks and triggers stuck at their ends",
         [](VirtualGamepads& pads, std::vector<int>& bad)
         {
             const int pad = pads.AttachStandard("Stuck pad");
             for (const int axis : {Pads::PadLeftX, Pads::PadRightY})
             {
                 pads.Axis(pad, axis, -32768);
             }
             for (const int axis :
                  {Pads::PadLeftY, Pads::PadRightX, Pads::PadLeftTrigger, Pads::PadRightTrigger})
             {
                 pads.Axis(pad, axis, 32767);
             }
             bad.push_back(pad);
         },
         nullptr, nullptr},
        {"a pad with no buttons or axes",
         [](VirtualGamepads& pads, std::vector<int>& bad) {
             bad.push_back(pads.AttachRaw({"Empty pad", 0, 0, 0}));
         },
         nullptr, nullptr},
        {"nine pads at once",
         [](VirtualGamepads& pads, std::vector<int>& bad)
         {
             for (int count = 0; count < 8; ++count)
             {
                 bad.push_back(pads.AttachStandard("One too many"));
             }
         },
         nullptr, "pads are connected already"},
        {"a broken mapping line",
         [](VirtualGamepads& pads, std::vector<int>& bad)
         {
             const int pad = pads.AttachRaw(VantorraTest::kXpadLayout);
             pads.AddMappings("# the player's mappings\nno mapping at all\n");
             bad.push_back(pad);
         },
         nullptr, "1 lines are no mappings (the first, line 2: it has no comma)"},
    };
    for (const auto& row : rows)
    {
        VantorraTest::StandardOutputCapture capture;
        std::vector<int> events;
        {
            VirtualGamepads pads;
            const int good = pads.AttachStandard("Working pad");
            pads.Update();
            std::vector<int> bad;
            row.attach(pads, bad);
            const auto frame = [&]
            {
                if (row.everyFrame)
                {
                    row.everyFrame(pads, bad);
                }
                const std::vector<int> got = MenuFrame(pads);
                events.insert(events.end(), got.begin(), got.end());
                Moravel::Application::Input::UpdateInputState();
            };
            // A second's worth of frames: long enough for a held direction to repeat.
            for (int step = 0; step < 60; ++step)
            {
                frame();
            }
            EXPECT_EQ(std::vector<int>(), events) << row.name << ": the bad pads alone";
            events.clear();
            Moravel::Application::Input::SetKeyDown(Moravel::Application::Key::DownArrow);
            frame();
            Moravel::Application::Input::SetKeyUp(Moravel::Application::Key::DownArrow);
            frame();
            pads.Button(good, Pads::PadA, true);
            frame();
            pads.Button(good, Pads::PadA, false);
            frame();
        }
        const std::string log = capture.Finish();
        EXPECT_EQ((std::vector<int>{Ui::NavigateDown, Ui::ActivatePressed}), events) << row.name;
        if (nullptr != row.logLine)
        {
            EXPECT_EQ(1u, CountOf(log, row.logLine)) << row.name << "\n" << log;
        }
    }
}

} // namespace

#endif
