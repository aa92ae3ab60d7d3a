// Only with the game controllers built in.
#if VANTORRA_SDL_GAMEPADS

#include "support/virtual_gamepads.h"

#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mappings.h"
#include "moravel/system/unstable/implementation/sdl/mvi_virtual_gamepads.h"

#include <cstdlib>
#include <stdexcept>

namespace VantorraTest
{

using Moravel::System::Unstable::InputDeviceBackend;
using Moravel::System::Unstable::InputDeviceManager;

// The counts have to cover the raw numbers the mapping lines use: 11 buttons are b0 to b10, 6 axes
// are a0 to a5, and 1 hat is h0.
const RawPadLayout kXpadLayout = {"Raw xpad-numbered pad", 6, 11, 1};
const RawPadLayout kPlayStationLayout = {"Raw hid-playstation-numbered pad", 6, 13, 1};
const RawPadLayout kSwitchProLayout = {"Raw hid-nintendo-numbered pad", 4, 14, 1};

// The old backend is noted before it is replaced, and devices are closed before the switch and
// opened after it. Throws when the manager cannot look for new devices afterwards, so a test never
// runs on without working pads.
VirtualGamepads::VirtualGamepads()
{
    // Set before the devices are opened, so that SDL finds it when it starts. It replaces any
    // value already there and stays set after this object is gone.
    setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 1);
    mPreviousBackend = InputDeviceManager::GetBackend();
    InputDeviceManager::CloseDevices();
    InputDeviceManager::SetBackend(InputDeviceBackend::GameControllers);
    InputDeviceManager::OpenDevices();
    if (!InputDeviceManager::FindsNewDevices())
    {
        throw std::runtime_error("SDL's game controllers did not start");
    }
}

// Puts the former backend back but opens no devices; whoever needs them next calls OpenDevices.
VirtualGamepads::~VirtualGamepads()
{
    InputDeviceManager::CloseDevices();
    InputDeviceManager::SetBackend(mPreviousBackend);
}

// Leaves the layout fields at the description's defaults. A failed attach throws, so a returned
// handle is never kNoVirtualGamepad.
int VirtualGamepads::AttachStandard(const char* name, Moravel::Core::uint16 vendor,
                                    Moravel::Core::uint16 product)
{
    mvImplementation::VirtualGamepadDescription description;
    description.name = name;
    description.vendor = vendor;
    description.product = product;
    const int pad = mvImplementation::AttachVirtualGamepad(description);
    if (mvImplementation::kNoVirtualGamepad == pad)
    {
        throw std::runtime_error("cannot attach a virtual pad");
    }
    return pad;
}

// A test usually goes on by passing Guid(pad) to one of the mapping functions below and the line
// to AddMappings, then calls Update.
int VirtualGamepads::AttachRaw(const RawPadLayout& layout, Moravel::Core::uint16 vendor,
                               Moravel::Core::uint16 product)
{
    mvImplementation::VirtualGamepadDescription description;
    description.name = layout.name;
    description.vendor = vendor;
    description.product = product;
    description.standardLayout = false;
    description.axes = layout.axes;
    description.buttons = layout.buttons;
    description.hats = layout.hats;
    const int pad = mvImplementation::AttachVirtualGamepad(description);
    if (mvImplementation::kNoVirtualGamepad == pad)
    {
        throw std::runtime_error("cannot attach a virtual pad");
    }
    return pad;
}

void VirtualGamepads::Detach(int pad)
{
    mvImplementation::DetachVirtualGamepad(pad);
}

// For a raw pad the number is the raw one: button 7 is Start on the xpad layout but R2 on the
// PlayStation one.
void VirtualGamepads::Button(int pad, int button, bool down)
{
    mvImplementation::SetVirtualGamepadButton(pad, button, down);
}

void VirtualGamepads::Axis(int pad, int axis, Moravel::Core::int16 value)
{
    mvImplementation::SetVirtualGamepadAxis(pad, axis, value);
}

// The value is a set of bits, as in the mapping lines: 1 up, 2 right, 4 down, 8 left. Up and right
// together are 3, and 0 is centred.
void VirtualGamepads::Hat(int pad, int hat, Moravel::Core::uint8 value)
{
    mvImplementation::SetVirtualGamepadHat(pad, hat, value);
}

void VirtualGamepads::Flood(int pad, int events)
{
    mvImplementation::FloodVirtualGamepad(pad, events);
}

std::string VirtualGamepads::Guid(int pad) const
{
    return mvImplementation::GetVirtualGamepadGuid(pad);
}

// Passes on just the number of lines taken; a test that compares it with the number it gave
// notices a refused line.
int VirtualGamepads::AddMappings(const std::string& text)
{
    return mvImplementation::AddGamepadMappings(text, "the test").taken;
}

// Const because this object does not change, though the shared manager's state does.
void VirtualGamepads::Update() const
{
    InputDeviceManager::UpdateDevices();
}

// Written from the pads' kernel numbering: xpad A 0, B 1, X 2, Y 3, LB 4, RB 5, Back 6, Start 7, Guide 8,
// LS 9, RS 10, axes LX LY LT RX RY RT.
std::string XpadMapping(const std::string& guid)
{
    // A line is the pad's GUID, a name, then pairs of standard control and raw source: b is a
    // button, a an axis, and h0.4 bit 4 of hat 0. So start:b7 makes raw button 7 the standard
    // Start. SDL uses the line only on the platform it names.
    return guid + ",Test xpad,a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,guide:b8,"
                  "leftstick:b9,rightstick:b10,leftx:a0,lefty:a1,lefttrigger:a2,rightx:a3,righty:a4,"
                  "righttrigger:a5,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,platform:Linux,";
}

// Cross 0, Circle 1, Triangle 2, Square 3, L1 4, R1 5, L2 6, R2 7, Share 8, Options 9, PS 10, L3 11, R3 12;
// axes LX LY L2 RX RY R2.
std::string PlayStationMapping(const std::string& guid)
{
    // Here x and y come from b3 and b2, the other way round than on xpad. L2 and R2 report both as
    // buttons 6 and 7 and as axes; the triggers use axes a2 and a5, so those two buttons stay
    // unmapped and back starts at b8.
    return guid +
           ",Test hid-playstation,a:b0,b:b1,y:b2,x:b3,leftshoulder:b4,rightshoulder:b5,back:b8,start:b9,"
           "guide:b10,leftstick:b11,rightstick:b12,leftx:a0,lefty:a1,lefttrigger:a2,rightx:a3,righty:a4,"
           "righttrigger:a5,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,platform:Linux,";
}

// B 0, A 1, X 2, Y 3, Capture 4, L 5, R 6, ZL 7, ZR 8, - 9, + 10, Home 11, LS 12, RS 13; axes LX LY RX RY;
// the standard A is the right face button, labelled A.
std::string SwitchProMapping(const std::string& guid)
{
    // The triggers are plain buttons, b7 and b8, on this pad. That leaves four axes, with the
    // right stick on a2 and a3 instead of a3 and a4.
    return guid + ",Test hid-nintendo,a:b1,b:b0,x:b2,y:b3,misc1:b4,leftshoulder:b5,rightshoulder:b6,"
                  "lefttrigger:b7,righttrigger:b8,back:b9,start:b10,guide:b11,leftstick:b12,rightstick:b13,"
                  "leftx:a0,lefty:a1,rightx:a2,righty:a3,dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,"
                  "platform:Linux,";
}

} // namespace VantorraTest

#endif
