#pragma once

// Binding strings: how the settings file, the settings screen and the car controllers write an input.
//   key             a long key name                     "UpArrow", "R", "Numpad0"
//   gamepad button  "j" device "_" button               "j0_5"
//   gamepad axis    "axis" device "_" axis              "axis0_3"
// Device and button or axis numbers are decimal and read whole. Gamepads are the input devices 0 to 7 and
// buttons and axes are numbered 0 to 255: a text outside that ("j10_5", "axis0_256", "j0_5x") binds nothing.

#include "moravel/core/mv_types.h"
#include "moravel/game/mv_input_action.h"

#include <string>

namespace Vantorra
{

// True when the text begins with "axis".
bool IsAxisBinding(const std::string& binding);

// What the settings screen shows: the short key name for a long key name, a button or axis binding as it
// stands, "---" for anything else.
std::string GetBindingDisplayName(const std::string& binding);

// A registered input action bound as the text says; a text of none of the forms, or naming a device or
// index out of range, gives an action without a binding. The invert flag applies to axes only.
Moravel::Game::InputAction CreateInputActionFromBinding(const std::string& binding, bool invert);

// "j" + device + "_" + button and "axis" + device + "_" + axis, in decimal.
std::string GetButtonBindingName(Moravel::Core::uint8 device, Moravel::Core::uint8 button);
std::string GetAxisBindingName(Moravel::Core::uint8 device, Moravel::Core::uint8 axis);

// Whether the text is a binding the game can use as it stands: a long key name, or "j" or "axis" followed by
// a device 0 to 7, "_" and a number 0 to 255 (decimal digits only): exactly the texts that bind an input.
bool IsValidBinding(const std::string& binding);

} // namespace Vantorra
