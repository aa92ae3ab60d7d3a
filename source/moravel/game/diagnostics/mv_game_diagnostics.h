#pragma once

// The framework's connection to Dear ImGui: the context and its settings file, the look, the
// input fed from the window code, the pending file request and the rendering of each frame.
// The application sets ImGui up after its window opens and shuts it down when it ends; every
// scene frame begins an ImGui frame first and renders it last. Tools (the frame profiler and
// the game's own) submit their windows in between. Main thread only.

#include "moravel/game/diagnostics/mv_diagnostic_tool.h"
#include "moravel/game/diagnostics/mv_file_dialog.h"
#include "moravel/game/diagnostics/mv_frame_profiler.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <functional>
#include <string>

namespace Moravel
{
namespace Game
{
namespace Diagnostics
{

using FileRequestCallback = std::function<void(const std::string& path)>;

// "diagnostic_settings.txt" at start. A change after SetupImGui takes effect at the next
// SetupImGui: ImGui keeps using the name it was set up with.
void SetDiagnosticSettingsPath(const std::string& path);
const std::string& GetDiagnosticSettingsPath();

void SetupImGui();
void ShutdownImGui();
bool IsImGuiSetUp();

void BeginImGuiFrame(float deltaTime);
void RenderImGui();

bool IsCapturingMouse();
bool IsCapturingKeyboard();
bool IsCapturingInput();

// Shows the file dialog from the next frame until the user closes it; Ok calls the callback
// with the chosen path. `filters` is a NUL-separated extension list ended by an empty one.
void RequestFile(const std::string& filters, const std::string& startFolder, const FileRequestCallback& callback);
bool IsFileRequestOpen();
// Drops a pending request without calling back.
void CancelFileRequest();

// Deletes the GL objects the ImGui renderer keeps; call before the GL context goes away.
void DestroyImGuiGraphicsObjects();

const Graphics::TextureHandle& GetImGuiFontTexture();

} // namespace Diagnostics
} // namespace Game
} // namespace Moravel
