#pragma once

// The keyboard and mouse state as the game layer reads it; thin forwarders
// to the application's input state.

#include "moravel/application/mv_key.h"
#include "moravel/math/mv_vector.h"

namespace Moravel
{
namespace Game
{
namespace Input
{

bool IsKeyPressed(const Application::Key& key);
bool IsKeyReleased(const Application::Key& key);
bool IsKeyDown(const Application::Key& key);

void GetMousePosition(int& x, int& y);
Math::Vector2 GetMousePosition();
bool GetMouseMovement(int& dx, int& dy);
Math::Vector2 GetMouseMovement();

void SetMousePosition(int x, int y);
// Each coordinate is rounded to the nearest pixel, halves away from zero.
void SetMousePosition(const Math::Vector2& position);

} // namespace Input
} // namespace Game
} // namespace Moravel
