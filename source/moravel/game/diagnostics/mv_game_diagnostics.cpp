#include "moravel/game/diagnostics/mv_game_diagnostics.h"

#include "moravel/game/diagnostics/implementation/mvi_imgui_renderer.h"
#include "moravel/game/diagnostics/mv_imgui_input.h"
#include "moravel/game/diagnostics/mv_imgui_style.h"
#include "moravel/game/diagnostics/mv_profiler_plot.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "moravel/math/mv_casts.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>

namespace Moravel
{
namespace Game
{
namespace Diagnostics
{
namespace
{

// A filter list longer than this is not shown; room for the two closing NULs remains.
const size_t kFilterBufferSize = 24;
const size_t kLongestFilterList = 21;

std::string sSettingsPath = "diagnostic_settings.txt";
// ImGui keeps a pointer to its ini file name for the whole life of the context, so it points
// here, into a copy made at set-up, not into the assignable settings path.
std::string sActiveIniFile;
Graphics::TextureHandle sFontTexture;

struct FileRequest
{
    bool open = false;
    std::string filters;
    std::string startFolder = ".";
    FileRequestCallback callback;
};

FileRequest sFileRequest;

void CreateFontTexture(ImGuiIO& io)
{
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    sFontTexture = Graphics::theTextureManager.CreateTextureFromPixelData(
        Core::RangedCast<Graphics::PixelSpace>(width), Core::RangedCast<Graphics::PixelSpace>(height),
        Graphics::ColorARGB8, pixels, true);
}

void ShowPendingFileRequest()
{
    if (!sFileRequest.open)
    {
        return;
    }
    char filters[kFilterBufferSize] = {};
    if (sFileRequest.filters.size() <= kLongestFilterList)
    {
        std::memcpy(filters, sFileRequest.filters.data(), sFileRequest.filters.size());
    }
    std::string folder = sFileRequest.startFolder;
    std::string fileName;
    if (!FileDialog("file_dialog", filters, folder, fileName))
    {
        return;
    }
    sFileRequest.open = false;
    if (IsFileDialogOk() && sFileRequest.callback)
    {
        sFileRequest.callback(GetSelectedFilePath());
    }
}

} // namespace

void SetDiagnosticSettingsPath(const std::string& path) { sSettingsPath = path; }

const std::string& GetDiagnosticSettingsPath() { return sSettingsPath; }

void SetupImGui()
{
    if (nullptr != ImGui::GetCurrentContext())
    {
        return;
    }
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    sActiveIniFile = sSettingsPath;
    io.IniFilename = sActiveIniFile.c_str();
    ApplyDiagnosticsStyle(ImGui::GetStyle());
    CreateFontTexture(io);
    Plot::CreateContext();
}

void ShutdownImGui()
{
    if (nullptr == ImGui::GetCurrentContext())
    {
        return;
    }
    Plot::DestroyContext();
    // Writes the settings file through the name it still points to.
    ImGui::DestroyContext();
    sActiveIniFile.clear();
    if (mvImplementation::Renderer::HasGraphicsContext())
    {
        mvImplementation::ImGuiRenderer::DestroyGraphicsObjects();
    }
}

bool IsImGuiSetUp() { return nullptr != ImGui::GetCurrentContext(); }

void BeginImGuiFrame(float deltaTime)
{
    if (nullptr == ImGui::GetCurrentContext())
    {
        return;
    }
    FeedImGuiInput(ImGui::GetIO(), deltaTime);
    ImGui::NewFrame();
    ShowPendingFileRequest();
}

void RenderImGui()
{
    ImGuiContext* context = ImGui::GetCurrentContext();
    // Only a begun frame can be rendered: ImGui stops the program otherwise.
    if (nullptr == context || !context->WithinFrameScope)
    {
        return;
    }
    ImGui::Render();
    ImDrawData* drawData = ImGui::GetDrawData();
    if (nullptr != drawData)
    {
        mvImplementation::ImGuiRenderer::RenderDrawData(*drawData, sFontTexture);
    }
}

bool IsCapturingMouse() { return IsImGuiSetUp() && ImGui::GetIO().WantCaptureMouse; }

bool IsCapturingKeyboard() { return IsImGuiSetUp() && ImGui::GetIO().WantCaptureKeyboard; }

bool IsCapturingInput() { return IsCapturingMouse() || IsCapturingKeyboard(); }

void RequestFile(const std::string& filters, const std::string& startFolder, const FileRequestCallback& callback)
{
    sFileRequest.open = true;
    sFileRequest.filters = filters;
    sFileRequest.startFolder = startFolder;
    sFileRequest.callback = callback;
}

bool IsFileRequestOpen() { return sFileRequest.open; }

void CancelFileRequest() { sFileRequest = FileRequest(); }

void DestroyImGuiGraphicsObjects() { mvImplementation::ImGuiRenderer::DestroyGraphicsObjects(); }

const Graphics::TextureHandle& GetImGuiFontTexture() { return sFontTexture; }

} // namespace Diagnostics
} // namespace Game
} // namespace Moravel
