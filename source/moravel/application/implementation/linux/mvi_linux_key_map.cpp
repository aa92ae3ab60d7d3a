/*
 * Translates X key symbols into key codes through a map that BuildKeyMap fills from two sources.
 * Runs of consecutive symbols (digits, keypad digits, letters, function keys) are computed by
 * AddRange, and the rest come from a table of pairs. The table is written last, so its row would
 * win if both sources named the same symbol. A symbol in neither source gets no entry, which a
 * lookup has to allow for.
 */
#include "moravel/application/implementation/linux/mvi_linux_key_map.h"

#include <X11/keysym.h>

namespace
{

using Moravel::Application::Key;

struct KeyMapEntry
{
    KeySym symbol;
    Key key;
};

// Several symbols may share one key, but a symbol should stand here only once: a later row
// silently overwrites an earlier one.
const KeyMapEntry kSingleEntries[] = {
    {XK_BackSpace, Key::Backspace},
    {XK_space, Key::Space},
    {XK_Escape, Key::Escape},
    {XK_Return, Key::Enter},
    {XK_Up, Key::UpArrow},
    {XK_Down, Key::DownArrow},
    {XK_Left, Key::LeftArrow},
    {XK_Right, Key::RightArrow},
    {XK_bracketleft, Key::LeftBracket},
    {XK_braceleft, Key::LeftBracket},
    {XK_bracketright, Key::RightBracket},
    {XK_braceright, Key::RightBracket},
    {XK_backslash, Key::Backslash},
    {XK_bar, Key::Backslash},
    {XK_grave, Key::Tilde},
    {XK_asciitilde, Key::Tilde},
    {XK_minus, Key::Minus},
    {XK_underscore, Key::Minus},
    {XK_equal, Key::Plus},
    {XK_plus, Key::Plus},
    // The shifted digit row.
    {XK_parenright, Key::Key0},
    {XK_exclam, Key::Key1},
    {XK_at, Key::Key2},
    {XK_numbersign, Key::Key3},
    {XK_dollar, Key::Key4},
    {XK_percent, Key::Key5},
    {XK_asciicircum, Key::Key6},
    {XK_ampersand, Key::Key7},
    {XK_asterisk, Key::Key8},
    {XK_parenleft, Key::Key9},
    {XK_comma, Key::Comma},
    {XK_less, Key::Comma},
    {XK_period, Key::Period},
    {XK_greater, Key::Period},
    {XK_slash, Key::Slash},
    {XK_question, Key::Slash},
    {XK_semicolon, Key::Colon},
    {XK_colon, Key::Colon},
    {XK_apostrophe, Key::Quote},
    {XK_quotedbl, Key::Quote},
    {XK_Num_Lock, Key::NumberLock},
    {XK_Caps_Lock, Key::CapsLock},
    {XK_Scroll_Lock, Key::ScrollLock},
    {XK_Pause, Key::Pause},
    {XK_Insert, Key::Insert},
    {XK_Delete, Key::Delete},
    {XK_Home, Key::Home},
    {XK_End, Key::End},
    {XK_Prior, Key::PageUp},
    {XK_Next, Key::PageDown},
    // The keypad with Num Lock off.
    {XK_KP_Insert, Key::Numpad0},
    {XK_KP_End, Key::Numpad1},
    {XK_KP_Down, Key::Numpad2},
    {XK_KP_Next, Key::Numpad3},
    {XK_KP_Left, Key::Numpad4},
    {XK_KP_Begin, Key::Numpad5},
    {XK_KP_Right, Key::Numpad6},
    {XK_KP_Home, Key::Numpad7},
    {XK_KP_Up, Key::Numpad8},
    {XK_KP_Prior, Key::Numpad9},
    {XK_KP_Delete, Key::NumpadPeriod},
    {XK_KP_Decimal, Key::NumpadPeriod},
    {XK_KP_Divide, Key::NumpadDivide},
    {XK_KP_Multiply, Key::NumpadMultiply},
    {XK_KP_Subtract, Key::NumpadSubtract},
    {XK_KP_Add, Key::NumpadAdd},
    {XK_KP_Enter, Key::NumpadEnter},
    {XK_Tab, Key::Tab},
    {XK_Shift_L, Key::LeftShift},
    {XK_Shift_R, Key::RightShift},
    {XK_Control_L, Key::LeftControl},
    {XK_Control_R, Key::RightControl},
    {XK_Alt_L, Key::LeftAlt},
    {XK_Alt_R, Key::RightAlt},
};

// Relies on both sides being consecutive: the symbols from first and the Key values from firstKey.
// With XK_A and Key::A, i = 2 stores the value Key::A + 2 under XK_C. Reordering the Key values
// within a run would break the mapping without a compile error.
void AddRange(mvImplementation::LinuxKeyMap& keyMap, KeySym first, int count, int firstKey)
{
    for (int i = 0; i < count; ++i)
    {
        keyMap[first + static_cast<KeySym>(i)] = static_cast<Key>(firstKey + i);
    }
}

} // namespace

namespace mvImplementation
{

void BuildKeyMap(LinuxKeyMap& keyMap)
{
    keyMap.clear();
    AddRange(keyMap, XK_0, 10, Key::Key0);
    AddRange(keyMap, XK_KP_0, 10, Key::Numpad0);
    AddRange(keyMap, XK_A, 26, Key::A);
    // Both cases of a letter lead to one key, so letting go of Shift before the letter still
    // releases the key that was pressed.
    AddRange(keyMap, XK_a, 26, Key::A);
    AddRange(keyMap, XK_F1, 12, Key::F1);
    for (const KeyMapEntry& entry : kSingleEntries)
    {
        keyMap[entry.symbol] = entry.key;
    }
}

} // namespace mvImplementation
