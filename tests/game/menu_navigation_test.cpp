#include "game/menu_navigation.h"
#include "moravel/application/mv_input.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "support/fake_joysticks.h"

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

TEST_F(MenuNavigationTest, KeysAndGamepadZeroButtonsDriveTheMenus)
{
    VantorraTest::FakeJoysticks pads({0}, 12, 0);
    Vantorra::SetupMenuNavigationActions(Vantorra::GetInterfaceInput());

    const struct
    {
        std::vector<Key> keys;
        Moravel::Core::uint8 button;
        InterfaceEventType event;
    } rows[] = {
        {{Key::UpArrow, Key::W}, 0, NavigateUp},
        {{Key::DownArrow, Key::S}, 1, NavigateDown},
        {{Key::LeftArrow, Key::A}, 2, NavigateLeft},
        {{Key::RightArrow, Key::D}, 3, NavigateRight},
        {{Key::Space, Key::Enter, Key::NumpadEnter}, 10, ActivatePressed},
        {{Key::Escape}, 11, CancelReleased},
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
        EXPECT_EQ(once, EventsOfPressAndRelease([&](bool down) { pads.Button(0, row.button, down); }))
            << "button " << static_cast<int>(row.button);
    }

    // Keys and buttons of no action give nothing.
    for (const Key key : {Key::Q, Key::Tab, Key::Backspace})
    {
        EXPECT_TRUE(EventsOfPressAndRelease([key](bool down)
                                            { down ? Input::SetKeyDown(key) : Input::SetKeyUp(key); })
                        .empty());
    }
    EXPECT_TRUE(EventsOfPressAndRelease([&](bool down) { pads.Button(0, 4, down); }).empty());
}

} // namespace
