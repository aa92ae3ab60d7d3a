#include "game/menu_navigation.h"

#include "moravel/system/unstable/mvu_input_device_manager.h"

#include <cmath>
#include <initializer_list>

namespace
{

using Moravel::Application::Key;
using Moravel::Game::InputAction;
using Moravel::System::Unstable::InputDeviceManager;
namespace Pads = Moravel::System::Unstable;

// The four directions' converters, shared by every set of navigation actions made (there is one).
Vantorra::MenuAxisConverter sNavigationConverters[4];

// The pad's D-pad and stick half, then the keys in order. Unknown pads move with their hat and stick only
// (ReadUnknownPadDirections): their first buttons choose and back out.
InputAction NavigationAction(Pads::PadButton dpad, Pads::PadAxis axis, int half, std::initializer_list<Key> keys,
                             Vantorra::MenuAxisConverter& converter)
{
    InputAction action;
    Vantorra::AddMenuPadButton(action, dpad, Vantorra::kNoRawButton);
    Vantorra::AddMenuPadAxis(action, axis, half, converter);
    for (const Key key : keys)
    {
        action.AddKeyBinding(key);
    }
    return action;
}

InputAction KeyAction(std::initializer_list<Key> keys)
{
    InputAction action;
    for (const Key key : keys)
    {
        action.AddKeyBinding(key);
    }
    return action;
}

using Moravel::Core::uint8;
const int kUnknownPadStickAxes = 2;

// Per pad slot and stick axis: whether the axis has been near its middle since the pad came (one stuck at
// an end from the start moves nothing), and which way it is pushed (-1, 0, 1) under the menu's rules.
struct UnknownPadStick
{
    bool seenAtRest[kUnknownPadStickAxes] = {};
    int pushed[kUnknownPadStickAxes] = {};
};
UnknownPadStick sUnknownPadSticks[InputDeviceManager::kMaximumDevices];

// -1 or 1 for a reading past half travel that way, else 0.
int SidePastHalf(float reading)
{
    return reading < -Vantorra::kMenuAxisPress ? -1 : (reading > Vantorra::kMenuAxisPress ? 1 : 0);
}

// -1, 0 or 1, past half travel to go and back below a third to let go.
int PushedWay(int pushed, float reading)
{
    const float beyond = pushed != 0 ? Vantorra::kMenuAxisRelease : Vantorra::kMenuAxisPress;
    if (pushed != 0 && reading * static_cast<float>(pushed) > beyond)
    {
        return pushed;
    }
    return SidePastHalf(reading);
}

// held: up, down, left, right; way is the axis reading's side, -1 or 1; horizontal for axis 0.
void Hold(bool held[4], bool horizontal, int way)
{
    if (way != 0)
    {
        held[(horizontal ? 2 : 0) + (way > 0 ? 1 : 0)] = true;
    }
}

void ReadUnknownPadStick(uint8 device, UnknownPadStick& stick, bool held[4])
{
    const unsigned axes = InputDeviceManager::GetAxisCount(device);
    for (int axis = 0; axis < kUnknownPadStickAxes && static_cast<unsigned>(axis) < axes; ++axis)
    {
        const float reading = InputDeviceManager::GetAxisPercentage(device, static_cast<uint8>(axis), 1);
        stick.seenAtRest[axis] = stick.seenAtRest[axis] || std::fabs(reading) < Vantorra::kMenuAxisRelease;
        stick.pushed[axis] = stick.seenAtRest[axis] ? PushedWay(stick.pushed[axis], reading) : 0;
        Hold(held, axis == 0, stick.pushed[axis]);
    }
}

void ReadUnknownPadHat(uint8 device, bool held[4])
{
    const uint8 hat = InputDeviceManager::GetFirstHatAxis(device);
    if (InputDeviceManager::InvalidAxisIndex() == hat)
    {
        return;
    }
    for (int axis = 0; axis < 2; ++axis)
    {
        const float reading = InputDeviceManager::GetAxisPercentage(device, static_cast<uint8>(hat + axis), 1);
        Hold(held, axis == 0, SidePastHalf(reading));
    }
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
    mDown = mDown ? value > kMenuAxisRelease : value > kMenuAxisPress;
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

void Vantorra::AddMenuChooseButtons(InputAction& action)
{
    AddMenuPadButton(action, Pads::PadA, kRawChoose);
    action.AddButtonBinding(InputDeviceManager::AnyUnmappedDevice(), kRawLargePadChoose);
    action.AddButtonBinding(InputDeviceManager::AnyUnmappedDevice(), kRawMediumPadChoose);
}

void Vantorra::AddMenuBackButtons(InputAction& action)
{
    action.AddPadButtonBinding(InputDeviceManager::AnyDevice(), Pads::PadB);
    AddUnknownPadBackButtons(action);
}

void Vantorra::AddUnknownPadBackButtons(InputAction& action)
{
    for (const int button : {kRawBack, kRawLargePadBack, kRawMediumPadBack})
    {
        action.AddButtonBinding(InputDeviceManager::AnyUnmappedDevice(), static_cast<Moravel::Core::uint8>(button));
    }
}

void Vantorra::AddMenuPreviousButtons(InputAction& action)
{
    AddMenuPadButton(action, Pads::PadLeftShoulder, kRawPrevious);
    action.AddButtonBinding(InputDeviceManager::AnyUnmappedDevice(), kRawSmallPadPrevious);
}

void Vantorra::AddMenuNextButtons(InputAction& action)
{
    AddMenuPadButton(action, Pads::PadRightShoulder, kRawNext);
    action.AddButtonBinding(InputDeviceManager::AnyUnmappedDevice(), kRawSmallPadNext);
}

void Vantorra::ReadUnknownPadDirections(bool held[4])
{
    for (int slot = 0; slot < InputDeviceManager::kMaximumDevices; ++slot)
    {
        const uint8 device = static_cast<uint8>(slot);
        UnknownPadStick& stick = sUnknownPadSticks[slot];
        if (!InputDeviceManager::IsConnected(device) || InputDeviceManager::IsMapped(device))
        {
            stick = UnknownPadStick();
            continue;
        }
        ReadUnknownPadStick(device, stick, held);
        ReadUnknownPadHat(device, held);
    }
}

void Vantorra::SetupMenuNavigationActions(MoravelExpress::Interface::Unstable::InterfaceInput& interfaceInput)
{
    MenuAxisConverter* const converters = sNavigationConverters;
    const InputAction up =
        NavigationAction(Pads::PadDPadUp, Pads::PadLeftY, -1, {Key::UpArrow, Key::W}, converters[0]);
    const InputAction down =
        NavigationAction(Pads::PadDPadDown, Pads::PadLeftY, 1, {Key::DownArrow, Key::S}, converters[1]);
    const InputAction left =
        NavigationAction(Pads::PadDPadLeft, Pads::PadLeftX, -1, {Key::LeftArrow, Key::A}, converters[2]);
    const InputAction right =
        NavigationAction(Pads::PadDPadRight, Pads::PadLeftX, 1, {Key::RightArrow, Key::D}, converters[3]);
    InputAction activate = KeyAction({Key::Space, Key::Enter, Key::NumpadEnter});
    AddMenuChooseButtons(activate);
    InputAction cancel = KeyAction({Key::Escape});
    AddMenuBackButtons(cancel);
    interfaceInput.SetNavigationActions(up, down, left, right, activate, cancel);
    interfaceInput.SetDirectionReader(&ReadUnknownPadDirections);
}
