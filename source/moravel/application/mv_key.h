#pragma once

// Key codes shared by the key tables, the X key map and the input actions.
// Mouse buttons are keys too (107 to 109).

#include "moravel/core/mv_types.h"

namespace Moravel
{
namespace Application
{

// clang-format off
enum Key : Core::int32
{
    Key0 = 0, Key1, Key2, Key3, Key4, Key5, Key6, Key7, Key8, Key9,
    Numpad0 = 10, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
    NumpadDivide = 20, NumpadMultiply, NumpadSubtract, NumpadAdd, NumpadEnter, NumpadPeriod,
    A = 26, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    UpArrow = 52, DownArrow, LeftArrow, RightArrow,
    Space = 56, Backspace, Escape, Enter, Tab,
    Insert = 61, Delete, PageUp, PageDown, Home, End,
    LeftShift = 67, RightShift, Shift,
    LeftControl = 70, RightControl, Control,
    LeftAlt = 73, RightAlt, Alt,
    CapsLock = 76, NumberLock, ScrollLock,
    CapsLockModifier = 79, NumberLockModifier, ScrollLockModifier,
    PrintScreen = 82, Pause,
    F1 = 84, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Tilde = 96, Comma, Period, Slash, Backslash, Minus, Plus, Colon, LeftBracket, RightBracket, Quote,
    LeftMouse = 107, RightMouse, Mouse3,
    KeyCount = 110,
    InvalidKey = 110,
};
// clang-format on

// Codes from outside (bindings, settings, events) are checked with this before
// they index a key table.
inline bool IsValidKey(const Key& key)
{
    return key >= 0 && key < KeyCount;
}

} // namespace Application
} // namespace Moravel
