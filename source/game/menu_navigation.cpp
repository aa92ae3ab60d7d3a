#include "game/menu_navigation.h"

#include "moravel/system/unstable/mvu_input_device_manager.h"

#include <initializer_list>

namespace
{

using Moravel::Application::Key;
using Moravel::Game::InputAction;
using Moravel::System::Unstable::InputDeviceManager;
namespace Pads = Moravel::System::Unstable;

// The four directions' converters, shared by every set of navigation actions made (there is one).
Vantorra::MenuAxisConverter sNavigationConverters[4];

// The pad's D-pad and stick half, then the unknown pads' button, then the keys in order.
InputAction NavigationAction(Pads::PadButton dpad, Pads::PadAxis axis, int half, int raw,
                             std::initializer_list<Key> keys, Vantorra::MenuAxisConverter& converter)
{
    InputAction action;
    Vantorra::AddMenuPadButton(action, dpad, raw);
    Vantorra::AddMenuPadAxis(action, axis, half, converter);
    for (const Key key : keys)
    {
        action.AddKeyBinding(key);
    }
    return action;
}

InputAction ButtonAction(Pads::PadButton button, int raw, std::initializer_list<Key> keys)
{
    InputAction action;
    Vantorra::AddMenuPadButton(action, button, raw);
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

void Vantorra::AddMenuPadButton(InputAction& action, Pads::PadButton button, int raw)
{
    action.AddPadButtonBinding(InputDeviceManager::AnyDevice(), button);
    if (kNoRawButton != raw)
    {
        action.AddButtonBinding(InputDeviceManager::AnyUnmappedDevice(),
                                static_cast<Moravel::Core::uint8>(raw));
    }
}

float Vantorra::MenuAxisConverter::DigitalToAnalog(bool isDown, float)
{
    return isDown ? 1.0f : 0.0f;
}

bool Vantorra::MenuAxisConverter::AnalogToDigital(float value, float)
{
    mDown = mDown ? value > 1.0f / 3.0f : value > 0.5f;
    return mDown;
}

float Vantorra::MenuAxisConverter::ConvertAnalog(float value, float)
{
    return value;
}

float Vantorra::MenuAxisConverter::InvertAnalog(float value)
{
    return 1.0f - value;
}

void Vantorra::AddMenuPadAxis(InputAction& action, Pads::PadAxis axis, int half, MenuAxisConverter& converter)
{
    action.SetSignalConverter(&converter);
    action.AddPadAxisBinding(InputDeviceManager::AnyDevice(), axis, half, false);
}

void Vantorra::SetupMenuNavigationActions(MoravelExpress::Interface::Unstable::InterfaceInput& interfaceInput)
{
    MenuAxisConverter* const converters = sNavigationConverters;
    const InputAction up =
        NavigationAction(Pads::PadDPadUp, Pads::PadLeftY, -1, 0, {Key::UpArrow, Key::W}, converters[0]);
    const InputAction down =
        NavigationAction(Pads::PadDPadDown, Pads::PadLeftY, 1, 1, {Key::DownArrow, Key::S}, converters[1]);
    const InputAction left =
        NavigationAction(Pads::PadDPadLeft, Pads::PadLeftX, -1, 2, {Key::LeftArrow, Key::A}, converters[2]);
    const InputAction right =
        NavigationAction(Pads::PadDPadRight, Pads::PadLeftX, 1, 3, {Key::RightArrow, Key::D}, converters[3]);
    const InputAction activate = ButtonAction(Pads::PadA, 10, {Key::Space, Key::Enter, Key::NumpadEnter});
    const InputAction cancel = ButtonAction(Pads::PadB, 11, {Key::Escape});
    interfaceInput.SetNavigationActions(up, down, left, right, activate, cancel);
}
