#include "moravel/game/diagnostics/mv_game_diagnostics.h"

#include "moravel/game/diagnostics/implementation/mvi_imgui_renderer.h"
#include "moravel/game/diagnostics/mv_imgui_input.h"
#include "moravel/game/diagnostics/mv_imgui_style.h"
#include "moravel/game/diagnostics/mv_profiler_plot.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_player_file.h"
#include "moravel/core/mv_regular_file.h"
#include "moravel/math/mv_casts.h"

#include <cstring>
#include <imgui.h>
#include <imgui_internal.h>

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
// The file the running context reads and writes: the settings path as it was at set-up. ImGui is given no
// file name of its own, so its settings go through the rule every player file follows (never a FIFO, never
// an unreadable file written over) and are written whole, never truncated in place.
std::string sActiveIniFile;
// Window positions and sizes for a handful of tools: a megabyte is no layout of ours.
const size_t kLargestSettingsFile = 1024u * 1024u;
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

void LoadLayout()
{
    std::vector<Core::uint8> bytes;
    // ImGui takes a size of 0 for "measure the text up to its zero byte": an empty file has nothing to load.
    if (Core::ReadPlayerFile(Core::PlayerFile{sActiveIniFile, "The diagnostics layout", kLargestSettingsFile},
                             bytes) == Core::PlayerFileOutcome::Read &&
        !bytes.empty())
    {
        ImGui::LoadIniSettingsFromMemory(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
}

// ImGui asks for a save a few seconds after a window moved, and once more at the end.
void SaveLayout()
{
    ImGuiIO& io = ImGui::GetIO();
    size_t size = 0;
    const char* text = ImGui::SaveIniSettingsToMemory(&size);
    io.WantSaveIniSettings = false;
    if (!sActiveIniFile.empty() && !Core::IsProtectedFromWrites(sActiveIniFile))
    {
        Core::WriteFileContents(sActiveIniFile, std::string(text, size));
    }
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

void SetDiagnosticSettingsPath(const std::string& path)
{
    sSettingsPath = path;
}

const std::string& GetDiagnosticSettingsPath()
{
    return sSettingsPath;
}

void SetupImGui()
{
    if (nullptr != ImGui::GetCurrentContext())
    {
        return;
    }
    // The profiler registers itself from a static initialiser; naming it here links it into
    // every program that sets the diagnostics up, also from a static library.
    FrameProfiler::GetInstance();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    sActiveIniFile = sSettingsPath;
    io.IniFilename = nullptr;
    LoadLayout();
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
    SaveLayout();
    ImGui::DestroyContext();
    sActiveIniFile.clear();
    if (mvImplementation::Renderer::HasGraphicsContext())
    {
        mvImplementation::ImGuiRenderer::DestroyGraphicsObjects();
    }
}

bool IsImGuiSetUp()
{
    return nullptr != ImGui::GetCurrentContext();
}

void BeginImGuiFrame(float deltaTime)
{
    if (nullptr == ImGui::GetCurrentContext())
    {
        return;
    }
    // A frame without a graphics context is begun and never rendered; it is closed here.
    if (ImGui::GetCurrentContext()->WithinFrameScope)
    {
        ImGui::EndFrame();
    }
    if (ImGui::GetIO().WantSaveIniSettings)
    {
        SaveLayout();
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
    if (nullptr != drawData && mvImplementation::Renderer::HasGraphicsContext())
    {
        mvImplementation::ImGuiRenderer::RenderDrawData(*drawData, sFontTexture);
    }
}

bool IsCapturingMouse()
{
    return IsImGuiSetUp() && ImGui::GetIO().WantCaptureMouse;
}

bool IsCapturingKeyboard()
{
    return IsImGuiSetUp() && ImGui::GetIO().WantCaptureKeyboard;
}

bool IsCapturingInput()
{
    return IsCapturingMouse() || IsCapturingKeyboard();
}

void RequestFile(const std::string& filters, const std::string& startFolder,
                 const FileRequestCallback& callback)
{
    sFileRequest.open = true;
    sFileRequest.filters = filters;
    sFileRequest.startFolder = startFolder;
    sFileRequest.callback = callback;
}

bool IsFileRequestOpen()
{
    return sFileRequest.open;
}

void CancelFileRequest()
{
    sFileRequest = FileRequest();
}

void DestroyImGuiGraphicsObjects()
{
    mvImplementation::ImGuiRenderer::DestroyGraphicsObjects();
}

const Graphics::TextureHandle& GetImGuiFontTexture()
{
    return sFontTexture;
}

} // namespace Diagnostics
} // namespace Game
} // namespace Moravel
