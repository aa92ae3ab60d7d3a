#pragma once

// Feeds the framework's keyboard and mouse state into Dear ImGui at the start of a frame. The
// framework's key codes serve as ImGui's native key indices; typed characters come from the
// keys pressed this frame, since the window code keeps key states rather than text.

#include <imgui.h>

#include <string>

namespace Moravel
{
namespace Game
{
namespace Diagnostics
{

// Display size, frame time, mouse, modifiers, key states, key map and typed characters.
void FeedImGuiInput(ImGuiIO& io, float deltaTime);

// The characters of the keys pressed this frame, in the order they are added to ImGui.
std::string GetTypedCharacters();

} // namespace Diagnostics
} // namespace Game
} // namespace Moravel
