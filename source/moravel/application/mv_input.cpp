#include "moravel/application/mv_input.h"

#include "moravel/application/implementation/mvi_platform.h"
#include "moravel/system/mv_input_events.h"

#include <cstring>

namespace
{

using Moravel::Application::Key;
using Moravel::Application::KeyCount;
using Moravel::System::InputEvent;
using Moravel::System::InputEventSource;

const int kWheelUnitsPerNotch = 120;

// What the frame reads (current and previous pass), each key's place in the event log, and the keys as
// their latest events left them.
unsigned char sCurrentKeys[KeyCount];
unsigned char sPreviousKeys[KeyCount];
unsigned char sHeldKeys[KeyCount];
Moravel::System::InputEventCursor sKeyCursors[KeyCount];
// The pass's changes have been taken (by its first query).
bool sPassTaken = true;
Moravel::Core::uint64 sTakenUpTo = 0;
bool sClearOnFirstUpdate = true;

Moravel::Application::Input::TypedKey sTypedKeys[Moravel::Application::Input::kMostTypedKeysPerPass];
int sTypedKeyCount = 0;

int sMouseX = 0;
int sMouseY = 0;
int sPreviousMouseX = 0;
int sPreviousMouseY = 0;
int sWheelAccumulator = 0;
int sWheelDelta = 0;

bool IsDownIn(const unsigned char* table, const Key& key)
{
    return Moravel::Application::IsValidKey(key) && table[key] != 0;
}

Moravel::Core::uint8 CurrentModifiers()
{
    const bool shift = sHeldKeys[Key::LeftShift] != 0 || sHeldKeys[Key::RightShift] != 0 || sHeldKeys[Key::Shift] != 0;
    return static_cast<Moravel::Core::uint8>((shift ? Moravel::System::kInputEventShift : 0) |
                                             (sHeldKeys[Key::CapsLockModifier] != 0 ? Moravel::System::kInputEventCapsLock : 0));
}

void NoteTyped(const Key& key, Moravel::Core::uint8 modifiers)
{
    if (sTypedKeyCount == Moravel::Application::Input::kMostTypedKeysPerPass)
    {
        return;
    }
    sTypedKeys[sTypedKeyCount++] = {key, (modifiers & Moravel::System::kInputEventShift) != 0,
                                    (modifiers & Moravel::System::kInputEventCapsLock) != 0};
}

void RecordKey(const Key& key, bool down, Moravel::Core::uint8 modifiers)
{
    Moravel::System::InputEvents::Record(InputEventSource::Key, Moravel::System::kKeyboardDevice,
                                         static_cast<Moravel::Core::uint8>(key), down, modifiers);
}

// Each key's next change, or the key as it is. rollOver: the pass's first take; otherwise only keys that
// have not changed in this pass take one (events that came after the pass's first query).
void TakeChanges(bool rollOver)
{
    if (rollOver)
    {
        std::memcpy(sPreviousKeys, sCurrentKeys, sizeof(sCurrentKeys));
    }
    for (int key = 0; key < KeyCount; ++key)
    {
        if (!rollOver && sCurrentKeys[key] != sPreviousKeys[key])
        {
            continue;
        }
        const auto bitOf = [key](const InputEvent& event)
        {
            return static_cast<Moravel::Core::uint8>(event.source == InputEventSource::Key && event.code == key);
        };
        sCurrentKeys[key] = Moravel::System::TakeNextInputChange(sKeyCursors[key], bitOf, sHeldKeys[key]) ? 1 : 0;
    }
    sTakenUpTo = Moravel::System::InputEvents::GetLatestSequence();
}

// Once per pass, at its first query; again for events that came after it within the pass.
void TakePass()
{
    if (!sPassTaken)
    {
        sPassTaken = true;
        TakeChanges(true);
    }
    else if (sTakenUpTo != Moravel::System::InputEvents::GetLatestSequence())
    {
        TakeChanges(false);
    }
}

// The tables and every key's place in the log as they are now: all up.
void ForgetKeys()
{
    std::memset(sCurrentKeys, 0, sizeof(sCurrentKeys));
    std::memset(sPreviousKeys, 0, sizeof(sPreviousKeys));
    for (Moravel::System::InputEventCursor& cursor : sKeyCursors)
    {
        cursor = Moravel::System::StartInputEventCursor();
    }
}

} // namespace

namespace Moravel
{
namespace Application
{
namespace Input
{

void SetKeyDown(const Key& key)
{
    // A key already held (a repeat) is no new press.
    if (!IsValidKey(key) || sHeldKeys[key] != 0)
    {
        return;
    }
    sHeldKeys[key] = 1;
    const Core::uint8 modifiers = CurrentModifiers();
    RecordKey(key, true, modifiers);
    NoteTyped(key, modifiers);
}

void SetKeyUp(const Key& key)
{
    if (!IsValidKey(key) || sHeldKeys[key] == 0)
    {
        return;
    }
    sHeldKeys[key] = 0;
    RecordKey(key, false, CurrentModifiers());
}

void OnMouseMove(int x, int y)
{
    sMouseX = x;
    sMouseY = y;
}

void OnMouseWheel(int delta)
{
    sWheelAccumulator += delta;
    sWheelDelta = delta;
}

void UpdateInputState()
{
    if (sClearOnFirstUpdate)
    {
        sClearOnFirstUpdate = false;
        std::memset(sHeldKeys, 0, sizeof(sHeldKeys));
        ForgetKeys();
    }
    // A pass nobody asked about still rolls the tables over.
    TakePass();
    sPassTaken = false;
    sWheelDelta = 0;
    sPreviousMouseX = sMouseX;
    sPreviousMouseY = sMouseY;
    sTypedKeyCount = 0;
    // Whole notches are consumed each frame; a partial remainder from a
    // high-resolution wheel carries over (C++ % keeps the sign).
    sWheelAccumulator %= kWheelUnitsPerNotch;
}

void ClearInputState()
{
    // The releases go into the log, so every poller sees each held key let go.
    for (int key = 0; key < KeyCount; ++key)
    {
        SetKeyUp(static_cast<Key>(key));
    }
    ForgetKeys();
    // Keys that go down after this count in the pass (the next query takes them).
    sPassTaken = false;
    sTypedKeyCount = 0;
}

bool IsKeyDown(const Key& key)
{
    TakePass();
    return IsDownIn(sCurrentKeys, key);
}

bool IsKeyPressed(const Key& key)
{
    TakePass();
    return IsDownIn(sCurrentKeys, key) && !IsDownIn(sPreviousKeys, key);
}

bool IsKeyReleased(const Key& key)
{
    TakePass();
    return !IsDownIn(sCurrentKeys, key) && IsDownIn(sPreviousKeys, key);
}

bool IsKeyHeld(const Key& key)
{
    return IsDownIn(sHeldKeys, key);
}

int GetTypedKeyCount()
{
    return sTypedKeyCount;
}

TypedKey GetTypedKey(int index)
{
    return (index >= 0 && index < sTypedKeyCount) ? sTypedKeys[index] : TypedKey{InvalidKey, false, false};
}

void GetMousePosition(int& x, int& y)
{
    x = sMouseX;
    y = sMouseY;
}

bool GetMouseMovement(int& dx, int& dy)
{
    dx = sMouseX - sPreviousMouseX;
    dy = sMouseY - sPreviousMouseY;
    return dx != 0 || dy != 0;
}

void SetMousePosition(int x, int y)
{
    mvImplementation::SetMousePosition(x, y);
}

int GetMouseWheelSteps()
{
    return sWheelAccumulator / kWheelUnitsPerNotch;
}

float GetMouseWheelDelta()
{
    return static_cast<float>(sWheelDelta) / 120.0f;
}

} // namespace Input
} // namespace Application
} // namespace Moravel
