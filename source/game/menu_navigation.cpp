#include "game/menu_navigation.h"

#include <initializer_list>

namespace
{

using Moravel::Application::Key;
using Moravel::Game::InputAction;

const Moravel::Core::uint8 kMenuGamepad = 0;

// The gamepad button first, then the keys in order.
InputAction MenuAction(Moravel::Core::uint8 button, std::initializer_list<Key> keys)
{
    InputAction action;
    action.AddButtonBinding(kMenuGamepad, button);
    for (const Key key : keys)
    {
        action.AddKeyBinding(key);
    }
    return action;
}

// Built on first use, so other static initialisers may ask for it too; this reference makes sure it exists
// before the program's entry runs.
MoravelExpress::Interface::Unstable::InterfaceInput& theInterfaceInput = Vantorra::GetInterfaceInput();

} // namespace

MoravelExpress::Interface::Unstable::InterfaceInput& Vantorra::GetInterfaceInput()
{
    static MoravelExpress::Interface::Unstable::InterfaceInput interfaceInput;
    return interfaceInput;
}

void Vantorra::SetupMenuNavigationActions(MoravelExpress::Interface::Unstable::InterfaceInput& interfaceInput)
{
    const InputAction up = MenuAction(0, {Key::UpArrow, Key::W});
    const InputAction down = MenuAction(1, {Key::DownArrow, Key::S});
    const InputAction left = MenuAction(2, {Key::LeftArrow, Key::A});
    const InputAction right = MenuAction(3, {Key::RightArrow, Key::D});
    const InputAction activate = MenuAction(10, {Key::Space, Key::Enter, Key::NumpadEnter});
    const InputAction cancel = MenuAction(11, {Key::Escape});
    interfaceInput.SetNavigationActions(up, down, left, right, activate, cancel);
}
