#pragma once

// Process-wide keyboard and mouse state. The platform layer writes it from
// window events; everything else reads it, mostly through input actions.
// Main thread only.

#include "moravel/application/mv_key.h"

namespace Moravel
{
namespace Application
{
namespace Input
{

// Platform feed. Codes outside 0..109 are ignored.
void SetKeyDown(const Key& key);
void SetKeyUp(const Key& key);
void OnMouseMove(int x, int y);
void OnMouseWheel(int delta);

// Rolls the state over; called at the start of every loop pass, before the
// events of that pass are applied.
void UpdateInputState();
void ClearInputState();

// Queries. Codes outside 0..109 read as up.
bool IsKeyDown(const Key& key);
bool IsKeyPressed(const Key& key);
bool IsKeyReleased(const Key& key);

void GetMousePosition(int& x, int& y);
bool GetMouseMovement(int& dx, int& dy);
void SetMousePosition(int x, int y);
int GetMouseWheelSteps();
float GetMouseWheelDelta();

} // namespace Input
} // namespace Application
} // namespace Moravel
