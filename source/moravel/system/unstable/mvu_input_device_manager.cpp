#include "moravel/system/unstable/mvu_input_device_manager.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/system/unstable/implementation/linux/mvi_input_device_linux.h"

#include <vector>

namespace
{

std::vector<mvImplementation::InputDevice> sDevices;

const mvImplementation::InputDevice* FindDevice(const Moravel::Core::uint8& device)
{
    return (device < sDevices.size()) ? &sDevices[device] : nullptr;
}

const Moravel::Core::uint8* FindButton(const Moravel::Core::uint8& device, const Moravel::Core::uint8& button)
{
    const mvImplementation::InputDevice* record = FindDevice(device);
    if (record == nullptr || button >= mvImplementation::InputDevice::kMaximumButtons)
    {
        return nullptr;
    }
    return record->buttons[button];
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
    mvImplementation::OpenInputDevices(sDevices);
    return static_cast<unsigned>(sDevices.size());
}

void InputDeviceManager::CloseDevices()
{
    mvImplementation::CloseInputDevices();
    sDevices.clear();
}

void InputDeviceManager::UpdateDevices()
{
    for (mvImplementation::InputDevice& device : sDevices)
    {
        mvImplementation::UpdateInputDeviceState(device,
                                                 mvImplementation::GetInputDeviceDescriptor(device.slot));
    }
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
    const Core::uint8* state = FindButton(device, button);
    return state != nullptr && state[0] != 0;
}

bool InputDeviceManager::IsButtonPressed(const Core::uint8& device, const Core::uint8& button)
{
    const Core::uint8* state = FindButton(device, button);
    return state != nullptr && state[0] != 0 && state[1] == 0;
}

bool InputDeviceManager::IsButtonReleased(const Core::uint8& device, const Core::uint8& button)
{
    const Core::uint8* state = FindButton(device, button);
    return state != nullptr && state[0] == 0 && state[1] != 0;
}

int InputDeviceManager::GetAxisValue(const Core::uint8& device, const Core::uint8& axis)
{
    const mvImplementation::InputDevice* record = FindDevice(device);
    if (record == nullptr || axis >= mvImplementation::InputDevice::kMaximumAxes)
    {
        return 0;
    }
    return record->axes[axis];
}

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

bool InputDeviceManager::IsButtonPressedThisUpdate(const Core::uint8& device, const Core::uint8& button)
{
    const mvImplementation::InputDevice* record = FindDevice(device);
    if (record == nullptr || button >= mvImplementation::InputDevice::kMaximumButtons)
    {
        return false;
    }
    return record->wentDownInUpdate[button] != 0;
}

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

} // namespace Unstable
} // namespace System
} // namespace Moravel
