#include "moravel/application/mv_input.h"

#include "moravel/application/implementation/mvi_platform.h"

#include <cstring>

namespace
{

using Moravel::Application::Key;
using Moravel::Application::KeyCount;

const int kWheelUnitsPerNotch = 120;

unsigned char sCurrentKeys[KeyCount];
unsigned char sPreviousKeys[KeyCount];
bool sClearOnFirstUpdate = true;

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

} // namespace

namespace Moravel
{
namespace Application
{
namespace Input
{

void SetKeyDown(const Key& key)
{
    if (IsValidKey(key))
    {
        sCurrentKeys[key] = 1;
    }
}

void SetKeyUp(const Key& key)
{
    if (IsValidKey(key))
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
    }
    sWheelDelta = 0;
    sPreviousMouseX = sMouseX;
    sPreviousMouseY = sMouseY;
    std::memcpy(sPreviousKeys, sCurrentKeys, sizeof(sCurrentKeys));
    // Whole notches are consumed each frame; a partial remainder from a
    // high-resolution wheel carries over (C++ % keeps the sign).
    sWheelAccumulator %= kWheelUnitsPerNotch;
}

void ClearInputState()
{
    std::memset(sCurrentKeys, 0, sizeof(sCurrentKeys));
    std::memset(sPreviousKeys, 0, sizeof(sPreviousKeys));
}

bool IsKeyDown(const Key& key)
{
    return IsDownIn(sCurrentKeys, key);
}

bool IsKeyPressed(const Key& key)
{
    return IsDownIn(sCurrentKeys, key) && !IsDownIn(sPreviousKeys, key);
}

bool IsKeyReleased(const Key& key)
{
    return !IsDownIn(sCurrentKeys, key) && IsDownIn(sPreviousKeys, key);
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
