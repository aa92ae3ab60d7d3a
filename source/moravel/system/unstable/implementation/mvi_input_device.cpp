/*
 * Keeps a pad's record in step with what a backend reads: button setters turn state changes into
 * per-update edge flags and, once the pad is settled, input event log entries. An update starts
 * with BeginInputDeviceUpdate, so the edges that follow belong to it alone. On connecting, the
 * initial state is read first and SettleInputDevice called after it; on unplugging,
 * ReleaseInputDevice runs the buttons through the same setters, so held ones leave release edges.
 */
#include "moravel/system/unstable/implementation/mvi_input_device.h"

#include "moravel/system/mv_input_events.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace mvImplementation
{

namespace
{

// Near rest: a stick within a quarter of its travel from the centre, a trigger within a quarter of its
// travel from released.
const int kRestBand = 8192;

bool IsNearRest(int axis, Moravel::Core::int16 value)
{
    if (Moravel::System::Unstable::IsPadTrigger(static_cast<Moravel::System::Unstable::PadAxis>(axis)))
    {
        return value < kRestBand;
    }
    // Both ends are excluded: -8191 to 8191 counts as rest, 8192 and -8192 do not.
    return std::abs(static_cast<int>(value)) < kRestBand;
}

void RecordChange(const InputDevice& device, Moravel::System::InputEventSource source, int button, bool down)
{
    if (device.recordsEvents)
    {
        Moravel::System::InputEvents::Record(source, device.slot, static_cast<Moravel::Core::uint8>(button), down);
    }
}

} // namespace

void BeginInputDeviceUpdate(InputDevice& device)
{
    std::fill(std::begin(device.wentDownInUpdate), std::end(device.wentDownInUpdate), 0);
    std::fill(std::begin(device.wentUpInUpdate), std::end(device.wentUpInUpdate), 0);
    std::fill(std::begin(device.padWentDownInUpdate), std::end(device.padWentDownInUpdate), 0);
    std::fill(std::begin(device.padWentUpInUpdate), std::end(device.padWentUpInUpdate), 0);
}

void SettleInputDevice(InputDevice& device)
{
    BeginInputDeviceUpdate(device);
    device.recordsEvents = true;
    // Each element decays to a pointer to its current and earlier pair, so the writes reach the
    // record itself.
    for (Moravel::Core::uint8* state : device.buttons)
    {
        state[1] = state[0];
    }
    for (Moravel::Core::uint8* state : device.padButtons)
    {
        state[1] = state[0];
    }
}

void ReleaseInputDevice(InputDevice& device)
{
    for (int button = 0; button < InputDevice::kMaximumButtons; ++button)
    {
        SetRawButton(device, button, false);
    }
    for (int axis = 0; axis < InputDevice::kMaximumAxes; ++axis)
    {
        device.axes[axis] = device.restingAxes[axis];
    }
    for (int button = 0; button < Moravel::System::Unstable::PadButtonCount; ++button)
    {
        SetPadButton(device, button, false);
    }
    // Written directly rather than through SetPadAxis, so this forced zero does not count as
    // having seen the axis at rest.
    for (int axis = 0; axis < Moravel::System::Unstable::PadAxisCount; ++axis)
    {
        device.padAxes[axis] = 0;
    }
}

void SetPadAxis(InputDevice& device, int axis, Moravel::Core::int16 value)
{
    device.padAxes[axis] = value;
    if (IsNearRest(axis, value))
    {
        // Latches: later readings far from rest do not clear it.
        device.padAxisSeenAtRest[axis] = true;
    }
}

void SetPadButton(InputDevice& device, int button, bool down)
{
    Moravel::Core::uint8* state = device.padButtons[button];
    // A repeated state leaves the pair alone, so a backend may pass every button each update
    // without overwriting the earlier state.
    if ((state[0] != 0) == down)
    {
        return;
    }
    state[1] = state[0];
    state[0] = down ? 1 : 0;
    (down ? device.padWentDownInUpdate : device.padWentUpInUpdate)[button] = 1;
    RecordChange(device, Moravel::System::InputEventSource::PadButton, button, down);
}

void SetRawButton(InputDevice& device, int button, bool down)
{
    Moravel::Core::uint8* state = device.buttons[button];
    state[1] = state[0];
    state[0] = down ? 1 : 0;
    // Press and release in one update end with current 0, earlier 1 and both edge flags set.
    if (state[0] != state[1])
    {
        (down ? device.wentDownInUpdate : device.wentUpInUpdate)[button] = 1;
        RecordChange(device, Moravel::System::InputEventSource::RawButton, button, down);
    }
}

void SetRawButtonUnchanged(InputDevice& device, int button, bool down)
{
    device.buttons[button][0] = down ? 1 : 0;
    device.buttons[button][1] = device.buttons[button][0];
}

void SetInputDeviceName(InputDevice& device, const char* name)
{
    std::strncpy(device.name, name != nullptr ? name : "", InputDevice::kNameLength - 1);
    // strncpy adds no terminator when the name has 63 or more characters.
    device.name[InputDevice::kNameLength - 1] = '\0';
}

} // namespace mvImplementation
