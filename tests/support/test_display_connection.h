#pragma once

// Opens a connection to the tests' X display (DISPLAY). A server that is starting, busy or between clients
// can refuse a connection for a moment, so a refused connection is tried again for a few seconds before the
// test gives up; the reason then says which display was tried and what to check.

#include <X11/Xlib.h>
#include <string>

namespace VantorraTest
{

// The connection, or nullptr with the reason in error.
Display* OpenTestDisplay(std::string& error);

} // namespace VantorraTest
