#include "moravel/system/unstable/implementation/sdl/mvi_virtual_gamepads.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/system/unstable/implementation/sdl/mvi_sdl_library.h"

#include <cstring>

using mvImplementation::Sdl;

namespace
{

const int kVirtualGamepadCount = 16;

// Our own opening of each virtual pad: SDL sets a virtual pad's inputs through an open joystick.
SDL_Joystick* sVirtualGamepads[kVirtualGamepadCount] = {};

SDL_Joystick* VirtualGamepad(int handle)
{
    return (handle >= 0 && handle < kVirtualGamepadCount) ? sVirtualGamepads[handle] : nullptr;
}

int FreeVirtualHandle()
{
    for (int handle = 0; handle < kVirtualGamepadCount; ++handle)
    {
        if (nullptr == sVirtualGamepads[handle])
        {
            return handle;
        }
    }
    return mvImplementation::kNoVirtualGamepad;
}

int DeviceIndexOfInstance(SDL_JoystickID instance)
{
    const int count = Sdl().NumJoysticks();
    for (int index = 0; index < count; ++index)
    {
        if (Sdl().JoystickGetDeviceInstanceID(index) == instance)
        {
            return index;
        }
    }
    return -1;
}

} // namespace

namespace mvImplementation
{

int AttachVirtualGamepad(const VirtualGamepadDescription& description)
{
    const int handle = FreeVirtualHandle();
    if (kNoVirtualGamepad == handle)
    {
        return kNoVirtualGamepad;
    }
    if (!IsSdlLoaded())
    {
        Moravel::Core::LogInternal(
            1, "mvInfo: The virtual gamepad \"%s\" could not be attached: SDL2 is not loaded.\n",
            description.name);
        return kNoVirtualGamepad;
    }
    SDL_VirtualJoystickDesc desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.name = description.name;
    desc.vendor_id = description.vendor;
    desc.product_id = description.product;
    if (description.standardLayout)
    {
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    }
    else
    {
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.naxes = static_cast<Uint16>(description.axes);
        desc.nbuttons = static_cast<Uint16>(description.buttons);
        desc.nhats = static_cast<Uint16>(description.hats);
    }
    const int index = Sdl().JoystickAttachVirtualEx(&desc);
    SDL_Joystick* joystick = (index >= 0) ? Sdl().JoystickOpen(index) : nullptr;
    if (nullptr == joystick)
    {
        Moravel::Core::LogInternal(1, "mvInfo: The virtual gamepad \"%s\" could not be attached: %s\n",
                                   description.name, Sdl().GetError());
        return kNoVirtualGamepad;
    }
    sVirtualGamepads[handle] = joystick;
    return handle;
}

void DetachVirtualGamepad(int handle)
{
    SDL_Joystick* joystick = VirtualGamepad(handle);
    if (nullptr == joystick)
    {
        return;
    }
    const SDL_JoystickID instance = Sdl().JoystickInstanceID(joystick);
    Sdl().JoystickClose(joystick);
    sVirtualGamepads[handle] = nullptr;
    const int index = DeviceIndexOfInstance(instance);
    if (index >= 0)
    {
        Sdl().JoystickDetachVirtual(index);
    }
}

void SetVirtualGamepadButton(int handle, int button, bool down)
{
    if (SDL_Joystick* joystick = VirtualGamepad(handle))
    {
        Sdl().JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
}

void SetVirtualGamepadAxis(int handle, int axis, Moravel::Core::int16 value)
{
    if (SDL_Joystick* joystick = VirtualGamepad(handle))
    {
        Sdl().JoystickSetVirtualAxis(joystick, axis, value);
    }
}

void SetVirtualGamepadHat(int handle, int hat, Moravel::Core::uint8 value)
{
    if (SDL_Joystick* joystick = VirtualGamepad(handle))
    {
        Sdl().JoystickSetVirtualHat(joystick, hat, value);
    }
}

Moravel::String GetVirtualGamepadGuid(int handle)
{
    SDL_Joystick* joystick = VirtualGamepad(handle);
    if (nullptr == joystick)
    {
        return Moravel::String();
    }
    char text[64] = {};
    Sdl().JoystickGetGUIDString(Sdl().JoystickGetGUID(joystick), text, sizeof(text));
    return text;
}

void FloodVirtualGamepad(int handle, int events)
{
    SDL_Joystick* joystick = VirtualGamepad(handle);
    if (nullptr == joystick)
    {
        return;
    }
    for (int index = 0; index < events; ++index)
    {
        SDL_Event event;
        std::memset(&event, 0, sizeof(event));
        const bool down = index % 2 == 0;
        event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        event.jbutton.which = Sdl().JoystickInstanceID(joystick);
        event.jbutton.button = 0;
        event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        Sdl().PushEvent(&event);
    }
}

void DetachAllVirtualGamepads()
{
    for (int handle = 0; handle < kVirtualGamepadCount; ++handle)
    {
        DetachVirtualGamepad(handle);
    }
}

} // namespace mvImplementation
