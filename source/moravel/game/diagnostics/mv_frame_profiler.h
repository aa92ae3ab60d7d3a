#pragma once

// The frame profiler: times the simulate, update and render stages of every frame and, while
// the tools are visible, shows the slowest recent time of each stage and the last 100 frames
// as line plots. One global instance exists from static initialisation to exit; the scene's
// frame brackets its stages with BeginSection and EndSection every frame. Main thread only.

#include "moravel/core/mv_types.h"
#include "moravel/game/diagnostics/mv_diagnostic_tool.h"
#include "moravel/system/mv_clock.h"

#include <string>
#include <vector>

namespace Moravel
{
namespace Game
{
namespace Diagnostics
{

// One timed stage.
class TimeProfiler
{
public:
    explicit TimeProfiler(const std::string& name);
    virtual ~TimeProfiler();

    void Begin();
    // Records the time since Begin; a time below one microsecond counts as 0.
    void End();
    void RecordSample(Core::uint64 microseconds);
    void ResetStatistics();

    const std::string& GetName() const { return mName; }
    Core::uint64 GetLastSample() const { return mLastSample; }
    Core::uint64 GetRecentMaximum() const { return mRecentMaximum; }
    Core::int32 GetSampleCount() const { return mSampleCount; }

private:
    std::string mName;
    System::Stopwatch mStopwatch;
    Core::uint64 mLastSample;
    Core::uint64 mRecentMaximum;
    Core::int32 mSampleCount;
};

class FrameProfiler : private DiagnosticToolInterface
{
public:
    enum Section : unsigned
    {
        Simulate = 0,
        Update = 1,
        Render = 2,
        SectionCount = 3,
    };

    // The histories of the plots, in drawing order.
    enum History : unsigned
    {
        SimulateHistory = 0,
        UpdateHistory = 1,
        RenderHistory = 2,
        TotalHistory = 3,
        HistoryCount = 4,
    };

    static constexpr size_t kHistoryLength = 100;

    FrameProfiler();
    ~FrameProfiler() override;

    // Sections outside 0 to 2 are ignored.
    static void BeginSection(unsigned section);
    static void EndSection(unsigned section);
    static void ResetStatistics();

    static const TimeProfiler& GetSection(unsigned section);
    // Milliseconds, oldest first; filled only in frames that draw the profiler's plots.
    static const std::vector<float>& GetHistory(unsigned history);
    static FrameProfiler& GetInstance();

    void OnUpdate(float deltaTime) override;

    using DiagnosticToolInterface::IsEnabled;
    using DiagnosticToolInterface::SetEnabled;

private:
    void DrawStatistics();
    void AppendHistories();
    void DrawPlots();

    TimeProfiler mSections[SectionCount];
};

// The text a section time shows with: milliseconds in the default stream notation.
std::string FormatMilliseconds(Core::uint64 microseconds);

} // namespace Diagnostics
} // namespace Game
} // namespace Moravel
