/*
 * Draws a small line plot through the Plot wrapper inside an ImGui test frame and checks where
 * values land in pixels. DrawPlot does the drawing and copies its findings into a PlotProbe while
 * the window and plot are still open. The tests then compare the probe after the frame has ended.
 */
#include "imgui_test_harness.h"
#include "moravel/game/diagnostics/mv_profiler_plot.h"

#include <gtest/gtest.h>

namespace
{

namespace Diagnostics = DiagnosticsTest::Diagnostics;
using DiagnosticsTest::ImGuiHarness;
namespace Plot = Diagnostics::Plot;

struct PlotProbe
{
    bool begun = false;
    ImVec2 newestBottom;
    ImVec2 oldestTop;
    ImRect frame;
    int verticesBefore = 0;
    int verticesAfter = 0;
    float fillAlphaInside = 0.0f;
};

// Draws one plot in a window of its own and notes where values land.
void DrawPlot(PlotProbe& probe, float xMin, float xMax, ImGuiCond condition, int axisFlags)
{
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(400.0f, 300.0f));
    ImGui::Begin("PlotWindow");
    Plot::SetNextAxesLimits(xMin, xMax, 0.0f, 10.0f, condition);
    probe.begun = Plot::BeginPlot("Performance", ImVec2(-1.0f, -1.0f),
                                  Plot::PlotFlags_NoTitle | Plot::PlotFlags_NoInputs);
    if (probe.begun)
    {
        // The item rectangle belongs to the last submitted item, so it is read straight after
        // BeginPlot, before anything else is added.
        probe.frame = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        Plot::SetupAxis(Plot::Axis_X1, "history (frames)", axisFlags);
        Plot::PushFillAlpha(0.2f);
        probe.fillAlphaInside = Plot::GetFillAlpha();
        probe.newestBottom = Plot::ValueToPixel(0.0f, 0.0f);
        probe.oldestTop = Plot::ValueToPixel(99.0f, 10.0f);
        const float xs[] = {100.0f, 99.0f, 98.0f};
        const float ys[] = {1.0f, 2.0f, 3.0f};
        // The two vertex counts enclose PlotLine alone, so their difference measures what that one
        // call added to the draw list.
        probe.verticesBefore = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        Plot::PlotLine("Simulate", xs, ys, 3);
        probe.verticesAfter = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        Plot::PopStyleVar();
        Plot::EndPlot();
    }
    ImGui::End();
}

TEST(ProfilerPlot, InvertedXAxisPutsTheNewestValueAtTheRight)
{
    ImGuiHarness harness;
    PlotProbe probe;
    harness.Frame([&probe]() { DrawPlot(probe, 99.0f, 0.0f, ImGuiCond_Always, Plot::AxisFlags_Invert); });
    ASSERT_TRUE(probe.begun);
    EXPECT_GT(probe.newestBottom.x, probe.oldestTop.x);
    // Screen y grows downward, so value 0 at the bottom has a larger pixel y than value 10 at the
    // top.
    EXPECT_GT(probe.newestBottom.y, probe.oldestTop.y);
    EXPECT_TRUE(probe.frame.Contains(probe.newestBottom));
    EXPECT_TRUE(probe.frame.Contains(probe.oldestTop));
    // The plot fills the rest of the window.
    EXPECT_GT(probe.frame.GetWidth(), 300.0f);
    EXPECT_GT(probe.frame.GetHeight(), 200.0f);
    EXPECT_GT(probe.verticesAfter, probe.verticesBefore);
    EXPECT_FLOAT_EQ(0.2f, probe.fillAlphaInside);
    EXPECT_FLOAT_EQ(1.0f, Plot::GetFillAlpha());
}

TEST(ProfilerPlot, WithoutInvertTheNewestValueIsAtTheLeft)
{
    ImGuiHarness harness;
    PlotProbe probe;
    // The limits are again given as 99 to 0, yet 0 lands left of 99: the flag turns the axis
    // round, not the order of the limits.
    harness.Frame([&probe]() { DrawPlot(probe, 99.0f, 0.0f, ImGuiCond_Always, Plot::AxisFlags_None); });
    ASSERT_TRUE(probe.begun);
    EXPECT_LT(probe.newestBottom.x, probe.oldestTop.x);
}

TEST(ProfilerPlot, FirstUseLimitsAreKeptAfterwards)
{
    ImGuiHarness harness;
    PlotProbe first;
    PlotProbe second;
    harness.Frame([&first]() { DrawPlot(first, 0.0f, 99.0f, ImGuiCond_FirstUseEver, Plot::AxisFlags_None); });
    harness.Frame([&second]()
                  { DrawPlot(second, 0.0f, 198.0f, ImGuiCond_FirstUseEver, Plot::AxisFlags_None); });
    ASSERT_TRUE(first.begun && second.begun);
    // Under 0 to 99 the value 99 sits at the right edge; under 0 to 198 it would sit half way.
    // Equal positions show that the second limits were ignored.
    EXPECT_FLOAT_EQ(first.oldestTop.x, second.oldestTop.x);
}

TEST(ProfilerPlot, NothingIsDrawnWithoutAContext)
{
    ImGuiHarness harness;
    // Without a context BeginPlot returns false, and DrawPlot skips the calls that need an open
    // plot but still reaches ImGui::End, which must match Begin.
    Plot::DestroyContext();
    PlotProbe probe;
    harness.Frame([&probe]() { DrawPlot(probe, 99.0f, 0.0f, ImGuiCond_Always, Plot::AxisFlags_None); });
    EXPECT_FALSE(probe.begun);
    EXPECT_FALSE(Plot::HasContext());
}

} // namespace
