#pragma once

// The X id of the game's window while it is open (0 otherwise), for windows of the same program that belong
// to it, such as a message window shown above it.

#include <X11/Xlib.h>

namespace mvImplementation
{

Window GetOpenApplicationWindow();

} // namespace mvImplementation
