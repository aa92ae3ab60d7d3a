#pragma once

// Stand-in joystick nodes for tests: named pipes in a scratch folder that the
// input device manager opens in place of "/dev/input/js0" .. "js7" (its joystick
// node backend, chosen for the fake's lifetime). The test writes 8-byte joystick
// events into them.

#include "moravel/core/mv_types.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"

#include <string>
#include <vector>

namespace VantorraTest
{

// One 8-byte joystick event as the kernel delivers it.
std::string JoystickEvent(Moravel::Core::uint8 type, Moravel::Core::uint8 number, Moravel::Core::int16 value);

const Moravel::Core::uint8 kJoystickButton = 0x01;
const Moravel::Core::uint8 kJoystickAxis = 0x02;
const Moravel::Core::uint8 kJoystickInitial = 0x80;

// Chooses an input device backend for the scope's lifetime and puts back the one chosen before.
class InputDeviceBackendScope
{
public:
    explicit InputDeviceBackendScope(Moravel::System::Unstable::InputDeviceBackend backend)
        : mPrevious(Moravel::System::Unstable::InputDeviceManager::GetBackend())
    {
        Moravel::System::Unstable::InputDeviceManager::SetBackend(backend);
    }
    ~InputDeviceBackendScope() { Moravel::System::Unstable::InputDeviceManager::SetBackend(mPrevious); }
    InputDeviceBackendScope(const InputDeviceBackendScope&) = delete;
    InputDeviceBackendScope& operator=(const InputDeviceBackendScope&) = delete;

private:
    Moravel::System::Unstable::InputDeviceBackend mPrevious;
};

// The ids the kernel gives the device behind a node, as sysfs shows them.
struct FakeDeviceIds
{
    int node;
    Moravel::Core::uint16 bus;
    Moravel::Core::uint16 vendor;
    Moravel::Core::uint16 product;
    Moravel::Core::uint16 version;
};

// Writes ROOT/class/input/jsN/device/id/{bustype,vendor,product,version} as sysfs has them ("045e\n").
void WriteFakeDeviceIds(const std::string& root, const FakeDeviceIds& ids);

class FakeJoysticks
{
public:
    // Makes a pipe for each node number (0 to 7) and opens the devices; each reports the given button and
    // axis counts (a pipe cannot answer the count queries itself). The devices' ids are read from a sysfs
    // folder of the fake's own, which holds those given (none: the pads have no identity).
    explicit FakeJoysticks(const std::vector<int>& nodes, Moravel::Core::uint8 buttonCount = 0,
                           Moravel::Core::uint8 axisCount = 0, const std::vector<FakeDeviceIds>& ids = {});
    ~FakeJoysticks();
    FakeJoysticks(const FakeJoysticks&) = delete;
    FakeJoysticks& operator=(const FakeJoysticks&) = delete;

    const std::string& Prefix() const { return mPrefix; }
    unsigned OpenedCount() const { return mOpenedCount; }

    // Writes events into the pipe of that node; they arrive with the next
    // device update.
    void Send(int node, const std::string& events);
    void Button(int node, Moravel::Core::uint8 button, bool down);
    void Axis(int node, Moravel::Core::uint8 axis, Moravel::Core::int16 value);

private:
    std::string mFolder;
    std::string mPrefix;
    std::vector<int> mNodes;
    std::vector<int> mWriters;
    unsigned mOpenedCount;
    Moravel::System::Unstable::InputDeviceBackend mPreviousBackend;
};

} // namespace VantorraTest
