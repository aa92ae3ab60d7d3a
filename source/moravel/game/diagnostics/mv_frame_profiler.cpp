/*
 * Times three sections of a frame and shows them in an ImGui window, as text and as a line plot.
 * The static section calls all go to one file-level profiler, whose sections each keep their last
 * sample and a recent maximum. When drawn, the text takes the maxima, while the last samples are
 * appended to the histories behind the plot. Begin and End of a section must be paired, since End
 * measures from the restart in Begin.
 */
#include "moravel/game/diagnostics/mv_frame_profiler.h"

#include "moravel/core/mv_string_conversion.h"
#include "moravel/game/diagnostics/mv_profiler_plot.h"
#include "moravel/math/mv_casts.h"

#include <imgui.h>

namespace Moravel
{
namespace Game
{
namespace Diagnostics
{
namespace
{

// A section's recent maximum covers this many samples before it starts over.
const Core::int32 kSamplesPerWindow = 100;

// The index is not checked here, so callers keep it below HistoryCount; GetHistory does so for
// outside callers.
std::vector<float>& Histories(unsigned history)
{
    static std::vector<float> histories[FrameProfiler::HistoryCount];
    return histories[history];
}

// X values of the plots: the oldest of a full history sits at 100, the newest at 1.
const float* HistoryPositions()
{
    static float positions[FrameProfiler::kHistoryLength];
    static bool filled = false;
    if (!filled)
    {
        for (size_t index = 0; index < FrameProfiler::kHistoryLength; ++index)
        {
            positions[index] = static_cast<float>(FrameProfiler::kHistoryLength - index);
        }
        filled = true;
    }
    return positions;
}

// Keeps the oldest value first and never more than kHistoryLength values, which lets the plots
// share one array of positions. Reserving once avoids later reallocation.
void AppendToHistory(std::vector<float>& history, float milliseconds)
{
    if (history.capacity() < FrameProfiler::kHistoryLength)
    {
        history.reserve(FrameProfiler::kHistoryLength);
    }
    if (history.size() >= FrameProfiler::kHistoryLength)
    {
        history.erase(history.begin());
    }
    history.push_back(milliseconds);
}

float ToMilliseconds(Core::uint64 microseconds) { return static_cast<float>(microseconds) / 1000.0f; }

FrameProfiler theFrameProfiler;

} // namespace

TimeProfiler::TimeProfiler(const std::string& name)
    : mName(name), mStopwatch(), mLastSample(0), mRecentMaximum(0), mSampleCount(0)
{
}

TimeProfiler::~TimeProfiler() {}

void TimeProfiler::Begin()
{
    // Starting over here and not in End keeps a finished maximum readable until the section next
    // runs. The maximum then reads zero until End records a sample.
    if (mSampleCount > kSamplesPerWindow)
    {
        ResetStatistics();
    }
    mStopwatch.Restart();
}

void TimeProfiler::End()
{
    mStopwatch.Update();
    const double microseconds = mStopwatch.GetDeltaTime() * 1000.0 * 1000.0;
    // 0.0025 seconds are recorded as 2500 microseconds. Zero and negative times become 0, because
    // converting a negative double to an unsigned integer is undefined.
    RecordSample(microseconds > 0.0 ? static_cast<Core::uint64>(microseconds) : 0);
}

void TimeProfiler::RecordSample(Core::uint64 microseconds)
{
    mLastSample = microseconds;
    mRecentMaximum = std::max(mRecentMaximum, microseconds);
    ++mSampleCount;
}

// The last sample is kept, so a reset changes the text but not the next plotted value.
void TimeProfiler::ResetStatistics()
{
    mRecentMaximum = 0;
    mSampleCount = 0;
}

// Section numbers index this array, and the label arrays in DrawStatistics and DrawPlots follow
// the same order with the total last. A change here has to be made there too.
FrameProfiler::FrameProfiler() : mSections{TimeProfiler("Simulate"), TimeProfiler("Update"), TimeProfiler("Render")}
{
}

FrameProfiler::~FrameProfiler() {}

FrameProfiler& FrameProfiler::GetInstance() { return theFrameProfiler; }

void FrameProfiler::BeginSection(unsigned section)
{
    if (section < SectionCount)
    {
        theFrameProfiler.mSections[section].Begin();
    }
}

// A section number out of range is ignored, as in BeginSection, whereas GetSection falls back to
// section 0.
void FrameProfiler::EndSection(unsigned section)
{
    if (section < SectionCount)
    {
        theFrameProfiler.mSections[section].End();
    }
}

void FrameProfiler::ResetStatistics()
{
    for (TimeProfiler& profiler : theFrameProfiler.mSections)
    {
        profiler.ResetStatistics();
    }
}

const TimeProfiler& FrameProfiler::GetSection(unsigned section)
{
    return theFrameProfiler.mSections[section < SectionCount ? section : 0];
}

const std::vector<float>& FrameProfiler::GetHistory(unsigned history)
{
    return Histories(history < HistoryCount ? history : 0);
}

std::string FormatMilliseconds(Core::uint64 microseconds)
{
    return Core::ToString(ToMilliseconds(microseconds), -1);
}

void FrameProfiler::OnUpdate(float)
{
    ImGui::SetNextWindowSize(ImVec2(480.0f, 340.0f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(ImVec2(794.0f, 10.0f), ImGuiCond_FirstUseEver, ImVec2(0.0f, 0.0f));
    if (ImGui::Begin("Profiler", nullptr, ImGuiWindowFlags_None))
    {
        if (ImGui::CollapsingHeader("Peformance", ImGuiTreeNodeFlags_DefaultOpen))
        {
            DrawStatistics();
            // Comes before the plots so that this frame's values appear in them at once. While the
            // window or header is collapsed nothing is appended, so the histories skip those
            // frames.
            AppendHistories();
            DrawPlots();
        }
    }
    // ImGui needs End after every Begin, even when Begin returned false.
    ImGui::End();
}

void FrameProfiler::DrawStatistics()
{
    static const char* const kFormats[] = {"Simulate: %s ms", "Update: %s ms", "Render: %s ms", "Total: %s ms"};
    Core::uint64 total = 0;
    Core::uint64 maxima[HistoryCount];
    for (unsigned section = 0; section < SectionCount; ++section)
    {
        maxima[section] = mSections[section].GetRecentMaximum();
        // Adds up maxima that may come from different frames: 4 ms of Simulate in one and 9 ms of
        // Render in another show at least 13 ms, even if no single frame took that long.
        total += maxima[section];
    }
    maxima[TotalHistory] = total;

    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0.0f, 3.4f));
    const float fieldWidth = ImGui::GetWindowWidth() / 4.0f;
    for (unsigned field = 0; field < HistoryCount; ++field)
    {
        if (field > 0)
        {
            ImGui::SameLine();
        }
        ImGui::SetNextItemWidth(fieldWidth);
        ImGui::LabelText("", kFormats[field], FormatMilliseconds(maxima[field]).c_str());
    }
    ImGui::PopStyleVar();
}

// Here the total is the sum of the last samples, not of the maxima shown in the text.
void FrameProfiler::AppendHistories()
{
    float total = 0.0f;
    for (unsigned section = 0; section < SectionCount; ++section)
    {
        const float milliseconds = ToMilliseconds(mSections[section].GetLastSample());
        AppendToHistory(Histories(section), milliseconds);
        total += milliseconds;
    }
    AppendToHistory(Histories(TotalHistory), total);
}

void FrameProfiler::DrawPlots()
{
    static const char* const kLineNames[] = {"Simulate", "Update", "Render", "Total"};
    Plot::SetNextAxesLimits(99.0f, 0.0f, 0.0f, 10.0f, ImGuiCond_Always);
    if (!Plot::BeginPlot("Performance", ImVec2(-1.0f, -1.0f), Plot::PlotFlags_NoTitle | Plot::PlotFlags_NoInputs))
    {
        // No plot was begun, so EndPlot must not be called.
        return;
    }
    Plot::SetupAxis(Plot::Axis_X1, "history (frames)",
                    Plot::AxisFlags_NoLabel | Plot::AxisFlags_NoTickLabels | Plot::AxisFlags_Invert);
    Plot::PushFillAlpha(0.2f);
    for (unsigned history = 0; history < HistoryCount; ++history)
    {
        // The size never exceeds kHistoryLength, so the read of the positions stays within their
        // array.
        const std::vector<float>& values = Histories(history);
        Plot::PlotLine(kLineNames[history], HistoryPositions(), values.data(),
                       Core::RangedCast<int>(values.size()));
    }
    // Takes back the fill alpha pushed before the loop; the two calls must stay paired.
    Plot::PopStyleVar();
    Plot::EndPlot();
}

} // namespace Diagnostics
} // namespace Game
} // namespace Moravel
