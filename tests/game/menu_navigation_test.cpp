#include "game/menu_navigation.h"
#include "moravel/application/mv_input.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "support/fake_joysticks.h"
#include "support/virtual_gamepads.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{

using Moravel::Application::Key;
using MoravelExpress::Interface::Unstable::ActivatePressed;
using MoravelExpress::Interface::Unstable::CancelReleased;
using MoravelExpress::Interface::Unstable::InterfaceEvent;
using MoravelExpress::Interface::Unstable::InterfaceEventType;
using MoravelExpress::Interface::Unstable::InterfaceInput;
using MoravelExpress::Interface::Unstable::NavigateDown;
using MoravelExpress::Interface::Unstable::NavigateLeft;
using MoravelExpress::Interface::Unstable::NavigateRight;
using MoravelExpress::Interface::Unstable::NavigateUp;
namespace Input = Moravel::Application::Input;

// The navigation events (pointer events left out) of one frame of the game's interface input.
std::vector<InterfaceEventType> NavigationEventsOfFrame()
{
    Moravel::System::Unstable::InputDeviceManager::UpdateDevices();
    mvImplementation::UpdateInputActions(0.016f);
    InterfaceInput& input = Vantorra::GetInterfaceInput();
    input.Update();
    Input::UpdateInputState();
    std::vector<InterfaceEventType> types;
    InterfaceEvent event;
    while (input.PopEvent(event))
    {
        if (event.type <= CancelReleased)
        {
            types.push_back(event.type);
        }
    }
    return types;
}

// The events of a frame in which the input goes down and of the next, in which it comes up.
std::vector<InterfaceEventType> EventsOfPressAndRelease(const std::function<void(bool)>& input)
{
    input(true);
    std::vector<InterfaceEventType> types = NavigationEventsOfFrame();
    input(false);
    const std::vector<InterfaceEventType> released = NavigationEventsOfFrame();
    types.insert(types.end(), released.begin(), released.end());
    return types;
}

class MenuNavigationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Input::ClearInputState();
        NavigationEventsOfFrame();
    }
    void TearDown() override { Input::ClearInputState(); }
};

TEST_F(MenuNavigationTest, TheGameHasOneInterfaceInput)
{
    EXPECT_EQ(&Vantorra::GetInterfaceInput(), &Vantorra::GetInterfaceInput());
}

// A pad without the standard layout chooses with its first button (or 10 or 7) and backs out with its
// second (or 11 or 6), so every pad with two buttons has both; it moves with its hat and stick only.
TEST_F(MenuNavigationTest, KeysAndGamepadZeroButtonsDriveTheMenus)
{
    VantorraTest::FakeJoysticks pads({0}, 12, 0);
    Vantorra::SetupMenuNavigationActions(Vantorra::GetInterfaceInput());

    const struct
    {
        std::vector<Key> keys;
        std::vector<Moravel::Core::uint8> buttons;
        InterfaceEventType event;
    } rows[] = {
        {{Key::UpArrow, Key::W}, {}, NavigateUp},
        {{Key::DownArrow, Key::S}, {}, NavigateDown},
        {{Key::LeftArrow, Key::A}, {}, NavigateLeft},
        {{Key::RightArrow, Key::D}, {}, NavigateRight},
        {{Key::Space, Key::Enter, Key::NumpadEnter}, {0, 10, 7}, ActivatePressed},
        {{Key::Escape}, {1, 11, 6}, CancelReleased},
    };
    for (const auto& row : rows)
    {
        const std::vector<InterfaceEventType> once = {row.event};
        for (const Key key : row.keys)
        {
            EXPECT_EQ(once, EventsOfPressAndRelease(
                                [key](bool down) { down ? Input::SetKeyDown(key) : Input::SetKeyUp(key); }))
                << "key " << static_cast<int>(key);
        }
        for (const Moravel::Core::uint8 button : row.buttons)
        {
            EXPECT_EQ(once, EventsOfPressAndRelease([&](bool down) { pads.Button(0, button, down); }))
                << "button " << static_cast<int>(button);
        }
    }

    // Keys and buttons of no action give nothing.
    for (const Key key : {Key::Q, Key::Tab, Key::Backspace})
    {
        EXPECT_TRUE(EventsOfPressAndRelease([key](bool down)
                                            { down ? Input::SetKeyDown(key) : Input::SetKeyUp(key); })
                        .empty());
    }
    for (const Moravel::Core::uint8 button : {2, 3, 4, 5, 8, 9})
    {
        EXPECT_TRUE(EventsOfPressAndRelease([&](bool down) { pads.Button(0, button, down); }).empty())
            << "button " << static_cast<int>(button);
    }
}

#if VANTORRA_SDL_GAMEPADS
// The events of the frames in which an input takes each of the values in turn (a frame each).
std::vector<InterfaceEventType> EventsOfFrames(const std::function<void(int)>& input, int frames)
{
    std::vector<InterfaceEventType> types;
    for (int frame = 0; frame < frames; ++frame)
    {
        input(frame);
        const std::vector<InterfaceEventType> events = NavigationEventsOfFrame();
        types.insert(types.end(), events.begin(), events.end());
    }
    return types;
}

// A stick trembling about half its travel moves the focus once: it goes at half way and lets go only
// below a third. Twenty 16 ms frames stay within the repeat delay. Both a standard pad's left stick and an
// unknown pad's axis 1 follow the rule.
TEST_F(MenuNavigationTest, AStickTremblingAboutHalfTravelMovesOnce)
{
    namespace Pads = Moravel::System::Unstable;
    VantorraTest::VirtualGamepads pads;
    const int standard = pads.AttachStandard("Menu pad");
    const int unknown = pads.AttachRaw({"Unknown menu pad", 2, 12, 0});
    pads.Update();
    Vantorra::SetupMenuNavigationActions(Vantorra::GetInterfaceInput());
    NavigationEventsOfFrame();
    const Moravel::Core::int16 trembling[] = {19000, 15000, 19000, 14000, 18500};
    const std::vector<InterfaceEventType> once = {NavigateDown};
    for (const auto& pad : {std::make_pair(standard, static_cast<int>(Pads::PadLeftY)), std::make_pair(unknown, 1)})
    {
        EXPECT_EQ(once, EventsOfFrames([&](int frame) { pads.Axis(pad.first, pad.second, trembling[frame % 5]); }, 20))
            << "pad " << pad.first;
        // Back below a third it lets go; past half again it moves again.
        EXPECT_TRUE(EventsOfFrames([&](int) { pads.Axis(pad.first, pad.second, 10000); }, 1).empty());
        EXPECT_EQ(once, EventsOfFrames([&](int) { pads.Axis(pad.first, pad.second, 17000); }, 1));
        pads.Axis(pad.first, pad.second, 0);
        NavigationEventsOfFrame();
    }
}

// A pad the mapping database does not know moves the focus with its first hat and its first stick, and
// chooses and backs out with its first two buttons, and with 7 and 6 where it lacks 10 and 11.
TEST_F(MenuNavigationTest, AnUnknownPadMovesWithItsHatAndStickAndChoosesWithoutButtonsTenAndEleven)
{
    VantorraTest::VirtualGamepads pads;
    // Eight buttons, three axes, a hat: the hat is raw axes 3 and 4.
    const int pad = pads.AttachRaw({"Small unknown pad", 3, 8, 1});
    pads.Update();
    ASSERT_EQ(3, Moravel::System::Unstable::InputDeviceManager::GetFirstHatAxis(0));
    Vantorra::SetupMenuNavigationActions(Vantorra::GetInterfaceInput());
    NavigationEventsOfFrame();
    const struct
    {
        std::function<void(bool)> input;
        InterfaceEventType event;
        const char* what;
    } rows[] = {
        {[&](bool down) { pads.Hat(pad, 0, down ? 1 : 0); }, NavigateUp, "hat up"},
        {[&](bool down) { pads.Hat(pad, 0, down ? 4 : 0); }, NavigateDown, "hat down"},
        {[&](bool down) { pads.Hat(pad, 0, down ? 8 : 0); }, NavigateLeft, "hat left"},
        {[&](bool down) { pads.Hat(pad, 0, down ? 2 : 0); }, NavigateRight, "hat right"},
        {[&](bool down) { pads.Axis(pad, 1, down ? -32767 : 0); }, NavigateUp, "stick up"},
        {[&](bool down) { pads.Axis(pad, 1, down ? 32767 : 0); }, NavigateDown, "stick down"},
        {[&](bool down) { pads.Axis(pad, 0, down ? -32767 : 0); }, NavigateLeft, "stick left"},
        {[&](bool down) { pads.Axis(pad, 0, down ? 32767 : 0); }, NavigateRight, "stick right"},
        {[&](bool down) { pads.Button(pad, 0, down); }, ActivatePressed, "button 0"},
        {[&](bool down) { pads.Button(pad, 1, down); }, CancelReleased, "button 1"},
        {[&](bool down) { pads.Button(pad, 7, down); }, ActivatePressed, "button 7"},
        {[&](bool down) { pads.Button(pad, 6, down); }, CancelReleased, "button 6"},
    };
    for (const auto& row : rows)
    {
        const auto input = [&](bool down)
        {
            row.input(down);
            pads.Update();
        };
        EXPECT_EQ(std::vector<InterfaceEventType>{row.event}, EventsOfPressAndRelease(input)) << row.what;
    }
    // The third axis is no menu axis.
    EXPECT_TRUE(EventsOfPressAndRelease([&](bool down) { pads.Axis(pad, 2, down ? 32767 : 0); }).empty());
}
#endif

} // namespace
