#pragma once

// Binding strings: how the settings file, the settings screen and the car controllers write an input.
//   key                 a long key name                              "UpArrow", "R", "Numpad0"
//   gamepad button      "j" device "_" button                        "j0_5"
//   gamepad axis        "axis" device "_" axis, "-" or "+" for a half "axis0_3", "axis0_1-"
//   standard button     "pad" [device] "_" name                      "pad_a", "pad_start", "pad1_dpup"
//   standard axis       "pad" [device] "_" name, "-" or "+" for a     "pad_righttrigger", "pad_leftx-"
//                       stick's half                                 "pad_lefty"
// Raw buttons and axes ("j", "axis") are numbered as the kernel's joystick nodes number them, on any pad;
// the standard names (mvu_gamepad_layout.h) read pads the mapping database knows. A standard binding
// without a device number reads every such pad. A raw binding may name the pad it belongs to after an "@"
// ("j1_7@03000000...0000/Pad name", pad_identity.h): it then reads that pad in whichever slot it is, and its
// device number only says where the pad was when it was bound; one without reads the numbered slot. Device and button or axis numbers are decimal and read
// whole. Gamepads are the input devices 0 to 7 and raw buttons and axes are numbered 0 to 255: a text
// outside that ("j10_5", "axis0_256", "j0_5x") binds nothing.

#include "moravel/core/mv_types.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/system/unstable/mvu_gamepad_layout.h"

#include <string>

namespace Vantorra
{

struct ParsedBinding
{
    enum Kind
    {
        Unbound,
        Key,
        RawButton,
        RawAxis,
        PadButton,
        PadAxis,
    };
    Kind kind = Unbound;
    Moravel::Core::int32 key = 110;
    // 0 to 7, or the input layer's any-device number for a standard binding without one.
    Moravel::Core::uint8 device = 0;
    // The raw number, or the PadButton or PadAxis.
    Moravel::Core::uint8 index = 0;
    // Axes: 0 the whole axis, -1 or 1 one half.
    int half = 0;
    // Raw bindings: the identity of the pad they belong to, empty for the numbered slot.
    std::string owner;
};

// False, with out an Unbound binding, when the text is no binding.
bool ParseBinding(const std::string& binding, ParsedBinding& out);

// True when the text begins with "axis".
bool IsAxisBinding(const std::string& binding);
// True for an axis bound whole (raw or standard, not a half or a trigger): what inverting applies to.
bool IsWholeAxisBinding(const std::string& binding);
// True for any axis, half or trigger.
bool IsAnyAxisBinding(const std::string& binding);
// True for a binding that reads a gamepad (raw or standard).
bool IsGamepadBinding(const std::string& binding);

// What the settings screen shows: the short key name for a long key name, "Button 7" or "Axis 5" for raw
// numbers (with "Pad 2" before them for devices other than the first), the name a pad of that family
// gives a standard input ("Right trigger", "Left stick left", "Cross"), "Needs binding" for a standard input
// with the Unknown family (a pad the mapping database does not know reads none), "---" for anything else.
extern const char* const kNeedsBinding;
std::string GetBindingDisplayName(const std::string& binding, Moravel::System::Unstable::PadFamily family =
                                                                  Moravel::System::Unstable::PadFamily::Xbox);

// A registered input action bound as the text says; a text of none of the forms, or naming a device or
// index out of range, gives an action without a binding. The invert flag applies to whole axes only.
Moravel::Game::InputAction CreateInputActionFromBinding(const std::string& binding, bool invert);

// How an action reads the axes bound to it.
enum class AxisReading
{
    // As the binding says.
    AsBound,
    // Halves and triggers as the low or high side of a centred axis (the steering converters read one
    // side of a centred axis).
    LowSide,
    HighSide,
};

// Adds the binding's input to an action; nothing for a text that is no binding.
void AddBindingToAction(Moravel::Game::InputAction& action, const std::string& binding, bool invert,
                        AxisReading reading = AxisReading::AsBound);

// The parsed input itself, on the device it names (an owner is not looked up).
void AddParsedBinding(Moravel::Game::InputAction& action, const ParsedBinding& parsed, bool invert,
                      AxisReading reading = AxisReading::AsBound);

// "j" + device + "_" + button and "axis" + device + "_" + axis, in decimal.
std::string GetButtonBindingName(Moravel::Core::uint8 device, Moravel::Core::uint8 button);
std::string GetAxisBindingName(Moravel::Core::uint8 device, Moravel::Core::uint8 axis);
// "axis" device "_" axis followed by "-" or "+".
std::string GetAxisHalfBindingName(Moravel::Core::uint8 device, Moravel::Core::uint8 axis, int half);
// "pad_" + name, for every pad with the standard layout; "-" or "+" for a stick's half.
std::string GetPadButtonBindingName(Moravel::System::Unstable::PadButton button);
std::string GetPadAxisBindingName(Moravel::System::Unstable::PadAxis axis, int half);

// A raw binding with the identity of the pad it belongs to; the binding unchanged for an empty identity.
std::string WithPadOwner(const std::string& binding, const std::string& identity);
// The binding without its owner, and the owner (empty for none).
std::string WithoutPadOwner(const std::string& binding);
std::string GetPadOwner(const std::string& binding);

// Whether the text is a binding the game can use as it stands: exactly the texts that bind an input.
bool IsValidBinding(const std::string& binding);

} // namespace Vantorra
