/*
 * Holds the list of gamepads and answers questions about them, whichever backend reads them.
 * OpenDevices fills the list through the chosen backend or, if that fails, through the joystick
 * nodes, and remembers which one it was; UpdateDevices then refreshes the records through that
 * same backend, and CloseDevices empties the list. The queries only read the records, so their
 * answers change with an update and not in between. A device number is an index into the list, and
 * two reserved numbers stand for any pad or any unmapped pad in the button queries and GetPadAxis.
 */
#include "moravel/system/unstable/mvu_input_device_manager.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/system/unstable/implementation/linux/mvi_input_device_linux.h"
#if VANTORRA_SDL_GAMEPADS
#include "moravel/system/unstable/implementation/sdl/mvi_game_controllers.h"
#endif

#include <cmath>
#include <vector>

namespace
{

using Moravel::Core::uint8;
using Moravel::System::Unstable::InputDeviceBackend;
using Moravel::System::Unstable::InputDeviceManager;
using Moravel::System::Unstable::PadAxis;
using Moravel::System::Unstable::PadButton;

#if VANTORRA_SDL_GAMEPADS
const InputDeviceBackend kDefaultBackend = InputDeviceBackend::GameControllers;
#else
const InputDeviceBackend kDefaultBackend = InputDeviceBackend::JoystickNodes;
#endif

// The index is the device number callers use. A record can stay in the list with "connected" false
// after its pad is pulled out, so the other pads keep their numbers.
std::vector<mvImplementation::InputDevice> sDevices;
InputDeviceBackend sChosenBackend = kDefaultBackend;
// The backend the devices were opened with; what UpdateDevices and CloseDevices talk to.
InputDeviceBackend sOpenBackend = InputDeviceBackend::JoystickNodes;
// Closing and opening do not reset this, so only the difference between two readings tells how
// many pads were lost in between.
Moravel::Core::uint32 sDisconnections = 0;

// The reserved numbers sit at the top of the 8-bit range, just below 255, the invalid index, and
// well away from the real pads, numbered from 0.
const uint8 kAnyDevice = 254;
const uint8 kAnyUnmappedDevice = 253;

// Null for a number beyond the list and for a pad that is pulled out, so most queries treat both
// alike.
const mvImplementation::InputDevice* FindDevice(const uint8& device)
{
    return (device < sDevices.size() && sDevices[device].connected) ? &sDevices[device] : nullptr;
}

// The record of a device even when its pad was pulled out: its axes still read where they rest.
const mvImplementation::InputDevice* FindSlot(const uint8& device)
{
    return (device < sDevices.size()) ? &sDevices[device] : nullptr;
}

bool IsAnyDevice(const uint8& device)
{
    return kAnyDevice == device || kAnyUnmappedDevice == device;
}

// Meant for the two reserved numbers: 254 takes every connected pad, 253 only those without a
// standard layout.
bool Accepts(const uint8& device, const mvImplementation::InputDevice& record)
{
    return record.connected && (kAnyUnmappedDevice != device || !record.mapped);
}

// Whether the test holds for the device, or for one of the pads an any-device number stands for.
template <typename Test> bool OnDevice(const uint8& device, Test test)
{
    // A plain number is tested on its own record alone. A reserved number goes through the list
    // and stops at the first pad that passes, so the test should have no side effects.
    if (!IsAnyDevice(device))
    {
        const mvImplementation::InputDevice* record = FindDevice(device);
        return record != nullptr && test(*record);
    }
    for (const mvImplementation::InputDevice& record : sDevices)
    {
        if (Accepts(device, record) && test(record))
        {
            return true;
        }
    }
    return false;
}

// Points to the button's pair of states: [0] is the current one and [1] the one before. Null when
// the number is beyond what a record can hold.
const uint8* FindButton(const mvImplementation::InputDevice& record, const uint8& button)
{
    return (button < mvImplementation::InputDevice::kMaximumButtons) ? record.buttons[button] : nullptr;
}

// An axis reads 0 until the record marks it as seen at rest, so a first value that is not yet
// trustworthy does not count as movement. Dividing by 32767 makes 32767 exactly 1, but -32768
// about -1.00003, hence the clamp.
float PadAxisReading(const mvImplementation::InputDevice& record, PadAxis axis)
{
    if (!record.mapped || !record.padAxisSeenAtRest[axis])
    {
        return 0.0f;
    }
    const float value = static_cast<float>(record.padAxes[axis]);
    return std::fmax(-1.0f, std::fmin(1.0f, value / 32767.0f));
}

// Also records the nodes as the open backend, which matters after a fallback: the choice still
// says game controllers, but updates and closing must go to the nodes.
void OpenJoystickNodes()
{
    mvImplementation::OpenInputDevices(sDevices);
    sOpenBackend = InputDeviceBackend::JoystickNodes;
}

} // namespace

namespace Moravel
{
namespace System
{
namespace Unstable
{

InputDeviceManager theInputDeviceManager;

unsigned InputDeviceManager::OpenDevices()
{
#if VANTORRA_SDL_GAMEPADS
    if (InputDeviceBackend::GameControllers == sChosenBackend)
    {
        if (mvImplementation::OpenGameControllers(sDevices))
        {
            sOpenBackend = InputDeviceBackend::GameControllers;
            // Counts only connected pads, whereas the path through the nodes returns the size of
            // the list.
            return GetConnectedCount();
        }
        Core::LogInternal(1, "mvInfo: Gamepads are read from the joystick nodes instead.\n");
    }
#endif
    OpenJoystickNodes();
    return static_cast<unsigned>(sDevices.size());
}

// Goes by the backend that was opened, not the chosen one, since SetBackend may have been called
// in the meantime.
void InputDeviceManager::CloseDevices()
{
#if VANTORRA_SDL_GAMEPADS
    if (InputDeviceBackend::GameControllers == sOpenBackend)
    {
        // The backend gets the list while the records are still there; it is cleared only
        // afterwards.
        mvImplementation::CloseGameControllers(sDevices);
        // Back to the initial value, so FindsNewDevices is false again until the next successful
        // open with game controllers.
        sOpenBackend = InputDeviceBackend::JoystickNodes;
        sDevices.clear();
        return;
    }
#endif
    mvImplementation::CloseInputDevices();
    sDevices.clear();
}

void InputDeviceManager::UpdateDevices()
{
#if VANTORRA_SDL_GAMEPADS
    if (InputDeviceBackend::GameControllers == sOpenBackend)
    {
        // This backend handles the whole list in one call and returns how many pads were lost,
        // which can be more than one.
        sDisconnections += mvImplementation::UpdateGameControllers(sDevices);
        return;
    }
#endif
    for (mvImplementation::InputDevice& device : sDevices)
    {
        // The nodes are read one record at a time. The descriptor is found by the record's slot,
        // and a true result means that this pad was just lost.
        if (mvImplementation::UpdateInputDeviceState(device,
                                                     mvImplementation::GetInputDeviceDescriptor(device.slot)))
        {
            ++sDisconnections;
        }
    }
}

// Takes effect at the next OpenDevices; pads already open go on with their backend.
void InputDeviceManager::SetBackend(InputDeviceBackend backend)
{
#if VANTORRA_SDL_GAMEPADS
    sChosenBackend = backend;
#else
    (void)backend;
#endif
}

// Gives the choice, which differs from the backend in use after a fallback or a change while open.
InputDeviceBackend InputDeviceManager::GetBackend()
{
    return sChosenBackend;
}

bool InputDeviceManager::FindsNewDevices()
{
    return InputDeviceBackend::GameControllers == sOpenBackend;
}

void InputDeviceManager::SetMappingsFile(const String& path)
{
#if VANTORRA_SDL_GAMEPADS
    mvImplementation::SetGamepadMappingsFile(path);
#else
    (void)path;
#endif
}

unsigned InputDeviceManager::GetAxisCount(const Core::uint8& device)
{
    const mvImplementation::InputDevice* record = FindDevice(device);
    return (record != nullptr) ? record->axisCount : 0;
}

unsigned InputDeviceManager::GetButtonCount(const Core::uint8& device)
{
    const mvImplementation::InputDevice* record = FindDevice(device);
    return (record != nullptr) ? record->buttonCount : 0;
}

bool InputDeviceManager::IsButtonDown(const Core::uint8& device, const Core::uint8& button)
{
    return OnDevice(device,
                    [&button](const mvImplementation::InputDevice& record)
                    {
                        const uint8* state = FindButton(record, button);
                        return state != nullptr && state[0] != 0;
                    });
}

// True if the state changed from up to down, or if the button went down at some point within the
// update. A quick tap can leave both states at 0; the second test still reports it, although
// IsButtonDown says false.
bool InputDeviceManager::IsButtonPressed(const Core::uint8& device, const Core::uint8& button)
{
    return OnDevice(device,
                    [&button](const mvImplementation::InputDevice& record)
                    {
                        const uint8* state = FindButton(record, button);
                        return state != nullptr &&
                               ((state[0] != 0 && state[1] == 0) || record.wentDownInUpdate[button] != 0);
                    });
}

// The mirror of IsButtonPressed. A held button let go and pressed again within one update has both
// states at 1, yet counts as released and as pressed.
bool InputDeviceManager::IsButtonReleased(const Core::uint8& device, const Core::uint8& button)
{
    return OnDevice(device,
                    [&button](const mvImplementation::InputDevice& record)
                    {
                        const uint8* state = FindButton(record, button);
                        return state != nullptr &&
                               ((state[0] == 0 && state[1] != 0) || record.wentUpInUpdate[button] != 0);
                    });
}

// Looks only at the mark set during the update and leaves out the comparison of the two states
// that IsButtonPressed also makes.
bool InputDeviceManager::IsButtonPressedThisUpdate(const Core::uint8& device, const Core::uint8& button)
{
    return OnDevice(device,
                    [&button](const mvImplementation::InputDevice& record) {
                        return button < mvImplementation::InputDevice::kMaximumButtons &&
                               record.wentDownInUpdate[button] != 0;
                    });
}

bool InputDeviceManager::IsButtonReleasedThisUpdate(const Core::uint8& device, const Core::uint8& button)
{
    return OnDevice(device,
                    [&button](const mvImplementation::InputDevice& record) {
                        return button < mvImplementation::InputDevice::kMaximumButtons &&
                               record.wentUpInUpdate[button] != 0;
                    });
}

// Uses FindSlot, so a pulled-out pad still gives its stored value. The reserved numbers are not
// resolved here; without a record of that index the result is 0.
int InputDeviceManager::GetAxisValue(const Core::uint8& device, const Core::uint8& axis)
{
    const mvImplementation::InputDevice* record = FindSlot(device);
    if (record == nullptr || axis >= mvImplementation::InputDevice::kMaximumAxes)
    {
        return 0;
    }
    return record->axes[axis];
}

// Scales a raw value of 0 to 65535. Range 0 gives 0 to 1; range 1 puts the centre at 32768, so
// 65535 becomes 1, 32768 becomes 0 and 0 becomes about -1.00003, as nothing is clamped. Any other
// range is reported as an error and gives 0.
float InputDeviceManager::GetAxisPercentage(const Core::uint8& device, const Core::uint8& axis,
                                            const int& range)
{
    const float raw = static_cast<float>(GetAxisValue(device, axis));
    if (range == 0)
    {
        return raw / 65535.0f;
    }
    if (range == 1)
    {
        return (raw - 32768.0f) / 32767.0f;
    }
    Core::Error::ReportError(__FILE__, __LINE__, "mvExternalError: Invalid value for parameter range.");
    return 0.0f;
}

// The invalid index, 255, is the answer for a device that is not connected.
Core::uint8 InputDeviceManager::GetFirstHatAxis(const Core::uint8& device)
{
    const mvImplementation::InputDevice* record = FindDevice(device);
    return record != nullptr ? record->firstHatAxis : InvalidAxisIndex();
}

bool InputDeviceManager::IsConnected(const Core::uint8& device)
{
    return nullptr != FindDevice(device);
}

bool InputDeviceManager::IsMapped(const Core::uint8& device)
{
    const mvImplementation::InputDevice* record = FindDevice(device);
    return record != nullptr && record->mapped;
}

PadFamily InputDeviceManager::GetFamily(const Core::uint8& device)
{
    const mvImplementation::InputDevice* record = FindDevice(device);
    return record != nullptr ? record->family : PadFamily::Unknown;
}

// Gives an empty string, not null, when the device is not connected, even if its record is still
// in the list.
const char* InputDeviceManager::GetDeviceName(const Core::uint8& device)
{
    const mvImplementation::InputDevice* record = FindDevice(device);
    return record != nullptr ? record->name : "";
}

const char* InputDeviceManager::GetDeviceGuid(const Core::uint8& device)
{
    const mvImplementation::InputDevice* record = FindDevice(device);
    return record != nullptr ? record->guid : "";
}

unsigned InputDeviceManager::GetConnectedCount()
{
    unsigned count = 0;
    for (const mvImplementation::InputDevice& record : sDevices)
    {
        count += record.connected ? 1u : 0u;
    }
    return count;
}

Core::uint32 InputDeviceManager::GetDisconnectionCount()
{
    return sDisconnections;
}

// The range check comes first, so the index into padButtons is valid inside the test. Only mapped
// pads can pass, so AnyUnmappedDevice gives false here and in the two queries below.
bool InputDeviceManager::IsPadButtonDown(const Core::uint8& device, PadButton button)
{
    return button < PadButtonCount &&
           OnDevice(device, [&button](const mvImplementation::InputDevice& record)
                    { return record.mapped && record.padButtons[button][0] != 0; });
}

bool InputDeviceManager::IsPadButtonPressedThisUpdate(const Core::uint8& device, PadButton button)
{
    return button < PadButtonCount &&
           OnDevice(device, [&button](const mvImplementation::InputDevice& record)
                    { return record.mapped && record.padWentDownInUpdate[button] != 0; });
}

bool InputDeviceManager::IsPadButtonReleasedThisUpdate(const Core::uint8& device, PadButton button)
{
    return button < PadButtonCount &&
           OnDevice(device, [&button](const mvImplementation::InputDevice& record)
                    { return record.mapped && record.padWentUpInUpdate[button] != 0; });
}

float InputDeviceManager::GetPadAxis(const Core::uint8& device, PadAxis axis)
{
    if (axis >= PadAxisCount)
    {
        return 0.0f;
    }
    if (!IsAnyDevice(device))
    {
        const mvImplementation::InputDevice* record = FindDevice(device);
        return record != nullptr ? PadAxisReading(*record, axis) : 0.0f;
    }
    // Among several pads the reading farthest from 0 wins and keeps its sign: -0.8 and 0.5 give
    // -0.8. Equal distances keep the earlier pad. For AnyUnmappedDevice the result is 0, since
    // unmapped pads have no standard axes.
    float farthest = 0.0f;
    for (const mvImplementation::InputDevice& record : sDevices)
    {
        const float reading = Accepts(device, record) ? PadAxisReading(record, axis) : 0.0f;
        if (std::fabs(reading) > std::fabs(farthest))
        {
            farthest = reading;
        }
    }
    return farthest;
}

// The cast turns -1 into 255, the largest 8-bit number, which is distinct from both reserved
// device numbers.
Core::uint8 InputDeviceManager::InvalidDeviceIndex()
{
    return static_cast<Core::uint8>(-1);
}

Core::uint8 InputDeviceManager::InvalidButtonIndex()
{
    return static_cast<Core::uint8>(-1);
}

Core::uint8 InputDeviceManager::InvalidAxisIndex()
{
    return static_cast<Core::uint8>(-1);
}

Core::uint8 InputDeviceManager::AnyDevice()
{
    return kAnyDevice;
}

Core::uint8 InputDeviceManager::AnyUnmappedDevice()
{
    return kAnyUnmappedDevice;
}

} // namespace Unstable
} // namespace System
} // namespace Moravel
