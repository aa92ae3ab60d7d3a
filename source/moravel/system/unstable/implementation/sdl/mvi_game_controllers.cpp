#include "moravel/system/unstable/implementation/sdl/mvi_game_controllers.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/system/mv_input_events.h"
#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mappings.h"
#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_test_feed.h"
#include "moravel/system/unstable/implementation/sdl/mvi_virtual_gamepads.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <iterator>
#include <type_traits>

using Moravel::Core::LogInternal;
namespace Pads = Moravel::System::Unstable;

namespace
{

const int kControllerSlots = Pads::kPadCount;
const Uint16 kSonyVendor = 0x054c;
const Uint16 kNintendoVendor = 0x057e;
// Button events taken in per pad and update at most; a pad that sends more has every button event of its own
// of that update dropped, none a press (its state is read whole afterwards), and the other pads' events are
// all taken in.
const int kMostEventsPerUpdate = 2048;
// SDL's queue holds no more than this: an update empties it whatever the pads sent.
const int kMostQueuedEvents = 65535;
// Mapping lines are added for at most this long as the pads open (the community database takes a
// fraction of it), then a slice of each update until the file is done.
const double kMappingSecondsAtOpen = 0.25;
const double kMappingSecondsPerUpdate = 0.004;

// The standard layout's numbers are SDL's, and are cast to them.
static_assert(Pads::PadA == static_cast<int>(SDL_CONTROLLER_BUTTON_A) &&
                  Pads::PadB == static_cast<int>(SDL_CONTROLLER_BUTTON_B) &&
                  Pads::PadX == static_cast<int>(SDL_CONTROLLER_BUTTON_X) &&
                  Pads::PadY == static_cast<int>(SDL_CONTROLLER_BUTTON_Y) &&
                  Pads::PadBack == static_cast<int>(SDL_CONTROLLER_BUTTON_BACK) &&
                  Pads::PadGuide == static_cast<int>(SDL_CONTROLLER_BUTTON_GUIDE) &&
                  Pads::PadStart == static_cast<int>(SDL_CONTROLLER_BUTTON_START) &&
                  Pads::PadLeftStick == static_cast<int>(SDL_CONTROLLER_BUTTON_LEFTSTICK) &&
                  Pads::PadRightStick == static_cast<int>(SDL_CONTROLLER_BUTTON_RIGHTSTICK) &&
                  Pads::PadLeftShoulder == static_cast<int>(SDL_CONTROLLER_BUTTON_LEFTSHOULDER) &&
                  Pads::PadRightShoulder == static_cast<int>(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) &&
                  Pads::PadDPadUp == static_cast<int>(SDL_CONTROLLER_BUTTON_DPAD_UP) &&
                  Pads::PadDPadDown == static_cast<int>(SDL_CONTROLLER_BUTTON_DPAD_DOWN) &&
                  Pads::PadDPadLeft == static_cast<int>(SDL_CONTROLLER_BUTTON_DPAD_LEFT) &&
                  Pads::PadDPadRight == static_cast<int>(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) &&
                  Pads::PadMisc1 == static_cast<int>(SDL_CONTROLLER_BUTTON_MISC1) &&
                  Pads::PadPaddle1 == static_cast<int>(SDL_CONTROLLER_BUTTON_PADDLE1) &&
                  Pads::PadPaddle2 == static_cast<int>(SDL_CONTROLLER_BUTTON_PADDLE2) &&
                  Pads::PadPaddle3 == static_cast<int>(SDL_CONTROLLER_BUTTON_PADDLE3) &&
                  Pads::PadPaddle4 == static_cast<int>(SDL_CONTROLLER_BUTTON_PADDLE4) &&
                  Pads::PadTouchpad == static_cast<int>(SDL_CONTROLLER_BUTTON_TOUCHPAD) &&
                  Pads::PadButtonCount == static_cast<int>(SDL_CONTROLLER_BUTTON_MAX),
              "PadButton must follow SDL_GameControllerButton");
static_assert(Pads::PadLeftX == static_cast<int>(SDL_CONTROLLER_AXIS_LEFTX) &&
                  Pads::PadLeftY == static_cast<int>(SDL_CONTROLLER_AXIS_LEFTY) &&
                  Pads::PadRightX == static_cast<int>(SDL_CONTROLLER_AXIS_RIGHTX) &&
                  Pads::PadRightY == static_cast<int>(SDL_CONTROLLER_AXIS_RIGHTY) &&
                  Pads::PadLeftTrigger == static_cast<int>(SDL_CONTROLLER_AXIS_TRIGGERLEFT) &&
                  Pads::PadRightTrigger == static_cast<int>(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) &&
                  Pads::PadAxisCount == static_cast<int>(SDL_CONTROLLER_AXIS_MAX),
              "PadAxis must follow SDL_GameControllerAxis");
// The header gives joystick instance ids without SDL's types.
static_assert(std::is_same<SDL_JoystickID, Moravel::Core::int32>::value, "SDL_JoystickID must be a 32-bit int");

struct OpenController
{
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;
    SDL_JoystickID instance = -1;
    bool floodLogged = false;
};

OpenController sControllers[kControllerSlots];
bool sControllersStarted = false;
Moravel::String sMappingsFile;

// Hints whatever the environment says: SDL's signal handlers would take the game's SIGINT and SIGTERM;
// the game's button pictures show each button's label (Nintendo's A is the right face button), so SDL
// must read the standard buttons by their labels too.
const char* const kPinnedHints[][2] = {
    {SDL_HINT_NO_SIGNAL_HANDLERS, "1"},
    {SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1"},
    // Pads go through the kernel's event devices, so their raw numbers are the kernel's.
    {SDL_HINT_JOYSTICK_HIDAPI, "0"},
    {SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "1"},
};

// Events we never look at are not queued, so a pad streaming axis motion fills nothing.
const Uint32 kIgnoredEventTypes[] = {
    SDL_JOYAXISMOTION,
    SDL_JOYBALLMOTION,
    SDL_JOYHATMOTION,
    SDL_JOYBATTERYUPDATED,
    SDL_CONTROLLERAXISMOTION,
    SDL_CONTROLLERDEVICEADDED,
    SDL_CONTROLLERDEVICEREMOVED,
    SDL_CONTROLLERDEVICEREMAPPED,
    SDL_CONTROLLERTOUCHPADDOWN,
    SDL_CONTROLLERTOUCHPADMOTION,
    SDL_CONTROLLERTOUCHPADUP,
    SDL_CONTROLLERSENSORUPDATE,
};

Pads::PadFamily FamilyOf(SDL_GameController* controller)
{
    switch (SDL_GameControllerGetType(controller))
    {
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5:
        return Pads::PadFamily::PlayStation;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR:
        return Pads::PadFamily::Nintendo;
    default:
        break;
    }
    // A pad SDL cannot name by its product (a new model, a mapping of the player's) by its maker.
    switch (SDL_GameControllerGetVendor(controller))
    {
    case kSonyVendor:
        return Pads::PadFamily::PlayStation;
    case kNintendoVendor:
        return Pads::PadFamily::Nintendo;
    default:
        return Pads::PadFamily::Xbox;
    }
}

int SlotOfInstance(SDL_JoystickID instance)
{
    for (int slot = 0; slot < kControllerSlots; ++slot)
    {
        if (nullptr != sControllers[slot].joystick && instance == sControllers[slot].instance)
        {
            return slot;
        }
    }
    return -1;
}

int FreeControllerSlot()
{
    for (int slot = 0; slot < kControllerSlots; ++slot)
    {
        if (nullptr == sControllers[slot].joystick)
        {
            return slot;
        }
    }
    return -1;
}

// The kernel counts a hat as two axes after the pad's other axes: -1, 0, 1 become its two ends and rest.
void ReadHatAxes(Moravel::Core::int32* axes, Uint8 hat)
{
    const int x = (hat & SDL_HAT_LEFT) ? -1 : ((hat & SDL_HAT_RIGHT) ? 1 : 0);
    const int y = (hat & SDL_HAT_UP) ? -1 : ((hat & SDL_HAT_DOWN) ? 1 : 0);
    axes[0] = 32767 + x * 32767;
    axes[1] = 32767 + y * 32767;
}

void ReadRawAxes(mvImplementation::InputDevice& device, SDL_Joystick* joystick)
{
    const int axisCount = std::max(0, SDL_JoystickNumAxes(joystick));
    const int hatCount = std::max(0, SDL_JoystickNumHats(joystick));
    int next = 0;
    for (int axis = 0; axis < axisCount && next < mvImplementation::InputDevice::kMaximumAxes; ++axis)
    {
        const int value = static_cast<int>(SDL_JoystickGetAxis(joystick, axis)) + 32767;
        device.axes[next++] = std::clamp(value, 0, 65534);
    }
    for (int hat = 0; hat < hatCount && next + 1 < mvImplementation::InputDevice::kMaximumAxes; ++hat)
    {
        ReadHatAxes(&device.axes[next], SDL_JoystickGetHat(joystick, hat));
        next += 2;
    }
}

// The whole state as SDL has it now: a change whose event was dropped still arrives.
void ReadControllerState(mvImplementation::InputDevice& device, const OpenController& open)
{
    ReadRawAxes(device, open.joystick);
    for (int button = 0; button < device.buttonCount; ++button)
    {
        const bool down = SDL_JoystickGetButton(open.joystick, button) != 0;
        if (down != (device.buttons[button][0] != 0))
        {
            mvImplementation::SetRawButton(device, button, down);
        }
    }
    if (nullptr == open.controller)
    {
        return;
    }
    for (int axis = 0; axis < Pads::PadAxisCount; ++axis)
    {
        mvImplementation::SetPadAxis(
            device, axis,
            SDL_GameControllerGetAxis(open.controller, static_cast<SDL_GameControllerAxis>(axis)));
    }
    for (int button = 0; button < Pads::PadButtonCount; ++button)
    {
        mvImplementation::SetPadButton(
            device, button,
            SDL_GameControllerGetButton(open.controller, static_cast<SDL_GameControllerButton>(button)) != 0);
    }
}

// Into the given slot, or the lowest free one for -1.
void ConnectController(std::vector<mvImplementation::InputDevice>& devices, int deviceIndex, int slot = -1)
{
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (instance < 0 || SlotOfInstance(instance) >= 0)
    {
        return;
    }
    const char* name = SDL_JoystickNameForIndex(deviceIndex);
    slot = (slot < 0) ? FreeControllerSlot() : slot;
    if (slot < 0)
    {
        LogInternal(1, "mvInfo: Gamepad \"%s\" is not used: %d pads are connected already.\n",
                    name != nullptr ? name : "", kControllerSlots);
        return;
    }
    OpenController& open = sControllers[slot];
    open = OpenController();
    if (SDL_IsGameController(deviceIndex))
    {
        open.controller = SDL_GameControllerOpen(deviceIndex);
        open.joystick =
            (nullptr != open.controller) ? SDL_GameControllerGetJoystick(open.controller) : nullptr;
    }
    else
    {
        open.joystick = SDL_JoystickOpen(deviceIndex);
    }
    if (nullptr == open.joystick)
    {
        LogInternal(1, "mvInfo: Gamepad \"%s\" could not be opened: %s\n", name != nullptr ? name : "",
                    SDL_GetError());
        open = OpenController();
        return;
    }
    open.instance = instance;

    mvImplementation::InputDevice& device = devices[static_cast<size_t>(slot)];
    device = mvImplementation::InputDevice();
    device.slot = static_cast<Moravel::Core::uint8>(slot);
    device.connected = true;
    device.mapped = nullptr != open.controller;
    device.family = device.mapped ? FamilyOf(open.controller) : Pads::PadFamily::Unknown;
    mvImplementation::SetInputDeviceName(device, name);
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(open.joystick), device.guid, sizeof(device.guid));
    device.buttonCount = static_cast<Moravel::Core::uint8>(
        std::clamp(SDL_JoystickNumButtons(open.joystick), 0, mvImplementation::InputDevice::kMaximumButtons));
    const int sdlAxes = std::max(0, SDL_JoystickNumAxes(open.joystick));
    const int sdlHats = std::max(0, SDL_JoystickNumHats(open.joystick));
    device.axisCount = static_cast<Moravel::Core::uint8>(
        std::clamp(sdlAxes + 2 * sdlHats, 0, mvImplementation::InputDevice::kMaximumAxes));
    // The first hat reads as the two axes after the sticks and triggers.
    if (sdlHats > 0 && sdlAxes + 1 < device.axisCount)
    {
        device.firstHatAxis = static_cast<Moravel::Core::uint8>(sdlAxes);
    }
    ReadControllerState(device, open);
    std::copy(std::begin(device.axes), std::end(device.axes), std::begin(device.restingAxes));
    // Buttons held while the pad connects are no presses.
    mvImplementation::SettleInputDevice(device);
    if (device.mapped)
    {
        LogInternal(1, "mvInfo: Gamepad %d connected: \"%s\", standard layout.\n", slot, device.name);
    }
    else
    {
        LogInternal(
            1,
            "mvInfo: Gamepad %d connected: \"%s\", not in the mapping database: %d buttons and %d axes "
            "by number.\n",
            slot, device.name, device.buttonCount, device.axisCount);
    }
}

void DisconnectController(mvImplementation::InputDevice& device, OpenController& open)
{
    if (nullptr != open.controller)
    {
        SDL_GameControllerClose(open.controller);
    }
    else if (nullptr != open.joystick)
    {
        SDL_JoystickClose(open.joystick);
    }
    open = OpenController();
    device.connected = false;
    mvImplementation::ReleaseInputDevice(device);
}

// True when the event took a pad away.
bool ApplyControllerEvent(std::vector<mvImplementation::InputDevice>& devices, const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_JOYDEVICEADDED:
        ConnectController(devices, event.jdevice.which);
        return false;
    case SDL_JOYDEVICEREMOVED:
    {
        const int slot = SlotOfInstance(event.jdevice.which);
        if (slot < 0)
        {
            return false;
        }
        mvImplementation::InputDevice& device = devices[static_cast<size_t>(slot)];
        LogInternal(1, "mvInfo: Gamepad %d (\"%s\") was pulled out; every input it held is let go.\n", slot,
                    device.name);
        DisconnectController(device, sControllers[slot]);
        return true;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    {
        const int slot = SlotOfInstance(event.jbutton.which);
        if (slot >= 0 && event.jbutton.button < devices[static_cast<size_t>(slot)].buttonCount)
        {
            mvImplementation::SetRawButton(devices[static_cast<size_t>(slot)], event.jbutton.button,
                                           SDL_PRESSED == event.jbutton.state);
        }
        return false;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    {
        const int slot = SlotOfInstance(event.cbutton.which);
        if (slot >= 0 && event.cbutton.button < Pads::PadButtonCount)
        {
            mvImplementation::SetPadButton(devices[static_cast<size_t>(slot)], event.cbutton.button,
                                           SDL_PRESSED == event.cbutton.state);
        }
        return false;
    }
    default:
        return false;
    }
}

// The slot an event of a pad's buttons belongs to, -1 for other events.
int SlotOfButtonEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        return SlotOfInstance(event.jbutton.which);
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        return SlotOfInstance(event.cbutton.which);
    default:
        return -1;
    }
}

void LogFlood(const mvImplementation::InputDevice& device, OpenController& open)
{
    if (!open.floodLogged)
    {
        open.floodLogged = true;
        LogInternal(
            1, "mvInfo: Gamepad %d (\"%s\") sent more than %d events in one frame; the rest are skipped.\n",
            static_cast<int>(device.slot), device.name, kMostEventsPerUpdate);
    }
}

// Pads opened by their raw numbers that mapping lines added since now know: opened again, in the same
// slot, with the standard layout.
void OpenNewlyMappedPads(std::vector<mvImplementation::InputDevice>& devices)
{
    for (int slot = 0; slot < kControllerSlots; ++slot)
    {
        OpenController& open = sControllers[slot];
        if (nullptr == open.joystick || nullptr != open.controller)
        {
            continue;
        }
        const int index = mvImplementation::DeviceIndexOfJoystick(open.instance);
        if (index >= 0 && SDL_IsGameController(index))
        {
            DisconnectController(devices[static_cast<size_t>(slot)], open);
            ConnectController(devices, index, slot);
        }
    }
}

void ContinueMappings(std::vector<mvImplementation::InputDevice>& devices, double seconds)
{
    if (mvImplementation::ContinueGamepadMappings(seconds))
    {
        OpenNewlyMappedPads(devices);
    }
}

} // namespace

namespace mvImplementation
{

bool OpenGameControllers(std::vector<InputDevice>& devices)
{
    CloseGameControllers(devices);
    for (const auto& hint : kPinnedHints)
    {
        SDL_SetHintWithPriority(hint[0], hint[1], SDL_HINT_OVERRIDE);
    }
    HideGamepadMappingVariablesFromSdl();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        LogInternal(1, "mvInfo: SDL's game controllers could not start: %s\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    sControllersStarted = true;
    for (const Uint32 type : kIgnoredEventTypes)
    {
        SDL_EventState(type, SDL_IGNORE);
    }
    BeginGamepadMappings(sMappingsFile);
    mvImplementation::ContinueGamepadMappings(kMappingSecondsAtOpen);

    devices.assign(kControllerSlots, InputDevice());
    for (int slot = 0; slot < kControllerSlots; ++slot)
    {
        devices[static_cast<size_t>(slot)].slot = static_cast<Moravel::Core::uint8>(slot);
        devices[static_cast<size_t>(slot)].connected = false;
    }
    StartGamepadTestFeed();
    const int present = SDL_NumJoysticks();
    for (int index = 0; index < present; ++index)
    {
        ConnectController(devices, index);
    }
    // The pads there are were opened above; their "added" events would only repeat that.
    SDL_FlushEvents(SDL_JOYDEVICEADDED, SDL_JOYDEVICEADDED);
    return true;
}

void CloseGameControllers(std::vector<InputDevice>& devices)
{
    if (!sControllersStarted)
    {
        return;
    }
    StopGamepadTestFeed();
    ForgetGamepadMappings();
    DetachAllVirtualGamepads();
    for (int slot = 0; slot < kControllerSlots; ++slot)
    {
        if (nullptr != sControllers[slot].joystick && static_cast<size_t>(slot) < devices.size())
        {
            DisconnectController(devices[static_cast<size_t>(slot)], sControllers[slot]);
        }
        sControllers[slot] = OpenController();
    }
    devices.clear();
    if (!HasTakenDefaultGamepadMapping())
    {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_Quit();
    }
    sControllersStarted = false;
}

unsigned UpdateGameControllers(std::vector<InputDevice>& devices)
{
    if (!sControllersStarted)
    {
        return 0;
    }
    for (InputDevice& device : devices)
    {
        BeginInputDeviceUpdate(device);
    }
    PumpGamepadTestFeed();
    if (AreGamepadMappingsPending())
    {
        ContinueMappings(devices, kMappingSecondsPerUpdate);
    }
    SDL_PumpEvents();

    const Moravel::Core::uint64 updateStart = Moravel::System::InputEvents::GetLatestSequence();
    unsigned pulledOut = 0;
    int taken = 0;
    int perSlot[kControllerSlots] = {};
    SDL_Event events[64];
    int count = 0;
    while (taken < kMostQueuedEvents &&
           (count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
    {
        taken += count;
        for (int index = 0; index < count; ++index)
        {
            const int slot = SlotOfButtonEvent(events[index]);
            if (slot >= 0 && ++perSlot[slot] > kMostEventsPerUpdate)
            {
                if (perSlot[slot] == kMostEventsPerUpdate + 1)
                {
                    // None of its presses of this update count: what it holds is read whole below.
                    Moravel::System::InputEvents::DropDeviceEventsAfter(updateStart, static_cast<Moravel::Core::uint8>(slot));
                }
                // A pad flooding the queue: the rest of its button events this update are dropped (its
                // buttons are read whole below); the other pads' and pads plugged in or out are not.
                LogFlood(devices[static_cast<size_t>(slot)], sControllers[slot]);
                continue;
            }
            pulledOut += ApplyControllerEvent(devices, events[index]) ? 1u : 0u;
        }
    }
    for (int slot = 0; slot < kControllerSlots; ++slot)
    {
        if (nullptr != sControllers[slot].joystick && static_cast<size_t>(slot) < devices.size())
        {
            ReadControllerState(devices[static_cast<size_t>(slot)], sControllers[slot]);
        }
    }
    return pulledOut;
}

int DeviceIndexOfJoystick(Moravel::Core::int32 instance)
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

void SetGamepadMappingsFile(const Moravel::String& path)
{
    sMappingsFile = path;
}

} // namespace mvImplementation
