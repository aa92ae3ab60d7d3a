/*
 * Keeps a fixed table of virtual pads for tests, where a pad's handle is its index in the table.
 * Attaching finds a free handle, lets SDL make the pad from a description, opens it as a joystick
 * and stores that pointer; the setters, the flood and detaching get back to the pad through the
 * handle. For a handle that is out of range or has no pad they do nothing. The functions special
 * to virtual pads are called through a table filled at run time, the other SDL functions directly.
 * The tables are plain static data without a lock.
 */
#include "moravel/system/unstable/implementation/sdl/mvi_virtual_gamepads.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/system/unstable/implementation/sdl/mvi_game_controllers.h"

#include <SDL2/SDL.h>
#include <cstring>
#include <dlfcn.h>

namespace
{

// Handles run from 0 to 15; an attach beyond that gives kNoVirtualGamepad before SDL is asked.
const int kVirtualGamepadCount = 16;

// SDL's virtual pads (SDL_JoystickAttachVirtualEx came with 2.24) are looked up when the first is
// attached, not linked: the game itself runs on an older SDL2, where only these pads are missing.
#define MVI_VIRTUAL_PAD_FUNCTIONS(FUNCTION)                                                                  \
    FUNCTION(JoystickAttachVirtualEx)                                                                        \
    FUNCTION(JoystickDetachVirtual)                                                                          \
    FUNCTION(JoystickSetVirtualAxis)                                                                         \
    FUNCTION(JoystickSetVirtualButton)                                                                       \
    FUNCTION(JoystickSetVirtualHat)

struct VirtualPadFunctions
{
// decltype only reads the type from SDL's header and does not use the function, so no link to it
// is needed. The header of the build must still declare all of these functions.
#define MVI_VIRTUAL_PAD_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    MVI_VIRTUAL_PAD_FUNCTIONS(MVI_VIRTUAL_PAD_POINTER)
#undef MVI_VIRTUAL_PAD_POINTER
};

// The functions as the SDL2 the game runs with has them; null when one is missing (logged once).
const VirtualPadFunctions* VirtualPads()
{
    static VirtualPadFunctions functions;
    static bool tried = false;
    static bool whole = false;
    if (!tried)
    {
        // Set before the lookup, so a failed one is neither repeated nor logged again; later calls
        // return the stored outcome.
        tried = true;
        whole = true;
#define MVI_VIRTUAL_PAD_LOOKUP(name)                                                                         \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(RTLD_DEFAULT, "SDL_" #name));          \
    whole = whole && nullptr != functions.name;
        // Every name is looked up, but one missing function keeps "whole" false, so a half-filled
        // table is never handed out.
        MVI_VIRTUAL_PAD_FUNCTIONS(MVI_VIRTUAL_PAD_LOOKUP)
#undef MVI_VIRTUAL_PAD_LOOKUP
        if (!whole)
        {
            SDL_version version = {};
            SDL_GetVersion(&version);
            Moravel::Core::LogInternal(1,
                                       "mvInfo: SDL2 %d.%d.%d has no virtual gamepads (2.24 brings them); no "
                                       "virtual pad can be attached.\n",
                                       version.major, version.minor, version.patch);
        }
    }
    return whole ? &functions : nullptr;
}

// Our own opening of each virtual pad: SDL sets a virtual pad's inputs through an open joystick.
SDL_Joystick* sVirtualGamepads[kVirtualGamepadCount] = {};

// The one place where a handle is checked; null stands for a number out of range as well as for an
// empty place.
SDL_Joystick* VirtualGamepad(int handle)
{
    return (handle >= 0 && handle < kVirtualGamepadCount) ? sVirtualGamepads[handle] : nullptr;
}

// Takes the lowest empty place, so handles are used again: with 0 and 1 attached, detaching 0
// makes the next attach return 0. A handle kept after its detach may then mean another pad.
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

// SDL reads a virtual pad only as the joysticks update, and then only as it is at that moment: each
// change is made an event at once, as a real pad's driver queues each, so a press and release between
// two of the game's updates both arrive.
void TakeInChange()
{
    SDL_JoystickUpdate();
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
    const VirtualPadFunctions* sdl = VirtualPads();
    if (nullptr == sdl)
    {
        return kNoVirtualGamepad;
    }
    SDL_VirtualJoystickDesc desc;
    // Zeroing leaves the callbacks null and every field not set below at 0, among them the hat
    // count of a standard pad.
    std::memset(&desc, 0, sizeof(desc));
    // SDL compares this with the structure version it knows and refuses the description if they
    // differ.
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
        // The counts are narrowed to 16 bits, so they have to lie in 0 to 65535; 65537 would
        // arrive as 1.
        desc.naxes = static_cast<Uint16>(description.axes);
        desc.nbuttons = static_cast<Uint16>(description.buttons);
        desc.nhats = static_cast<Uint16>(description.hats);
    }
    const int index = sdl->JoystickAttachVirtualEx(&desc);
    // A negative index means SDL refused the pad. Both a refused attach and a failed open end in
    // the null check below, where SDL_GetError has the reason.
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
    // The instance ID is read while the joystick is still open. It stays the same for the pad's
    // life, whereas a device index shifts when other devices come or go, so the index is looked up
    // from the ID just before it is needed.
    const SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    sVirtualGamepads[handle] = nullptr;
    const int index = DeviceIndexOfJoystick(instance);
    if (index >= 0)
    {
        // VirtualPads() cannot be null here or in the setters: a handle has a joystick only after
        // an attach that got the function table, and that outcome does not change.
        VirtualPads()->JoystickDetachVirtual(index);
    }
}

void SetVirtualGamepadButton(int handle, int button, bool down)
{
    if (SDL_Joystick* joystick = VirtualGamepad(handle))
    {
        VirtualPads()->JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
        TakeInChange();
    }
}

// The value is passed on raw in the full 16-bit range. For a trigger, -32768 is let go and 32767
// fully pressed, unlike the 0 to 32767 of the test feed's named triggers.
void SetVirtualGamepadAxis(int handle, int axis, Moravel::Core::int16 value)
{
    if (SDL_Joystick* joystick = VirtualGamepad(handle))
    {
        VirtualPads()->JoystickSetVirtualAxis(joystick, axis, value);
        TakeInChange();
    }
}

void SetVirtualGamepadHat(int handle, int hat, Moravel::Core::uint8 value)
{
    if (SDL_Joystick* joystick = VirtualGamepad(handle))
    {
        VirtualPads()->JoystickSetVirtualHat(joystick, hat, value);
        TakeInChange();
    }
}

Moravel::String GetVirtualGamepadGuid(int handle)
{
    SDL_Joystick* joystick = VirtualGamepad(handle);
    if (nullptr == joystick)
    {
        return Moravel::String();
    }
    // The GUID text takes 32 hex digits and a closing zero, so 64 bytes hold it whole.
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
    // Even turns press and odd ones release: 3 events give down, up, down. They go straight into
    // SDL's queue and not through the virtual pad functions, which is why the pad's own state
    // stays as it was. A count of 0 or less queues nothing.
    for (int index = 0; index < events; ++index)
    {
        SDL_Event event;
        std::memset(&event, 0, sizeof(event));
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
    // Places without a pad are passed over by DetachVirtualGamepad itself, so this can be called
    // at any time, also twice.
    for (int handle = 0; handle < kVirtualGamepadCount; ++handle)
    {
        DetachVirtualGamepad(handle);
    }
}

} // namespace mvImplementation
