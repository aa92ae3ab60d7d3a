#include "moravel/system/unstable/implementation/sdl/mvi_game_controllers.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_test_feed.h"
#include "moravel/system/unstable/implementation/sdl/mvi_sdl_library.h"
#include "moravel/system/unstable/implementation/sdl/mvi_virtual_gamepads.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

using Moravel::Core::LogInternal;
using mvImplementation::Sdl;
namespace Pads = Moravel::System::Unstable;

namespace
{

const int kControllerSlots = 8;
const Uint16 kSonyVendor = 0x054c;
const Uint16 kNintendoVendor = 0x057e;
// Events taken in per update at most; a pad that sends more has the rest dropped (its state is read
// whole afterwards anyway, so only presses shorter than a frame can be lost).
const int kMostEventsPerUpdate = 2048;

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
    switch (Sdl().GameControllerGetType(controller))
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
    switch (Sdl().GameControllerGetVendor(controller))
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
    const int axisCount = std::max(0, Sdl().JoystickNumAxes(joystick));
    const int hatCount = std::max(0, Sdl().JoystickNumHats(joystick));
    int next = 0;
    for (int axis = 0; axis < axisCount && next < mvImplementation::InputDevice::kMaximumAxes; ++axis)
    {
        const int value = static_cast<int>(Sdl().JoystickGetAxis(joystick, axis)) + 32767;
        device.axes[next++] = std::clamp(value, 0, 65534);
    }
    for (int hat = 0; hat < hatCount && next + 1 < mvImplementation::InputDevice::kMaximumAxes; ++hat)
    {
        ReadHatAxes(&device.axes[next], Sdl().JoystickGetHat(joystick, hat));
        next += 2;
    }
}

// The whole state as SDL has it now: a change whose event was dropped still arrives.
void ReadControllerState(mvImplementation::InputDevice& device, const OpenController& open)
{
    ReadRawAxes(device, open.joystick);
    for (int button = 0; button < device.buttonCount; ++button)
    {
        const bool down = Sdl().JoystickGetButton(open.joystick, button) != 0;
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
            Sdl().GameControllerGetAxis(open.controller, static_cast<SDL_GameControllerAxis>(axis)));
    }
    for (int button = 0; button < Pads::PadButtonCount; ++button)
    {
        mvImplementation::SetPadButton(
            device, button,
            Sdl().GameControllerGetButton(open.controller, static_cast<SDL_GameControllerButton>(button)) !=
                0);
    }
}

void ConnectController(std::vector<mvImplementation::InputDevice>& devices, int deviceIndex)
{
    const SDL_JoystickID instance = Sdl().JoystickGetDeviceInstanceID(deviceIndex);
    if (instance < 0 || SlotOfInstance(instance) >= 0)
    {
        return;
    }
    const char* name = Sdl().JoystickNameForIndex(deviceIndex);
    const int slot = FreeControllerSlot();
    if (slot < 0)
    {
        LogInternal(1, "mvInfo: Gamepad \"%s\" is not used: %d pads are connected already.\n",
                    name != nullptr ? name : "", kControllerSlots);
        return;
    }
    OpenController& open = sControllers[slot];
    open = OpenController();
    if (Sdl().IsGameController(deviceIndex))
    {
        open.controller = Sdl().GameControllerOpen(deviceIndex);
        open.joystick =
            (nullptr != open.controller) ? Sdl().GameControllerGetJoystick(open.controller) : nullptr;
    }
    else
    {
        open.joystick = Sdl().JoystickOpen(deviceIndex);
    }
    if (nullptr == open.joystick)
    {
        LogInternal(1, "mvInfo: Gamepad \"%s\" could not be opened: %s\n", name != nullptr ? name : "",
                    Sdl().GetError());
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
    device.buttonCount = static_cast<Moravel::Core::uint8>(std::clamp(
        Sdl().JoystickNumButtons(open.joystick), 0, mvImplementation::InputDevice::kMaximumButtons));
    device.axisCount = static_cast<Moravel::Core::uint8>(
        std::clamp(std::max(0, Sdl().JoystickNumAxes(open.joystick)) +
                       2 * std::max(0, Sdl().JoystickNumHats(open.joystick)),
                   0, mvImplementation::InputDevice::kMaximumAxes));
    const int sdlAxes = std::max(0, Sdl().JoystickNumAxes(open.joystick));
    if (Sdl().JoystickNumHats(open.joystick) > 0 && sdlAxes + 1 < device.axisCount)
    {
        device.firstHatAxis = static_cast<Moravel::Core::uint8>(sdlAxes);
    }
    ReadControllerState(device, open);
    std::copy(std::begin(device.axes), std::end(device.axes), std::begin(device.restingAxes));
    // Presses held while the pad connects are no presses.
    std::fill(std::begin(device.wentDownInUpdate), std::end(device.wentDownInUpdate), 0);
    std::fill(std::begin(device.padWentDownInUpdate), std::end(device.padWentDownInUpdate), 0);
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
        Sdl().GameControllerClose(open.controller);
    }
    else if (nullptr != open.joystick)
    {
        Sdl().JoystickClose(open.joystick);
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

Moravel::String TrimmedLine(const Moravel::String& line)
{
    const Moravel::String::size_type first = line.find_first_not_of(" \t\r");
    if (Moravel::String::npos == first)
    {
        return Moravel::String();
    }
    const Moravel::String::size_type last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

void LoadMappingsFile(const Moravel::String& path)
{
    if (path.empty())
    {
        return;
    }
    std::ifstream file(path);
    if (!file)
    {
        return;
    }
    std::stringstream text;
    text << file.rdbuf();
    const int added = mvImplementation::AddGamepadMappings(text.str(), path);
    LogInternal(1, "mvInfo: Gamepad mappings from \"%s\": %d.\n", path.c_str(), added);
}

} // namespace

namespace mvImplementation
{

bool OpenGameControllers(std::vector<InputDevice>& devices)
{
    CloseGameControllers(devices);
    if (!LoadSdl())
    {
        return false;
    }
    // The game keeps its own signal handling; SDL sees only the pads.
    Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Sdl().SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Pads go through the kernel's event devices, so their raw numbers are the kernel's.
    Sdl().SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    if (Sdl().InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        LogInternal(1, "mvInfo: SDL's game controllers could not start: %s\n", Sdl().GetError());
        Sdl().Quit();
        return false;
    }
    sControllersStarted = true;
    for (const Uint32 type : kIgnoredEventTypes)
    {
        Sdl().EventState(type, SDL_IGNORE);
    }
    if (const char* environment = std::getenv("SDL_GAMECONTROLLERCONFIG"))
    {
        // SDL takes these in itself; adding them again only tells which lines it skipped.
        AddGamepadMappings(environment, "SDL_GAMECONTROLLERCONFIG");
    }
    LoadMappingsFile(sMappingsFile);

    devices.assign(kControllerSlots, InputDevice());
    for (int slot = 0; slot < kControllerSlots; ++slot)
    {
        devices[static_cast<size_t>(slot)].slot = static_cast<Moravel::Core::uint8>(slot);
        devices[static_cast<size_t>(slot)].connected = false;
    }
    StartGamepadTestFeed();
    const int present = Sdl().NumJoysticks();
    for (int index = 0; index < present; ++index)
    {
        ConnectController(devices, index);
    }
    // The pads there are were opened above; their "added" events would only repeat that.
    Sdl().FlushEvents(SDL_JOYDEVICEADDED, SDL_JOYDEVICEADDED);
    return true;
}

void CloseGameControllers(std::vector<InputDevice>& devices)
{
    if (!sControllersStarted)
    {
        return;
    }
    StopGamepadTestFeed();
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
    Sdl().QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    Sdl().Quit();
    sControllersStarted = false;
}

unsigned UpdateGameControllers(std::vector<InputDevice>& devices)
{
    if (!sControllersStarted)
    {
        return 0;
    }
    PumpGamepadTestFeed();
    for (InputDevice& device : devices)
    {
        std::fill(std::begin(device.wentDownInUpdate), std::end(device.wentDownInUpdate), 0);
        std::fill(std::begin(device.padWentDownInUpdate), std::end(device.padWentDownInUpdate), 0);
    }
    Sdl().PumpEvents();

    unsigned pulledOut = 0;
    int taken = 0;
    int perSlot[kControllerSlots] = {};
    SDL_Event events[64];
    int count = 0;
    while (taken < 4 * kMostEventsPerUpdate &&
           (count = Sdl().PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
    {
        taken += count;
        for (int index = 0; index < count; ++index)
        {
            const int slot = SlotOfButtonEvent(events[index]);
            if (slot >= 0 && ++perSlot[slot] > kMostEventsPerUpdate)
            {
                // A pad flooding the queue: its button changes are read whole below, the rest of this
                // frame's are dropped. Pads plugged in or out are never dropped.
                if (perSlot[slot] == kMostEventsPerUpdate + 1)
                {
                    LogFlood(devices[static_cast<size_t>(slot)], sControllers[slot]);
                    Sdl().FlushEvents(SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP);
                    Sdl().FlushEvents(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP);
                }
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

void SetGamepadMappingsFile(const Moravel::String& path)
{
    sMappingsFile = path;
}

int AddGamepadMappings(const Moravel::String& text, const Moravel::String& source)
{
    if (!IsSdlLoaded())
    {
        LogInternal(1, "mvInfo: Gamepad mappings %s are not read: SDL2 is not loaded.\n", source.c_str());
        return 0;
    }
    std::istringstream lines(text);
    Moravel::String line;
    int number = 0;
    int added = 0;
    while (std::getline(lines, line))
    {
        ++number;
        const Moravel::String mapping = TrimmedLine(line);
        if (mapping.empty() || '#' == mapping[0])
        {
            continue;
        }
        if (Sdl().GameControllerAddMapping(mapping.c_str()) < 0)
        {
            LogInternal(1, "mvInfo: Gamepad mapping %s line %d is not a mapping (%s); skipped.\n",
                        source.c_str(), number, Sdl().GetError());
            continue;
        }
        ++added;
    }
    return added;
}

} // namespace mvImplementation
