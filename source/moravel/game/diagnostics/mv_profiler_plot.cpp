/*
 * Draws line plots into the current ImGui window through its draw list. The state sits in one
 * PlotContext, which must be created first; without it the plot calls do nothing or return a
 * neutral value. A plot runs in a fixed order: optional SetNextAxesLimits, BeginPlot, SetupAxis,
 * the PlotLine calls, EndPlot. BeginPlot settles the limits and pixel rectangles, ValueToPixel
 * maps data through them, and the grid waits for the first line so that the axis flags are known.
 * Limits are remembered by ImGui id, while the legend starts empty in each plot.
 */
#include "moravel/game/diagnostics/mv_profiler_plot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Moravel
{
namespace Game
{
namespace Diagnostics
{
namespace Plot
{
namespace
{

struct Range
{
    float minimum = 0.0f;
    float maximum = 1.0f;
};

struct PlotLimits
{
    Range x;
    Range y;
};

struct LegendEntry
{
    std::string name;
    ImU32 colour;
};

struct PlotContext
{
    // Limits outlive a frame, so a plot given limits once keeps them.
    std::unordered_map<ImGuiID, PlotLimits> limits;
    bool hasNextLimits = false;
    PlotLimits nextLimits;
    ImGuiCond nextCondition = ImGuiCond_None;
    std::vector<float> fillAlphaStack;

    bool inPlot = false;
    int plotFlags = 0;
    int axisFlags[2] = {0, 0};
    // The pointers are kept, not the text: a label must stay valid until EndPlot.
    const char* axisLabels[2] = {nullptr, nullptr};
    // The frame is the whole plot; the area is the part inside it where values are drawn, without
    // gutter, title and padding.
    ImVec2 frameMin;
    ImVec2 frameMax;
    ImVec2 areaMin;
    ImVec2 areaMax;
    PlotLimits current;
    // Drawn before the first line, once the axes are set up.
    bool gridDrawn = false;
    std::vector<LegendEntry> legend;
    // Kept between lines and frames so that its storage is reused.
    std::vector<ImVec2> points;
};

std::unique_ptr<PlotContext> sContext;

const float kDefaultFillAlpha = 1.0f;
const float kAxisGutter = 28.0f;
const float kPadding = 6.0f;
const int kGridDivisions = 5;

// The first colours of a common qualitative palette, one per line in drawing order.
ImU32 LineColour(size_t index)
{
    static const ImVec4 kColours[] = {
        ImVec4(0.298f, 0.447f, 0.690f, 1.0f), ImVec4(0.867f, 0.518f, 0.322f, 1.0f),
        ImVec4(0.333f, 0.659f, 0.408f, 1.0f), ImVec4(0.769f, 0.306f, 0.322f, 1.0f),
        ImVec4(0.506f, 0.447f, 0.702f, 1.0f), ImVec4(0.576f, 0.471f, 0.376f, 1.0f),
    };
    // The seventh line takes the first colour again.
    const size_t count = sizeof(kColours) / sizeof(kColours[0]);
    return ImGui::ColorConvertFloat4ToU32(kColours[index % count]);
}

// Limits given the wrong way round are accepted; turning an axis round takes AxisFlags_Invert
// instead.
Range Ordered(float first, float second)
{
    Range range;
    range.minimum = std::min(first, second);
    range.maximum = std::max(first, second);
    return range;
}

// Gives 0 at the minimum, 1 at the maximum and values beyond these outside the range; an empty
// range gives 0 instead of dividing by zero.
float Fraction(float value, const Range& range)
{
    const float span = range.maximum - range.minimum;
    return (span > 0.0f) ? (value - range.minimum) / span : 0.0f;
}

// Needs a context, which its callers check. PlotLine and EndPlot both call it, and only the first
// call in a plot draws, so the grid lies under the lines and a plot without lines still gets one.
void DrawGrid(ImDrawList* drawList)
{
    PlotContext& context = *sContext;
    if (context.gridDrawn)
    {
        return;
    }
    context.gridDrawn = true;
    const ImU32 gridColour = ImGui::GetColorU32(ImGuiCol_Border);
    const ImU32 textColour = ImGui::GetColorU32(ImGuiCol_Text);
    const bool yTickLabels = 0 == (context.axisFlags[Axis_Y1] & AxisFlags_NoTickLabels);
    for (int division = 0; division <= kGridDivisions; ++division)
    {
        const float t = static_cast<float>(division) / kGridDivisions;
        // Pixels grow downwards, so t counts up from the bottom. With limits 0 to 20, division 2
        // has t 0.4 and the label 8.
        const float y = context.areaMax.y - t * (context.areaMax.y - context.areaMin.y);
        drawList->AddLine(ImVec2(context.areaMin.x, y), ImVec2(context.areaMax.x, y), gridColour);
        if (yTickLabels)
        {
            char text[32];
            const Range& range = context.current.y;
            std::snprintf(text, sizeof(text), "%g", range.minimum + t * (range.maximum - range.minimum));
            const ImVec2 textSize = ImGui::CalcTextSize(text);
            drawList->AddText(ImVec2(context.areaMin.x - textSize.x - 4.0f, y - textSize.y * 0.5f), textColour, text);
        }
    }
}

void DrawLegend(ImDrawList* drawList)
{
    PlotContext& context = *sContext;
    const float lineHeight = ImGui::GetTextLineHeight();
    ImVec2 position(context.areaMin.x + kPadding, context.areaMin.y + kPadding);
    const ImU32 textColour = ImGui::GetColorU32(ImGuiCol_Text);
    for (const LegendEntry& entry : context.legend)
    {
        drawList->AddRectFilled(position, ImVec2(position.x + lineHeight * 0.6f, position.y + lineHeight * 0.6f),
                                entry.colour);
        drawList->AddText(ImVec2(position.x + lineHeight, position.y - lineHeight * 0.2f), textColour,
                          entry.name.c_str());
        position.y += lineHeight;
    }
}

} // namespace

// Replaces a context already there, along with its remembered limits and fill alphas.
void CreateContext() { sContext.reset(new PlotContext()); }

void DestroyContext() { sContext.reset(); }

bool HasContext() { return nullptr != sContext; }

void SetNextAxesLimits(float xMin, float xMax, float yMin, float yMax, ImGuiCond condition)
{
    if (!sContext)
    {
        return;
    }
    sContext->hasNextLimits = true;
    sContext->nextLimits.x = Ordered(xMin, xMax);
    sContext->nextLimits.y = Ordered(yMin, yMax);
    sContext->nextCondition = condition;
}

// After true, EndPlot must follow: an open plot makes the next BeginPlot return false, and the
// clip rectangle pushed here would stay on the draw list. After false, nothing has been pushed.
bool BeginPlot(const char* title, const ImVec2& size, int plotFlags)
{
    if (!sContext || sContext->inPlot)
    {
        return false;
    }
    PlotContext& context = *sContext;
    // The id depends on ImGui's id stack, so the same title in two windows keeps separate limits.
    const ImGuiID id = ImGui::GetID(title);
    // Must be read before the lookup below, which inserts default limits of 0 to 1 for a new plot.
    const bool known = context.limits.count(id) > 0;
    PlotLimits& limits = context.limits[id];
    // None counts as Always; other conditions apply the limits only to a plot not seen before.
    const bool always = ImGuiCond_None == context.nextCondition || 0 != (context.nextCondition & ImGuiCond_Always);
    if (context.hasNextLimits && (always || !known))
    {
        limits = context.nextLimits;
    }
    // Limits the condition turned down are dropped too, so they can't reach the plot after this
    // one.
    context.hasNextLimits = false;

    const ImVec2 available = ImGui::GetContentRegionAvail();
    const ImVec2 plotSize(size.x > 0.0f ? size.x : available.x, size.y > 0.0f ? size.y : available.y);
    if (plotSize.x < 2.0f * kAxisGutter || plotSize.y < 2.0f * kPadding)
    {
        return false;
    }
    // Reserves the space in the layout and becomes the last item, whose rectangle is read below;
    // no other item may come in between.
    ImGui::Dummy(plotSize);
    context.inPlot = true;
    context.plotFlags = plotFlags;
    context.axisFlags[Axis_X1] = context.axisFlags[Axis_Y1] = AxisFlags_None;
    context.axisLabels[Axis_X1] = context.axisLabels[Axis_Y1] = nullptr;
    context.current = limits;
    context.legend.clear();
    context.gridDrawn = false;
    context.frameMin = ImGui::GetItemRectMin();
    context.frameMax = ImGui::GetItemRectMax();
    float top = context.frameMin.y + kPadding;
    if (0 == (plotFlags & PlotFlags_NoTitle))
    {
        top += ImGui::GetTextLineHeightWithSpacing();
    }
    // Without a title, a 300 by 150 frame at the origin has its area from (28, 6) to (294, 144).
    context.areaMin = ImVec2(context.frameMin.x + kAxisGutter, top);
    context.areaMax = ImVec2(context.frameMax.x - kPadding, context.frameMax.y - kPadding);

    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(context.frameMin, context.frameMax, ImGui::GetColorU32(ImGuiCol_FrameBg),
                            ImGui::GetStyle().FrameRounding);
    if (0 == (plotFlags & PlotFlags_NoTitle))
    {
        const ImVec2 textSize = ImGui::CalcTextSize(title, nullptr, true);
        const float x = 0.5f * (context.frameMin.x + context.frameMax.x - textSize.x);
        // Text from ## on belongs to the id and is not drawn; without ## the end is null and the
        // whole title is drawn.
        const char* titleEnd = std::strstr(title, "##");
        drawList->AddText(ImVec2(x, context.frameMin.y + kPadding), ImGui::GetColorU32(ImGuiCol_Text), title,
                          titleEnd);
    }
    drawList->PushClipRect(context.frameMin, context.frameMax, true);
    return true;
}

// Call it before the first PlotLine: a grid or line already drawn doesn't follow later flags.
void SetupAxis(Axis axis, const char* label, int axisFlags)
{
    if (!sContext || !sContext->inPlot)
    {
        return;
    }
    sContext->axisFlags[axis] = axisFlags;
    sContext->axisLabels[axis] = label;
}

// With y limits 0 to 20 and an area from y 10 to 110, the value 5 lies a quarter of the way up, at
// 85, or at 35 when inverted. Values outside the limits are not clamped and land outside the area;
// PlotLine clips them.
ImVec2 ValueToPixel(float x, float y)
{
    if (!sContext)
    {
        return ImVec2(0.0f, 0.0f);
    }
    const PlotContext& context = *sContext;
    float tx = Fraction(x, context.current.x);
    if (0 != (context.axisFlags[Axis_X1] & AxisFlags_Invert))
    {
        tx = 1.0f - tx;
    }
    float ty = Fraction(y, context.current.y);
    if (0 != (context.axisFlags[Axis_Y1] & AxisFlags_Invert))
    {
        ty = 1.0f - ty;
    }
    return ImVec2(context.areaMin.x + tx * (context.areaMax.x - context.areaMin.x),
                  context.areaMax.y - ty * (context.areaMax.y - context.areaMin.y));
}

// The name is copied into the legend and must not be null.
void PlotLine(const char* name, const float* xValues, const float* yValues, int count)
{
    if (!sContext || !sContext->inPlot)
    {
        return;
    }
    PlotContext& context = *sContext;
    DrawGrid(ImGui::GetWindowDrawList());
    const ImU32 colour = LineColour(context.legend.size());
    context.legend.push_back(LegendEntry{name, colour});
    // A line needs two points. Its legend entry is already made, so a history still filling up
    // shows its name and later lines keep their colours.
    if (count < 2 || nullptr == xValues || nullptr == yValues)
    {
        return;
    }
    context.points.resize(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index)
    {
        context.points[static_cast<size_t>(index)] = ValueToPixel(xValues[index], yValues[index]);
    }
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->PushClipRect(context.areaMin, context.areaMax, true);
    drawList->AddPolyline(context.points.data(), count, colour, ImDrawFlags_None, 1.5f);
    drawList->PopClipRect();
}

void EndPlot()
{
    if (!sContext || !sContext->inPlot)
    {
        return;
    }
    PlotContext& context = *sContext;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    DrawGrid(drawList);
    const char* xLabel = context.axisLabels[Axis_X1];
    if (nullptr != xLabel && 0 == (context.axisFlags[Axis_X1] & AxisFlags_NoLabel))
    {
        const ImVec2 textSize = ImGui::CalcTextSize(xLabel);
        drawList->AddText(ImVec2(0.5f * (context.areaMin.x + context.areaMax.x - textSize.x),
                                 context.areaMax.y - textSize.y),
                          ImGui::GetColorU32(ImGuiCol_Text), xLabel);
    }
    // Drawn last so that it lies over the lines, and before the pop so that long names stay inside
    // the frame.
    DrawLegend(drawList);
    drawList->PopClipRect();
    context.inPlot = false;
}

// The value stays in force across plots and frames until PopStyleVar removes it; a pop on an empty
// stack is ignored.
void PushFillAlpha(float alpha)
{
    if (sContext)
    {
        sContext->fillAlphaStack.push_back(alpha);
    }
}

void PopStyleVar()
{
    if (sContext && !sContext->fillAlphaStack.empty())
    {
        sContext->fillAlphaStack.pop_back();
    }
}

float GetFillAlpha()
{
    if (!sContext || sContext->fillAlphaStack.empty())
    {
        return kDefaultFillAlpha;
    }
    return sContext->fillAlphaStack.back();
}

} // namespace Plot
} // namespace Diagnostics
} // namespace Game
} // namespace Moravel
