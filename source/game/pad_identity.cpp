/*
 * Builds the identity text afresh from whatever device the slot holds at each call, and keeps no
 * copy.
 */
#include "game/pad_identity.h"

#include "moravel/system/unstable/mvu_input_device_manager.h"

using Moravel::System::Unstable::InputDeviceManager;

std::string Vantorra::GetPadIdentity(Moravel::Core::uint8 device)
{
    const char* guid = InputDeviceManager::GetDeviceGuid(device);
    if (!InputDeviceManager::IsConnected(device) || '\0' == guid[0])
    {
        return std::string();
    }
    return std::string(guid) + "/" + InputDeviceManager::GetDeviceName(device);
}

bool Vantorra::IsPadOfIdentity(Moravel::Core::uint8 device, const std::string& identity)
{
    // Without the empty test, an empty identity would match every empty slot.
    return !identity.empty() && GetPadIdentity(device) == identity;
}
