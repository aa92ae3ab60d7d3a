#pragma once

// The X id of the game's window while it is open (0 otherwise), for windows of the same program that belong
// to it, such as a message window shown above it; and the program's own handlers of X errors, which every
// connection of the program shares.

#include <X11/Xlib.h>

namespace mvImplementation
{

Window GetOpenApplicationWindow();

// Every X error and a lost connection go to the program's own handlers from here on, never to Xlib's, which
// end the process through exit(): a failed request is logged, a lost connection ends the program with status
// 1 (saving first what needs no X call, unless a fatal error stopped saving). Later calls change nothing.
void InstallXErrorHandlers();

} // namespace mvImplementation
