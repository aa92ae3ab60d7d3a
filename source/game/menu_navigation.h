#pragma once

// The game's one interface input, which every menu scene reads, and the menu navigation actions that
// start-up installs in it: gamepad 0's buttons and the keyboard move the focus, activate and cancel.

#include "moravel/express/interface/mvx_interface_input.h"

namespace Vantorra
{

// The same object on every call, from before the program's entry runs until it exits.
MoravelExpress::Interface::Unstable::InterfaceInput& GetInterfaceInput();

// Up: button 0, Up, W. Down: button 1, Down, S. Left: button 2, Left, A. Right: button 3, Right, D.
// Activate: button 10, Space, Enter, Numpad Enter. Cancel: button 11, Escape.
void SetupMenuNavigationActions(MoravelExpress::Interface::Unstable::InterfaceInput& interfaceInput);

} // namespace Vantorra
