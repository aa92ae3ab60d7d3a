#pragma once

// The names of keys and mouse buttons: a short name for display ("Up", "NP0", "LMB") and a long name that
// input bindings and the settings file use ("UpArrow", "Numpad0", "LeftMouse"). The table holds one entry for
// every key code 0 to 109; names are unique and compared byte for byte.

#include "moravel/application/mv_key.h"
#include "moravel/core/mv_types.h"

#include <array>
#include <string>

namespace Vantorra
{

struct KeyNameEntry
{
    Moravel::Core::int32 key;
    std::string shortName;
    std::string longName;
};

using KeyNameTable = std::array<KeyNameEntry, Moravel::Application::KeyCount>;

// The fixed table, built before the program's entry runs.
const KeyNameTable& GetKeyNameTable();

// "---" for a code without an entry.
std::string GetKeyShortName(const Moravel::Application::Key& key);
// "InvalidKey" for a code without an entry.
std::string GetKeyLongName(const Moravel::Application::Key& key);
// InvalidKey (110) for a name that is not a long name of the table; letter case counts.
Moravel::Application::Key GetKeyFromLongName(const std::string& name);
// Null when the name is not a long name of the table.
const KeyNameEntry* FindKeyByLongName(const std::string& name);

} // namespace Vantorra
