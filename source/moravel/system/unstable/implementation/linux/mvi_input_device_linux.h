#pragma once

// Linux joystick backend: the kernel's "/dev/input/js" nodes, read without
// blocking as 8-byte joystick events.

#include "moravel/core/mv_types.h"
#include "moravel/system/unstable/implementation/mvi_input_device.h"

#include <vector>

namespace mvImplementation
{

// Opens the nodes js0 to js7 that exist and can be read; records are kept in
// the order they opened.
void OpenInputDevices(std::vector<InputDevice>& devices);
void CloseInputDevices();
// Applies every event waiting on the descriptor; the went-down flags describe this update alone. True when
// the pad was pulled out in this update: it is logged once, let go of and no longer read.
bool UpdateInputDeviceState(InputDevice& device, int fd);
Moravel::String GetInputDeviceName(int fd);
Moravel::String ErrorNumberName(int errorNumber);

// Descriptor of an opened slot, -1 when free.
int GetInputDeviceDescriptor(const Moravel::Core::uint8& slot);

// The node name without its number; "/dev/input/js" unless a test points it
// at nodes of its own.
void SetInputDevicePathPrefix(const Moravel::String& prefix);

// Where the kernel's device folders are: "/sys" unless a test points it at a folder of its own holding
// class/input/jsN/device/id/{bustype,vendor,product,version}.
void SetInputDeviceSysfsRoot(const Moravel::String& root);

// The identity of the pad behind node jsN in the layout of SDL's GUIDs on Linux (bus, CRC-16 of the name,
// vendor, product and version, little-endian, 32 hex digits), from the device's ids under the sysfs root;
// empty when they cannot be read. It tells the pad apart wherever it is plugged in and in whatever order.
Moravel::String MakeInputDeviceGuid(const Moravel::String& nodeName, const Moravel::String& deviceName);

// Button and axis counts given to a node that does not answer the joystick count queries (a test's pipe
// standing in for a device); 0 and 0 unless a test sets them.
void SetUnansweredInputDeviceCounts(Moravel::Core::uint8 buttons, Moravel::Core::uint8 axes);

} // namespace mvImplementation
