#pragma once

// An ImGui context without a GL context, driven through the framework's own input state, for
// tests of the tools and the file dialog. Frames run through BeginImGuiFrame, so the input
// feed is the one the game uses.

#include "moravel/application/mv_input.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/game/diagnostics/mv_game_diagnostics.h"
#include "moravel/game/diagnostics/mv_imgui_style.h"
#include "moravel/game/diagnostics/mv_profiler_plot.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <map>

namespace DiagnosticsTest
{

namespace Input = Moravel::Application::Input;
namespace Diagnostics = Moravel::Game::Diagnostics;

// Rolls the key state over as the loop does at the start of a pass, with every key up.
inline void ResetInput()
{
    Input::UpdateInputState();
    Input::ClearInputState();
    Input::UpdateInputState();
}

class ImGuiHarness
{
public:
    explicit ImGuiHarness(int width = 1280, int height = 720)
    {
        mContext = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int atlasWidth = 0;
        int atlasHeight = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &atlasWidth, &atlasHeight);
        Diagnostics::ApplyDiagnosticsStyle(ImGui::GetStyle());
        Diagnostics::Plot::CreateContext();
        mvImplementation::SetScreenSize(static_cast<Moravel::Graphics::PixelSpace>(width),
                                        static_cast<Moravel::Graphics::PixelSpace>(height));
        ResetInput();
    }

    ~ImGuiHarness()
    {
        Diagnostics::Plot::DestroyContext();
        ImGui::DestroyContext(mContext);
        Input::ClearInputState();
    }

    ImGuiHarness(const ImGuiHarness&) = delete;
    ImGuiHarness& operator=(const ImGuiHarness&) = delete;

    // One frame: input rolled over, the state changes applied, the frame begun, the content
    // submitted and the frame rendered to draw data.
    void Frame(const std::function<void()>& content, const std::function<void()>& inputChanges = nullptr)
    {
        Input::UpdateInputState();
        if (inputChanges)
        {
            inputChanges();
        }
        Diagnostics::BeginImGuiFrame(1.0f / 60.0f);
        if (content)
        {
            content();
        }
        ImGui::Render();
    }

    // Moves the pointer there, presses and releases the left button, one frame each; the
    // content of every frame is submitted, so a button reacts in the last frame.
    void Click(const ImVec2& position, const std::function<void()>& content)
    {
        const int x = static_cast<int>(position.x);
        const int y = static_cast<int>(position.y);
        Frame(content, [x, y]() { Input::OnMouseMove(x, y); });
        Frame(content, []() { Input::SetKeyDown(Moravel::Application::LeftMouse); });
        Frame(content, []() { Input::SetKeyUp(Moravel::Application::LeftMouse); });
    }

    // Hovers the pointer over a window in a grid and notes where each item id is hovered first.
    std::map<ImGuiID, ImVec2> MapItems(const char* windowName, const std::function<void()>& content, float step = 4.0f)
    {
        std::map<ImGuiID, ImVec2> items;
        ImGuiWindow* window = ImGui::FindWindowByName(windowName);
        if (nullptr == window)
        {
            return items;
        }
        const ImRect bounds = window->Rect();
        for (float y = bounds.Min.y + 1.0f; y < bounds.Max.y; y += step)
        {
            for (float x = bounds.Min.x + 1.0f; x < bounds.Max.x; x += step * 2.0f)
            {
                const int px = static_cast<int>(x);
                const int py = static_cast<int>(y);
                Frame(content, [px, py]() { Input::OnMouseMove(px, py); });
                const ImGuiID hovered = mContext->HoveredId;
                if (0 != hovered && items.count(hovered) == 0)
                {
                    items[hovered] = ImVec2(x, y);
                }
            }
        }
        return items;
    }

    ImGuiContext* Context() const { return mContext; }

private:
    ImGuiContext* mContext = nullptr;
};

// The id of a labelled item placed directly in the named window.
inline ImGuiID ItemId(const char* windowName, const char* label)
{
    ImGuiWindow* window = ImGui::FindWindowByName(windowName);
    return (nullptr == window) ? 0 : ImHashStr(label, 0, window->ID);
}

} // namespace DiagnosticsTest
