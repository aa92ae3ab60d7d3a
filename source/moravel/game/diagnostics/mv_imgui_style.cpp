/*
 * Gives ImGui its spacing, rounding and colours in one pass over a style object.
 * ApplyDiagnosticsStyle sets the sizes, then unpacks a table of packed colours through
 * ColorFromARGB, and last writes a few colours given directly as floats. Values are assigned
 * outright, not scaled or added, so applying the style twice gives the same result; an entry not
 * named here keeps what the style held before.
 */
#include "moravel/game/diagnostics/mv_imgui_style.h"

namespace Moravel
{
namespace Game
{
namespace Diagnostics
{
namespace
{

void ApplySpacing(ImGuiStyle& style)
{
    style.Alpha = 1.0f;
    // This factor multiplies Alpha for disabled items, so 1 leaves them unfaded.
    style.DisabledAlpha = 1.0f;
    style.WindowPadding = ImVec2(12.0f, 12.0f);
    style.WindowRounding = 11.5f;
    style.WindowBorderSize = 0.0f;
    style.WindowMinSize = ImVec2(20.0f, 20.0f);
    style.WindowTitleAlign = ImVec2(0.5f, 0.5f);
    style.WindowMenuButtonPosition = ImGuiDir_Right;
    style.ChildRounding = 0.0f;
    style.ChildBorderSize = 1.0f;
    style.PopupRounding = 0.0f;
    style.PopupBorderSize = 1.0f;
    style.FramePadding = ImVec2(20.0f, 3.4f);
    style.FrameRounding = 11.9f;
    style.FrameBorderSize = 0.0f;
    style.ItemSpacing = ImVec2(4.3f, 5.5f);
    style.ItemInnerSpacing = ImVec2(7.1f, 1.8f);
    style.CellPadding = ImVec2(12.1f, 9.2f);
    style.IndentSpacing = 16.0f;
    style.ColumnsMinSpacing = 4.9f;
    style.ScrollbarSize = 11.6f;
    style.ScrollbarRounding = 15.9f;
    style.GrabMinSize = 3.7f;
    style.GrabRounding = 20.0f;
    style.TabRounding = 0.0f;
    style.TabBorderSize = 0.0f;
    style.TabMinWidthForCloseButton = 0.0f;
    style.ColorButtonPosition = ImGuiDir_Right;
    style.ButtonTextAlign = ImVec2(0.5f, 0.5f);
    style.SelectableTextAlign = ImVec2(0.0f, 0.0f);
}

// The bytes run alpha, red, green, blue from the top, while ImGui's own packed colours keep red in
// the lowest byte by default; a value in that form can't be pasted here unchanged.
struct PackedColour
{
    ImGuiCol_ index;
    unsigned argb;
};

// The order is free, since each entry carries its index; a slot listed twice would keep the later
// colour.
const PackedColour kPackedColours[] = {
    {ImGuiCol_Text, 0xFFCDCDCD},
    {ImGuiCol_TextDisabled, 0xFF5C5C5C},
    {ImGuiCol_WindowBg, 0xFF323232},
    {ImGuiCol_PopupBg, 0xFF252525},
    {ImGuiCol_Border, 0xFF3E3E3E},
    {ImGuiCol_BorderShadow, 0x00000000},
    {ImGuiCol_FrameBg, 0xFF252525},
    {ImGuiCol_FrameBgHovered, 0xFF252525},
    {ImGuiCol_FrameBgActive, 0xFF393939},
    {ImGuiCol_TitleBg, 0xFF3E3E3E},
    {ImGuiCol_TitleBgActive, 0xFF393939},
    {ImGuiCol_TitleBgCollapsed, 0xFF4D4D4D},
    {ImGuiCol_MenuBarBg, 0xFF323232},
    {ImGuiCol_ScrollbarBg, 0xFFFFFFFF},
    {ImGuiCol_ScrollbarGrab, 0xFF4D4D4D},
    {ImGuiCol_ScrollbarGrabHovered, 0xFF7B7B7B},
    {ImGuiCol_ScrollbarGrabActive, 0xFF999999},
    {ImGuiCol_CheckMark, 0xFF378EF0},
    {ImGuiCol_SliderGrab, 0xFF999999},
    {ImGuiCol_SliderGrabActive, 0xFFCDCDCD},
    {ImGuiCol_Button, 0xFF2F2F2F},
    {ImGuiCol_ButtonHovered, 0xFF252525},
    {ImGuiCol_ButtonActive, 0xFF393939},
    {ImGuiCol_Header, 0xFF005B8D},
    {ImGuiCol_HeaderHovered, 0xFF378EF0},
    {ImGuiCol_HeaderActive, 0xFF4B9CF5},
    {ImGuiCol_Separator, 0xFF4D4D4D},
    {ImGuiCol_SeparatorHovered, 0xFF7B7B7B},
    {ImGuiCol_SeparatorActive, 0xFF999999},
    {ImGuiCol_ResizeGrip, 0xFF4D4D4D},
    {ImGuiCol_ResizeGripHovered, 0xFF7B7B7B},
    {ImGuiCol_ResizeGripActive, 0xFF999999},
    {ImGuiCol_PlotLines, 0xFF005B8D},
    {ImGuiCol_PlotLinesHovered, 0xFF4B9CF5},
    {ImGuiCol_PlotHistogram, 0xFF005B8D},
    {ImGuiCol_PlotHistogramHovered, 0xFF4B9CF5},
    {ImGuiCol_TextSelectedBg, 0x33005B8D},
    {ImGuiCol_NavHighlight, 0x0AFFFFFF},
};

} // namespace

// Each byte is shifted down, masked and divided by 255: 0xFF378EF0 has red 55, green 142 and blue
// 240, which gives about 0.216, 0.557 and 0.941 with alpha 1.
ImVec4 ColorFromARGB(unsigned argb)
{
    const float scale = 1.0f / 255.0f;
    return ImVec4(static_cast<float>((argb >> 16) & 0xFF) * scale, static_cast<float>((argb >> 8) & 0xFF) * scale,
                  static_cast<float>(argb & 0xFF) * scale, static_cast<float>((argb >> 24) & 0xFF) * scale);
}

void ApplyDiagnosticsStyle(ImGuiStyle& style)
{
    ApplySpacing(style);
    for (const PackedColour& colour : kPackedColours)
    {
        style.Colors[colour.index] = ColorFromARGB(colour.argb);
    }
    // These slots are not in the table, so neither step overwrites the other. The ChildBg alpha of
    // 0 lets the parent window's background show through.
    style.Colors[ImGuiCol_ChildBg] = ImVec4(0.0f, 0.0f, 0.0f, 0.0f);
    style.Colors[ImGuiCol_DragDropTarget] = ImVec4(1.0f, 1.0f, 0.0f, 0.9f);
    style.Colors[ImGuiCol_NavWindowingHighlight] = ImVec4(1.0f, 1.0f, 1.0f, 0.7f);
    style.Colors[ImGuiCol_NavWindowingDimBg] = ImVec4(0.8f, 0.8f, 0.8f, 0.2f);
    style.Colors[ImGuiCol_ModalWindowDimBg] = ImVec4(0.2f, 0.2f, 0.2f, 0.35f);
}

} // namespace Diagnostics
} // namespace Game
} // namespace Moravel
