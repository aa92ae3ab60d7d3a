#pragma once

// The X key symbols the window understands and the key codes they set.
// Shifted symbols map to the key that carries them on a US layout, so
// Shift+1 presses and releases key 1.

#include "moravel/application/mv_key.h"

#include <X11/Xlib.h>
#include <map>

namespace mvImplementation
{

using LinuxKeyMap = std::map<KeySym, Moravel::Application::Key>;

// Empties the map and fills it with all 158 entries.
void BuildKeyMap(LinuxKeyMap& keyMap);

} // namespace mvImplementation
