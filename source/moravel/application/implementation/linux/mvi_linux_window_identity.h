#pragma once

// What a window manager, a task bar and a desktop's launcher read from a window to tell which program it
// belongs to and what to call it: WM_CLASS, _NET_WM_PID, WM_CLIENT_MACHINE, _NET_WM_ICON and the input hint,
// and the names (WM_NAME and WM_ICON_NAME in the old encodings beside _NET_WM_NAME and _NET_WM_ICON_NAME in
// UTF-8). Set on a window before it is first mapped: a desktop that saw a window without them matches it to
// no program, and some never look again.

#include <X11/Xlib.h>
#include <string>

namespace mvImplementation
{

// The program's class (mv_window_identity.h), process, machine, icons and input hint.
void DescribeProgramWindow(Display* display, Window window);
void SetWindowNames(Display* display, Window window, const std::string& title);

} // namespace mvImplementation
