#include "game/input_bindings.h"

#include "game/key_names.h"

namespace
{

using Moravel::Core::uint8;

bool StartsWith(const std::string& text, const char* prefix)
{
    return 0 == text.compare(0, std::char_traits<char>::length(prefix), prefix);
}

// A whole decimal number of the text between begin and end (digits only, at least one), no larger than
// the limit.
bool ReadDecimal(const std::string& text, std::string::size_type begin, std::string::size_type end, int limit,
                 int& value)
{
    if (begin >= end)
    {
        return false;
    }
    value = 0;
    for (std::string::size_type index = begin; index < end; ++index)
    {
        const char digit = text[index];
        if (digit < '0' || digit > '9')
        {
            return false;
        }
        value = value * 10 + (digit - '0');
        if (value > limit)
        {
            return false;
        }
    }
    return true;
}

// prefix, a device 0 to 7, "_", a button or axis 0 to 255, each number read whole, nothing after it.
// Gamepads are the input devices 0 to 7; a text naming any other device, or one whose numbers do not
// stand alone, names no input.
bool ReadDeviceBinding(const std::string& binding, const char* prefix, uint8& device, uint8& index)
{
    const std::string::size_type length = std::char_traits<char>::length(prefix);
    if (!StartsWith(binding, prefix))
    {
        return false;
    }
    const std::string::size_type separator = binding.find('_', length);
    int deviceValue = 0;
    int indexValue = 0;
    if (std::string::npos == separator || !ReadDecimal(binding, length, separator, 7, deviceValue) ||
        !ReadDecimal(binding, separator + 1, binding.size(), 255, indexValue))
    {
        return false;
    }
    device = static_cast<uint8>(deviceValue);
    index = static_cast<uint8>(indexValue);
    return true;
}

} // namespace

bool Vantorra::IsAxisBinding(const std::string& binding)
{
    return StartsWith(binding, "axis");
}

std::string Vantorra::GetBindingDisplayName(const std::string& binding)
{
    if (const KeyNameEntry* entry = FindKeyByLongName(binding))
    {
        return entry->shortName;
    }
    if (StartsWith(binding, "j") || IsAxisBinding(binding))
    {
        return binding;
    }
    return "---";
}

Moravel::Game::InputAction Vantorra::CreateInputActionFromBinding(const std::string& binding, bool invert)
{
    Moravel::Game::InputAction action;
    if (const KeyNameEntry* entry = FindKeyByLongName(binding))
    {
        action.AddKeyBinding(static_cast<Moravel::Application::Key>(entry->key));
    }
    uint8 device = 0;
    uint8 index = 0;
    if (ReadDeviceBinding(binding, "axis", device, index))
    {
        action.AddAxisBinding(device, index, invert);
    }
    else if (ReadDeviceBinding(binding, "j", device, index))
    {
        action.AddButtonBinding(device, index);
    }
    return action;
}

std::string Vantorra::GetButtonBindingName(uint8 device, uint8 button)
{
    return "j" + std::to_string(device) + "_" + std::to_string(button);
}

std::string Vantorra::GetAxisBindingName(uint8 device, uint8 axis)
{
    return "axis" + std::to_string(device) + "_" + std::to_string(axis);
}

bool Vantorra::IsValidBinding(const std::string& binding)
{
    uint8 device = 0;
    uint8 index = 0;
    return nullptr != FindKeyByLongName(binding) || ReadDeviceBinding(binding, "axis", device, index) ||
           ReadDeviceBinding(binding, "j", device, index);
}
