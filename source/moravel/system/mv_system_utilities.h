#pragma once

// Operating-system services of the framework: sleeping, the per-user configuration folder, the program's own
// folder and opening a web address in the desktop's browser. The clock, path and file functions live beside this file and are
// included here so that one include gives every system utility.

#include "moravel/core/mv_types.h"
#include "moravel/system/mv_clock.h"
#include "moravel/system/mv_file_utilities.h"
#include "moravel/system/mv_path_utilities.h"

#include <string>

namespace Moravel
{
namespace System
{

// Sleeps the whole time, also when a signal interrupts the sleep.
void Sleep(Core::uint32 milliseconds);

// "XDG_CONFIG_HOME" + "/" when set and not empty, else "HOME" + "/.config/", else the empty text.
// Creates nothing.
std::string GetUserConfigFolder();

// The folder that holds the running program's file (links resolved), ending in '/'; empty when the system
// cannot tell.
std::string GetProgramFolder();

// Whether OpenURL accepts the address: only http:// and https:// addresses are handed to the opener.
bool IsOpenableUrl(const std::string& url);

// Shows an http:// or https:// address in the desktop's browser through "/usr/bin/xdg-open", started
// directly (no shell) with the address as its only argument. Returns at once; any other address is refused
// with a log line.
void OpenURL(const std::string& url);

} // namespace System
} // namespace Moravel
