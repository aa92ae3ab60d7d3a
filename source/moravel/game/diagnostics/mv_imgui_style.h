#pragma once

// The framework's look for Dear ImGui: a handful of spacing and rounding values and a grey
// palette with blue highlights over ImGui's dark defaults.

#include <imgui.h>

namespace Moravel
{
namespace Game
{
namespace Diagnostics
{

void ApplyDiagnosticsStyle(ImGuiStyle& style);

// A packed 0xAARRGGBB colour as ImGui's red, green, blue, alpha floats.
ImVec4 ColorFromARGB(unsigned argb);

} // namespace Diagnostics
} // namespace Game
} // namespace Moravel
