/*
 * Turns binding texts into parsed inputs and back, and attaches those inputs to actions.
 * ParseBinding is the one full reader of the text forms; the display name and AddBindingToAction
 * both go through it, so a form it refuses binds nothing. AddBindingToAction first replaces an
 * owner by the slots where that pad is now, then AddParsedBinding picks the action's call for the
 * kind of input. The name builders write the forms that the parser reads, so a change on one side
 * needs the same change on the other.
 */
#include "game/input_bindings.h"

#include "game/key_names.h"
#include "game/pad_identity.h"
#include "game/pad_names.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"

namespace
{

using Moravel::Core::uint8;
using Moravel::System::Unstable::InputDeviceManager;
namespace Pads = Moravel::System::Unstable;

bool StartsWith(const std::string& text, const char* prefix)
{
    // compare cuts the range to the text's length, so a text shorter than the prefix is simply
    // unequal.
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
        // Checking after each digit keeps the value far from overflow, however long the text: with
        // limit 255, "256" stops at 25 * 10 + 6. Leading zeros pass, so "007" reads as 7.
        if (value > limit)
        {
            return false;
        }
    }
    return true;
}

// A final "-" or "+" names a half; the end is moved before it.
int ReadHalf(const std::string& text, std::string::size_type& end)
{
    // For "axis0_1-" the end moves from 8 to 7, which leaves just the "1" after the separator for
    // the number.
    if (end > 0 && (text[end - 1] == '-' || text[end - 1] == '+'))
    {
        --end;
        return text[end] == '-' ? -1 : 1;
    }
    return 0;
}

// prefix, a device 0 to kPadCount - 1, "_", a button or axis 0 to 255, each number read whole, nothing after
// it (but a half's sign for an axis). Gamepads are the input devices 0 to kPadCount - 1; a text naming any
// other device, or one whose numbers do not stand alone, names no input.
bool ReadRawBinding(const std::string& binding, const char* prefix, bool axis, Vantorra::ParsedBinding& out)
{
    const std::string::size_type length = std::char_traits<char>::length(prefix);
    if (!StartsWith(binding, prefix))
    {
        return false;
    }
    const std::string::size_type separator = binding.find('_', length);
    std::string::size_type end = binding.size();
    // The sign comes off before the index is read, because ReadDecimal takes digits only. A
    // button's sign stays in the text, so "j0_5-" is refused.
    const int half = axis ? ReadHalf(binding, end) : 0;
    int deviceValue = 0;
    int indexValue = 0;
    if (std::string::npos == separator ||
        !ReadDecimal(binding, length, separator, Pads::kPadCount - 1, deviceValue) ||
        !ReadDecimal(binding, separator + 1, end, 255, indexValue))
    {
        return false;
    }
    // Written only after both numbers have been read, so a failed try leaves out as it was for the
    // next reader that ParseBinding tries.
    out.kind = axis ? Vantorra::ParsedBinding::RawAxis : Vantorra::ParsedBinding::RawButton;
    out.device = static_cast<uint8>(deviceValue);
    out.index = static_cast<uint8>(indexValue);
    out.half = half;
    return true;
}

// "pad", an optional device 0 to kPadCount - 1, "_", a standard name; a stick's half has its sign after the
// name.
bool ReadPadBinding(const std::string& binding, Vantorra::ParsedBinding& out)
{
    if (!StartsWith(binding, "pad"))
    {
        return false;
    }
    const std::string::size_type separator = binding.find('_', 3);
    // Stays the any-device number when nothing stands between "pad" and "_", as in "pad_a". In
    // "pad1_dpup" the separator is at 4, so the "1" is read and replaces it.
    int deviceValue = InputDeviceManager::AnyDevice();
    if (std::string::npos == separator ||
        (separator > 3 && !ReadDecimal(binding, 3, separator, Pads::kPadCount - 1, deviceValue)))
    {
        return false;
    }
    std::string::size_type end = binding.size();
    const int half = ReadHalf(binding, end);
    const std::string name = binding.substr(separator + 1, end - separator - 1);
    Pads::PadButton button = Pads::PadA;
    Pads::PadAxis axis = Pads::PadLeftX;
    // Buttons have no halves, so a sign rules out the button names. A trigger has no halves either
    // and is refused with a sign: "pad_leftx-" is half a stick axis, "pad_righttrigger-" is no
    // binding.
    if (0 == half && Pads::FindPadButton(name.c_str(), button))
    {
        out.kind = Vantorra::ParsedBinding::PadButton;
        out.index = button;
    }
    else if (Pads::FindPadAxis(name.c_str(), axis) && (0 == half || !Pads::IsPadTrigger(axis)))
    {
        out.kind = Vantorra::ParsedBinding::PadAxis;
        out.index = axis;
    }
    else
    {
        return false;
    }
    out.device = static_cast<uint8>(deviceValue);
    out.half = half;
    return true;
}

std::string HalfSuffix(int half)
{
    return half < 0 ? "-" : (half > 0 ? "+" : "");
}

// "Pad 2 " before the names of inputs of a device other than the first; none for a binding that belongs to
// a pad, which reads it in any slot.
std::string DevicePrefix(const Vantorra::ParsedBinding& parsed)
{
    if (!parsed.owner.empty() || 0 == parsed.device || InputDeviceManager::AnyDevice() == parsed.device)
    {
        return std::string();
    }
    // Devices count from 0 and the names shown from 1, so device 1 gives "Pad 2 ".
    return "Pad " + std::to_string(parsed.device + 1) + " ";
}

// "Button 7", "Axis 1-", or "Pad 2 button 7" for another pad than the first.
std::string RawDisplayName(const Vantorra::ParsedBinding& parsed)
{
    const bool button = Vantorra::ParsedBinding::RawButton == parsed.kind;
    const std::string prefix = DevicePrefix(parsed);
    const std::string what =
        prefix.empty() ? (button ? "Button " : "Axis ") : prefix + (button ? "button " : "axis ");
    return what + std::to_string(parsed.index) + HalfSuffix(parsed.half);
}

// The side as the number AddParsedBinding hands to the action: -1 for low, 1 for high, 0 when the
// axis is read as its binding says.
int CentredSide(Vantorra::AxisReading reading)
{
    switch (reading)
    {
    case Vantorra::AxisReading::LowSide:
        return -1;
    case Vantorra::AxisReading::HighSide:
        return 1;
    default:
        return 0;
    }
}

} // namespace

const char* const Vantorra::kNeedsBinding = "Needs binding";

// Tries the forms in turn: a key's long name, raw numbers with an owner, then raw numbers or a
// standard name without one. The result is reset first, so nothing of an earlier parse, such as
// its owner, remains in it.
bool Vantorra::ParseBinding(const std::string& binding, ParsedBinding& out)
{
    out = ParsedBinding();
    if (const KeyNameEntry* entry = FindKeyByLongName(binding))
    {
        out.kind = ParsedBinding::Key;
        out.key = entry->key;
        return true;
    }
    // The first "@" ends the numbers, so an owner may itself hold "@" or "_" without disturbing
    // them. "j1_7@id" gives device 1, button 7 and owner "id", while "j1_7@" and "pad_a@id" are
    // refused.
    const std::string::size_type at = binding.find('@');
    if (std::string::npos != at)
    {
        // Only raw numbers belong to a pad; the owner is never empty.
        const std::string raw = binding.substr(0, at);
        if (at + 1 < binding.size() &&
            (ReadRawBinding(raw, "axis", true, out) || ReadRawBinding(raw, "j", false, out)))
        {
            out.owner = binding.substr(at + 1);
            return true;
        }
        out = ParsedBinding();
        return false;
    }
    if (ReadRawBinding(binding, "axis", true, out) || ReadRawBinding(binding, "j", false, out) ||
        ReadPadBinding(binding, out))
    {
        return true;
    }
    out = ParsedBinding();
    return false;
}

// Looks at the beginning alone and does not parse, so a true here does not mean that the text
// binds an input; IsAnyAxisBinding answers that.
bool Vantorra::IsAxisBinding(const std::string& binding)
{
    return StartsWith(binding, "axis");
}

bool Vantorra::IsWholeAxisBinding(const std::string& binding)
{
    ParsedBinding parsed;
    if (!ParseBinding(binding, parsed) || 0 != parsed.half)
    {
        return false;
    }
    // A trigger has half 0 too, so it needs its own test: "axis0_3" and "pad_lefty" are whole
    // axes, "pad_righttrigger" is not.
    return ParsedBinding::RawAxis == parsed.kind ||
           (ParsedBinding::PadAxis == parsed.kind &&
            !Pads::IsPadTrigger(static_cast<Pads::PadAxis>(parsed.index)));
}

bool Vantorra::IsAnyAxisBinding(const std::string& binding)
{
    ParsedBinding parsed;
    return ParseBinding(binding, parsed) &&
           (ParsedBinding::RawAxis == parsed.kind || ParsedBinding::PadAxis == parsed.kind);
}

bool Vantorra::IsGamepadBinding(const std::string& binding)
{
    ParsedBinding parsed;
    return ParseBinding(binding, parsed) && ParsedBinding::Key != parsed.kind;
}

std::string Vantorra::GetBindingDisplayName(const std::string& binding, Pads::PadFamily family)
{
    ParsedBinding parsed;
    if (!ParseBinding(binding, parsed))
    {
        return "---";
    }
    switch (parsed.kind)
    {
    case ParsedBinding::Key:
        return GetKeyShortName(static_cast<Moravel::Application::Key>(parsed.key));
    case ParsedBinding::RawButton:
    case ParsedBinding::RawAxis:
        return RawDisplayName(parsed);
    case ParsedBinding::PadButton:
    case ParsedBinding::PadAxis:
        // Only pads with the standard layout read these.
        if (Pads::PadFamily::Unknown == family)
        {
            return kNeedsBinding;
        }
        break;
    default:
        return "---";
    }
    // Only the two standard kinds get here, with a known family; the other cases have returned
    // above.
    if (ParsedBinding::PadButton == parsed.kind)
    {
        return DevicePrefix(parsed) +
               GetPadButtonDisplayName(static_cast<Pads::PadButton>(parsed.index), family);
    }
    return DevicePrefix(parsed) +
           GetPadAxisDisplayName(static_cast<Pads::PadAxis>(parsed.index), parsed.half, family);
}

void Vantorra::AddBindingToAction(Moravel::Game::InputAction& action, const std::string& binding, bool invert,
                                  AxisReading reading)
{
    ParsedBinding parsed;
    if (!ParseBinding(binding, parsed))
    {
        return;
    }
    if (!parsed.owner.empty())
    {
        // Every slot that holds the pad now; none when it is not connected.
        for (int slot = 0; slot < InputDeviceManager::kMaximumDevices; ++slot)
        {
            if (IsPadOfIdentity(static_cast<uint8>(slot), parsed.owner))
            {
                // The copy keeps kind, index and half and takes the slot found as its device:
                // "j1_7@id" with the pad now in slot 3 reads button 7 of device 3.
                ParsedBinding there = parsed;
                there.device = static_cast<uint8>(slot);
                AddParsedBinding(action, there, invert, reading);
            }
        }
        return;
    }
    AddParsedBinding(action, parsed, invert, reading);
}

void Vantorra::AddParsedBinding(Moravel::Game::InputAction& action, const ParsedBinding& parsed, bool invert,
                                AxisReading reading)
{
    const int centred = CentredSide(reading);
    switch (parsed.kind)
    {
    case ParsedBinding::Key:
        action.AddKeyBinding(static_cast<Moravel::Application::Key>(parsed.key));
        break;
    case ParsedBinding::RawButton:
        action.AddButtonBinding(parsed.device, parsed.index);
        break;
    case ParsedBinding::RawAxis:
        // Invert goes with a whole axis only, the side with a half only: "axis0_1-" read as
        // HighSide passes half -1 and side 1, and its invert flag is ignored.
        if (0 == parsed.half)
        {
            action.AddAxisBinding(parsed.device, parsed.index, invert);
        }
        else
        {
            action.AddAxisHalfBinding(parsed.device, parsed.index, parsed.half, centred);
        }
        break;
    case ParsedBinding::PadButton:
        action.AddPadButtonBinding(parsed.device, static_cast<Pads::PadButton>(parsed.index));
        break;
    case ParsedBinding::PadAxis:
    {
        const Pads::PadAxis axis = static_cast<Pads::PadAxis>(parsed.index);
        // Inverting turns a whole axis around; a half or a trigger at rest would read as pressed.
        const bool whole = 0 == parsed.half && !Pads::IsPadTrigger(axis);
        // Invert and side exclude each other here as well: a whole stick axis gets the flag and
        // side 0, a half or a trigger gets the side and no inverting.
        action.AddPadAxisBinding(parsed.device, axis, parsed.half, whole && invert, whole ? 0 : centred);
        break;
    }
    // An Unbound input leaves the action as it was.
    default:
        break;
    }
}

Moravel::Game::InputAction Vantorra::CreateInputActionFromBinding(const std::string& binding, bool invert)
{
    Moravel::Game::InputAction action;
    AddBindingToAction(action, binding, invert);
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

// Half 0 adds no sign and so names the whole axis; device 0, axis 1, half -1 gives "axis0_1-".
std::string Vantorra::GetAxisHalfBindingName(uint8 device, uint8 axis, int half)
{
    return GetAxisBindingName(device, axis) + HalfSuffix(half);
}

std::string Vantorra::GetPadButtonBindingName(Pads::PadButton button)
{
    const char* name = Pads::GetPadButtonName(button);
    // A button without a name gives an empty text, not a bare "pad_".
    return name != nullptr ? std::string("pad_") + name : std::string();
}

std::string Vantorra::GetPadAxisBindingName(Pads::PadAxis axis, int half)
{
    const char* name = Pads::GetPadAxisName(axis);
    if (name == nullptr)
    {
        return std::string();
    }
    // A trigger's half is dropped, because ReadPadBinding refuses a trigger with a sign and the
    // name could not be read back.
    return std::string("pad_") + name + (Pads::IsPadTrigger(axis) ? std::string() : HalfSuffix(half));
}

bool Vantorra::IsValidBinding(const std::string& binding)
{
    ParsedBinding parsed;
    return ParseBinding(binding, parsed);
}

std::string Vantorra::WithPadOwner(const std::string& binding, const std::string& identity)
{
    // An owner already there is removed first, so the text never gets a second one: "j1_7@a" with
    // identity "b" becomes "j1_7@b".
    return identity.empty() ? binding : WithoutPadOwner(binding) + "@" + identity;
}

std::string Vantorra::WithoutPadOwner(const std::string& binding)
{
    // Without an "@" find gives npos, and substr then returns the whole text.
    return binding.substr(0, binding.find('@'));
}

std::string Vantorra::GetPadOwner(const std::string& binding)
{
    // Cuts at the first "@", as ParseBinding does, so both agree on where the owner begins.
    const std::string::size_type at = binding.find('@');
    return std::string::npos == at ? std::string() : binding.substr(at + 1);
}
