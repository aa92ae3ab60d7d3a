#pragma once

// A small line-plot layer drawn with Dear ImGui's own draw lists, for the frame profiler. It
// keeps the shape of a plotting library's calls (a context, next-plot axis limits, begin and
// end of a plot, axis set-up, a fill-alpha style stack, named lines over float arrays) so the
// profiler reads as a sequence of plot calls. Only what the profiler needs is here. Main
// thread only, between ImGui::NewFrame and ImGui::Render.

#include <imgui.h>

namespace Moravel
{
namespace Game
{
namespace Diagnostics
{
namespace Plot
{

enum PlotFlags
{
    PlotFlags_None = 0,
    PlotFlags_NoTitle = 1 << 0,
    PlotFlags_NoInputs = 1 << 1,
};

enum AxisFlags
{
    AxisFlags_None = 0,
    AxisFlags_NoLabel = 1 << 0,
    AxisFlags_NoTickLabels = 1 << 1,
    AxisFlags_Invert = 1 << 2,
};

enum Axis
{
    Axis_X1 = 0,
    Axis_Y1 = 1,
};

void CreateContext();
void DestroyContext();
bool HasContext();

// Limits for the next BeginPlot; a pair given in falling order is taken as the same range.
void SetNextAxesLimits(float xMin, float xMax, float yMin, float yMax, ImGuiCond condition);

// Takes the given size, or the remaining space of the window for a size of 0 or less. False
// when there is no plot to draw into (no context, or no room); EndPlot is then not called.
bool BeginPlot(const char* title, const ImVec2& size, int plotFlags);
void SetupAxis(Axis axis, const char* label, int axisFlags);
void PlotLine(const char* name, const float* xValues, const float* yValues, int count);
void EndPlot();

void PushFillAlpha(float alpha);
void PopStyleVar();
float GetFillAlpha();

// The plot area's pixel position of a value pair of the current plot, for callers and tests.
ImVec2 ValueToPixel(float x, float y);

} // namespace Plot
} // namespace Diagnostics
} // namespace Game
} // namespace Moravel
