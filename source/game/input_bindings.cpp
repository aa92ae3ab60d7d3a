#include "game/input_bindings.h"

#include "game/key_names.h"
#include "moravel/core/mv_string_conversion.h"
#include "moravel/math/mv_casts.h"

namespace
{

using Moravel::Core::uint8;

bool StartsWith(const std::string& text, const char* prefix)
{
    return 0 == text.compare(0, std::char_traits<char>::length(prefix), prefix);
}

// The number at the start of the text from the position on, kept to 8 bits as the binding reader does:
// a negative number is reported and keeps its low bits.
uint8 ReadIndexAt(const std::string& binding, std::string::size_type position)
{
    const int value = Moravel::Core::FromString<int>(binding.substr(position));
    return Moravel::Core::UnsignedCast<uint8>(value);
}

bool IsDecimalNumberUpTo255(const std::string& text)
{
    if (text.empty() || text.size() > 3)
    {
        return false;
    }
    int value = 0;
    for (const char digit : text)
    {
        if (digit < '0' || digit > '9')
        {
            return false;
        }
        value = value * 10 + (digit - '0');
    }
    return value <= 255;
}

// prefix, one device digit 0 to 7, "_", a number 0 to 255.
bool IsDeviceBinding(const std::string& binding, const char* prefix)
{
    const std::string::size_type length = std::char_traits<char>::length(prefix);
    if (!StartsWith(binding, prefix) || binding.size() < length + 3)
    {
        return false;
    }
    const char device = binding[length];
    return device >= '0' && device <= '7' && '_' == binding[length + 1] &&
           IsDecimalNumberUpTo255(binding.substr(length + 2));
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
    else if (IsAxisBinding(binding) && binding.size() >= 7)
    {
        const uint8 device = ReadIndexAt(binding, 4);
        const uint8 axis = ReadIndexAt(binding, 6);
        action.AddAxisBinding(device, axis, invert);
    }
    else if (StartsWith(binding, "j") && binding.size() >= 4)
    {
        const uint8 device = ReadIndexAt(binding, 1);
        const uint8 button = ReadIndexAt(binding, 3);
        action.AddButtonBinding(device, button);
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
    return nullptr != FindKeyByLongName(binding) || IsDeviceBinding(binding, "axis") ||
           IsDeviceBinding(binding, "j");
}
