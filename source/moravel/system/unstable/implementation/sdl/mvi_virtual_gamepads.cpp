#include "moravel/system/unstable/implementation/sdl/mvi_virtual_gamepads.h"

#include "moravel/core/mv_debug_log.h"

#include <SDL2/SDL.h>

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
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index)
    {
        if (SDL_JoystickGetDeviceInstanceID(index) == instance)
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
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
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
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* joystick = (index >= 0) ? SDL_JoystickOpen(index) : nullptr;
    if (nullptr == joystick)
    {
        Moravel::Core::LogInternal(1, "mvInfo: The virtual gamepad \"%s\" could not be attached: %s\n",
                                   description.name, SDL_GetError());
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
    const SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    sVirtualGamepads[handle] = nullptr;
    const int index = DeviceIndexOfInstance(instance);
    if (index >= 0)
    {
        SDL_JoystickDetachVirtual(index);
    }
}

void SetVirtualGamepadButton(int handle, int button, bool down)
{
    if (SDL_Joystick* joystick = VirtualGamepad(handle))
    {
        SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
}

void SetVirtualGamepadAxis(int handle, int axis, Moravel::Core::int16 value)
{
    if (SDL_Joystick* joystick = VirtualGamepad(handle))
    {
        SDL_JoystickSetVirtualAxis(joystick, axis, value);
    }
}

void SetVirtualGamepadHat(int handle, int hat, Moravel::Core::uint8 value)
{
    if (SDL_Joystick* joystick = VirtualGamepad(handle))
    {
        SDL_JoystickSetVirtualHat(joystick, hat, value);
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
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), text, sizeof(text));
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
        SDL_zero(event);
        const bool down = index % 2 == 0;
        event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
        event.jbutton.which = SDL_JoystickInstanceID(joystick);
        event.jbutton.button = 0;
        event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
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
