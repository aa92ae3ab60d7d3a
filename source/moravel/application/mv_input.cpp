#include "moravel/application/mv_input.h"

#include "moravel/application/implementation/mvi_platform.h"

#include <cstring>

namespace
{

using Moravel::Application::Key;
using Moravel::Application::KeyCount;

const int kWheelUnitsPerNotch = 120;

// What the frame reads (current and previous pass), and the keys as their latest events left them. A key
// let go in the pass it went down in stays down in the current table until the next pass.
unsigned char sCurrentKeys[KeyCount];
unsigned char sPreviousKeys[KeyCount];
unsigned char sHeldKeys[KeyCount];
unsigned char sPressedThisPass[KeyCount];
Moravel::Core::uint32 sPressCounts[KeyCount];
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

void NoteTyped(const Key& key)
{
    if (sTypedKeyCount == Moravel::Application::Input::kMostTypedKeysPerPass)
    {
        return;
    }
    const bool shift = sHeldKeys[Key::LeftShift] != 0 || sHeldKeys[Key::RightShift] != 0 || sHeldKeys[Key::Shift] != 0;
    sTypedKeys[sTypedKeyCount++] = {key, shift, sHeldKeys[Key::CapsLockModifier] != 0};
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
    if (!IsValidKey(key))
    {
        return;
    }
    sCurrentKeys[key] = 1;
    // A key already held (a repeat) is no new press.
    if (sHeldKeys[key] == 0)
    {
        sHeldKeys[key] = 1;
        sPressedThisPass[key] = 1;
        ++sPressCounts[key];
        NoteTyped(key);
    }
}

void SetKeyUp(const Key& key)
{
    if (!IsValidKey(key))
    {
        return;
    }
    sHeldKeys[key] = 0;
    // Let go in the pass it went down in: the frame still sees the press, the next pass the release.
    if (sPressedThisPass[key] == 0)
    {
        sCurrentKeys[key] = 0;
    }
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
        std::memset(sCurrentKeys, 0, sizeof(sCurrentKeys));
        std::memset(sHeldKeys, 0, sizeof(sHeldKeys));
    }
    sWheelDelta = 0;
    sPreviousMouseX = sMouseX;
    sPreviousMouseY = sMouseY;
    std::memcpy(sPreviousKeys, sCurrentKeys, sizeof(sCurrentKeys));
    std::memcpy(sCurrentKeys, sHeldKeys, sizeof(sHeldKeys));
    std::memset(sPressedThisPass, 0, sizeof(sPressedThisPass));
    sTypedKeyCount = 0;
    // Whole notches are consumed each frame; a partial remainder from a
    // high-resolution wheel carries over (C++ % keeps the sign).
    sWheelAccumulator %= kWheelUnitsPerNotch;
}

void ClearInputState()
{
    std::memset(sCurrentKeys, 0, sizeof(sCurrentKeys));
    std::memset(sPreviousKeys, 0, sizeof(sPreviousKeys));
    std::memset(sHeldKeys, 0, sizeof(sHeldKeys));
    std::memset(sPressedThisPass, 0, sizeof(sPressedThisPass));
    sTypedKeyCount = 0;
}

bool IsKeyDown(const Key& key)
{
    return IsDownIn(sCurrentKeys, key);
}

bool IsKeyPressed(const Key& key)
{
    // Held in the previous frame, let go and pressed again within this pass: a new press all the same.
    return IsDownIn(sCurrentKeys, key) && (!IsDownIn(sPreviousKeys, key) || IsDownIn(sPressedThisPass, key));
}

bool IsKeyReleased(const Key& key)
{
    return !IsDownIn(sCurrentKeys, key) && IsDownIn(sPreviousKeys, key);
}

bool IsKeyHeld(const Key& key)
{
    return IsDownIn(sHeldKeys, key);
}

Core::uint32 GetKeyPressCount(const Key& key)
{
    return IsValidKey(key) ? sPressCounts[key] : 0;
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
