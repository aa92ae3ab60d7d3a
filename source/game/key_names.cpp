/*
 * Keeps one table of keys, each with a number, a short name and a long name, and searches it by
 * number or by long name. The table is built once, on the first call of GetKeyNameTable, and is
 * only read after that. Both searches walk the rows from the start and give null when none
 * matches; the functions that return a name or a key turn that null into a fixed text or
 * InvalidKey.
 */
#include "game/key_names.h"

namespace
{

using Moravel::Application::Key;

// Each row holds the key number, the short name and the long name. Bindings are written with the
// long name, so changing one makes settings saved with the old name unreadable. The numbers 0 to
// 109 occur once each but not in order (84 to 95 stand before 52), so a row's position is not its
// key number.
Vantorra::KeyNameTable BuildKeyNameTable()
{
    // clang-format off
    return {{
    {0, "0", "0"}, {1, "1", "1"}, {2, "2", "2"}, {3, "3", "3"}, {4, "4", "4"},
    {5, "5", "5"}, {6, "6", "6"}, {7, "7", "7"}, {8, "8", "8"}, {9, "9", "9"},
    {10, "NP0", "Numpad0"}, {11, "NP1", "Numpad1"}, {12, "NP2", "Numpad2"}, {13, "NP3", "Numpad3"},
    {14, "NP4", "Numpad4"}, {15, "NP5", "Numpad5"}, {16, "NP6", "Numpad6"}, {17, "NP7", "Numpad7"},
    {18, "NP8", "Numpad8"}, {19, "NP9", "Numpad9"},
    {20, "NP/", "NumpadDivide"}, {21, "NP*", "NumpadMultiply"}, {22, "NP-", "NumpadSubtract"},
    {23, "NP+", "NumpadAdd"}, {24, "NPEnter", "NumpadEnter"}, {25, "NP.", "NumpadPeriod"},
    {26, "A", "A"}, {27, "B", "B"}, {28, "C", "C"}, {29, "D", "D"}, {30, "E", "E"}, {31, "F", "F"},
    {32, "G", "G"}, {33, "H", "H"}, {34, "I", "I"}, {35, "J", "J"}, {36, "K", "K"}, {37, "L", "L"},
    {38, "M", "M"}, {39, "N", "N"}, {40, "O", "O"}, {41, "P", "P"}, {42, "Q", "Q"}, {43, "R", "R"},
    {44, "S", "S"}, {45, "T", "T"}, {46, "U", "U"}, {47, "V", "V"}, {48, "W", "W"}, {49, "X", "X"},
    {50, "Y", "Y"}, {51, "Z", "Z"},
    {84, "F1", "F1"}, {85, "F2", "F2"}, {86, "F3", "F3"}, {87, "F4", "F4"}, {88, "F5", "F5"},
    {89, "F6", "F6"}, {90, "F7", "F7"}, {91, "F8", "F8"}, {92, "F9", "F9"}, {93, "F10", "F10"},
    {94, "F11", "F11"}, {95, "F12", "F12"},
    {52, "Up", "UpArrow"}, {53, "Down", "DownArrow"}, {54, "Left", "LeftArrow"}, {55, "Right", "RightArrow"},
    {56, "Space", "Space"}, {57, "Backspace", "Backspace"}, {58, "Esc", "Escape"}, {59, "Enter", "Enter"},
    {60, "Tab", "Tab"}, {61, "Insert", "Insert"}, {62, "Delete", "Delete"}, {63, "PageUp", "PageUp"},
    {64, "PageDown", "PageDown"}, {65, "Home", "Home"}, {66, "End", "End"},
    {67, "LeftShift", "LeftShift"}, {68, "RightShift", "RightShift"}, {69, "Shift", "Shift"},
    {70, "LeftControl", "LeftControl"}, {71, "RightControl", "RightControl"}, {72, "Control", "Control"},
    {73, "LeftAlt", "LeftAlt"}, {74, "RightAlt", "RightAlt"}, {75, "Alt", "Alt"},
    {76, "CapsLock", "CapsLock"}, {79, "CapsLockModifier", "CapsLockModifier"},
    {77, "NumLock", "NumberLock"}, {80, "NumLockModifier", "NumberLockModifier"},
    {78, "ScrollLock", "ScrollLock"}, {81, "ScrollLockModifier", "ScrollLockModifier"},
    {82, "PrintScreen", "PrintScreen"}, {83, "Pause", "Pause"},
    {96, "~", "Tilde"}, {97, ",", "Comma"}, {98, ".", "Period"}, {99, "/", "Slash"}, {100, "\\", "Backslash"},
    {101, "-", "Minus"}, {102, "+", "Plus"}, {103, ":", "Colon"}, {104, "[", "LeftBracket"},
    {105, "]", "RightBracket"}, {106, "'", "Quote"},
    {107, "LMB", "LeftMouse"}, {108, "RMB", "RightMouse"}, {109, "Mouse3", "Mouse3"},
    }};
    // clang-format on
}

// Built on first use, so static initialisers elsewhere may look keys up too; this reference makes sure it
// exists before the program's entry runs.
const Vantorra::KeyNameTable& theKeyNameTable = Vantorra::GetKeyNameTable();

const Vantorra::KeyNameEntry* FindKeyByCode(const Key& key)
{
    // Searches by number, not by position: key 84 (F1) is in the 53rd row.
    for (const Vantorra::KeyNameEntry& entry : Vantorra::GetKeyNameTable())
    {
        if (entry.key == key)
        {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

const Vantorra::KeyNameTable& Vantorra::GetKeyNameTable()
{
    // Never changed or moved once built, so the entry pointers that the searches return stay good
    // while the program runs.
    static const KeyNameTable table = BuildKeyNameTable();
    return table;
}

std::string Vantorra::GetKeyShortName(const Key& key)
{
    const KeyNameEntry* entry = FindKeyByCode(key);
    // A number without a row gives "---", as does 110, the key a fresh ParsedBinding starts with.
    return (nullptr != entry) ? entry->shortName : std::string("---");
}

std::string Vantorra::GetKeyLongName(const Key& key)
{
    const KeyNameEntry* entry = FindKeyByCode(key);
    // No row has this long name, so the text does not read back as a key.
    return (nullptr != entry) ? entry->longName : std::string("InvalidKey");
}

// The match is exact, capitals included: "Numpad0" finds key 10, but "numpad0" and the short name
// "NP0" find nothing.
const Vantorra::KeyNameEntry* Vantorra::FindKeyByLongName(const std::string& name)
{
    for (const KeyNameEntry& entry : GetKeyNameTable())
    {
        if (entry.longName == name)
        {
            return &entry;
        }
    }
    return nullptr;
}

Key Vantorra::GetKeyFromLongName(const std::string& name)
{
    const KeyNameEntry* entry = FindKeyByLongName(name);
    return (nullptr != entry) ? static_cast<Key>(entry->key) : Moravel::Application::InvalidKey;
}
