/*
 * Forwards key and mouse queries to Application::Input and keeps no state of its own; the vector
 * overloads convert between that layer's whole pixels and floats.
 */
#include "moravel/game/mv_game_input.h"

#include "moravel/application/mv_input.h"

#include <cmath>

namespace Moravel
{
namespace Game
{
namespace Input
{

bool IsKeyPressed(const Application::Key& key)
{
    return Application::Input::IsKeyPressed(key);
}

bool IsKeyReleased(const Application::Key& key)
{
    return Application::Input::IsKeyReleased(key);
}

bool IsKeyDown(const Application::Key& key)
{
    return Application::Input::IsKeyDown(key);
}

void GetMousePosition(int& x, int& y)
{
    Application::Input::GetMousePosition(x, y);
}

Math::Vector2 GetMousePosition()
{
    // Zero first, so the vector never carries an indeterminate value, whatever the call writes.
    int x = 0;
    int y = 0;
    Application::Input::GetMousePosition(x, y);
    Math::Vector2 position;
    position.x = static_cast<float>(x);
    position.y = static_cast<float>(y);
    return position;
}

bool GetMouseMovement(int& dx, int& dy)
{
    return Application::Input::GetMouseMovement(dx, dy);
}

Math::Vector2 GetMouseMovement()
{
    int dx = 0;
    int dy = 0;
    // The bool result is dropped here; a caller that needs it must use the overload with two ints.
    Application::Input::GetMouseMovement(dx, dy);
    Math::Vector2 movement;
    movement.x = static_cast<float>(dx);
    movement.y = static_cast<float>(dy);
    return movement;
}

void SetMousePosition(int x, int y)
{
    Application::Input::SetMousePosition(x, y);
}

void SetMousePosition(const Math::Vector2& position)
{
    // Rounding comes before the cast, which alone would cut 2.6 to 2 instead of giving 3; -2.5
    // becomes -3.
    Application::Input::SetMousePosition(static_cast<int>(std::lround(position.x)),
                                         static_cast<int>(std::lround(position.y)));
}

} // namespace Input
} // namespace Game
} // namespace Moravel
