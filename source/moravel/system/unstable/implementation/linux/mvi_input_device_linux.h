#pragma once

// Linux joystick backend: the kernel's "/dev/input/js" nodes, read without
// blocking as 8-byte joystick events.

#include "moravel/core/mv_types.h"

#include <vector>

namespace mvImplementation
{

struct InputDevice
{
    static const int kMaximumButtons = 32;
    static const int kMaximumAxes = 16;

    Moravel::Core::uint8 slot = 0;
    Moravel::Core::uint8 buttonCount = 0;
    Moravel::Core::uint8 axisCount = 0;
    // [button][0] current, [button][1] the state before the button's latest event.
    Moravel::Core::uint8 buttons[kMaximumButtons][2] = {};
    // 1 when an event of the latest update took the button from up to down.
    Moravel::Core::uint8 wentDownInUpdate[kMaximumButtons] = {};
    // Kernel value plus 32767: 0..65534, 32767 at rest, 0 before any event.
    Moravel::Core::int32 axes[kMaximumAxes] = {};
};

// Opens the nodes js0 to js7 that exist and can be read; records are kept in
// the order they opened.
void OpenInputDevices(std::vector<InputDevice>& devices);
void CloseInputDevices();
// Applies every event waiting on the descriptor; the went-down flags describe this update alone.
void UpdateInputDeviceState(InputDevice& device, int fd);
Moravel::String GetInputDeviceName(int fd);
Moravel::String ErrorNumberName(int errorNumber);

// Descriptor of an opened slot, -1 when free.
int GetInputDeviceDescriptor(const Moravel::Core::uint8& slot);

// The node name without its number; "/dev/input/js" unless a test points it
// at nodes of its own.
void SetInputDevicePathPrefix(const Moravel::String& prefix);

// Button and axis counts given to a node that does not answer the joystick count queries (a test's pipe
// standing in for a device); 0 and 0 unless a test sets them.
void SetUnansweredInputDeviceCounts(Moravel::Core::uint8 buttons, Moravel::Core::uint8 axes);

} // namespace mvImplementation
