/*
 * Tests the timer of a single section and the frame profiler built on three of them. A
 * TimeProfiler turns a Begin and End pair into a sample in microseconds and keeps the maximum and
 * count of its current window. FrameProfiler exposes the sections through static functions and
 * adds a history per section and one for their total, in milliseconds. The histories grow when
 * UpdateTools draws the profiler window, so that test runs ImGui frames with the tools visible.
 */
#include "imgui_test_harness.h"
#include "moravel/game/diagnostics/mv_frame_profiler.h"

#include <array>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{

namespace Diagnostics = DiagnosticsTest::Diagnostics;
using Diagnostics::FrameProfiler;
using Diagnostics::TimeProfiler;
using DiagnosticsTest::ImGuiHarness;

TEST(TimeProfiler, MeasuresMicrosecondsBetweenBeginAndEnd)
{
    TimeProfiler profiler("Simulate");
    profiler.Begin();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    profiler.End();
    // sleep_for waits at least the time asked for, so the lower bound is firm. The upper one is
    // wide to allow for a busy machine.
    EXPECT_GE(profiler.GetLastSample(), 3000u);
    EXPECT_LT(profiler.GetLastSample(), 1000000u);
    EXPECT_EQ(profiler.GetLastSample(), profiler.GetRecentMaximum());
    EXPECT_EQ(1, profiler.GetSampleCount());
}

TEST(TimeProfiler, RecentMaximumStartsOverEvery101Samples)
{
    TimeProfiler profiler("Update");
    // Falling samples, so the maximum is always the first sample of its window.
    for (int sample = 1; sample <= 101; ++sample)
    {
        // The window starts over in Begin and not in RecordSample, so both are called for each
        // sample. RecordSample takes the place of End and gives exact values.
        profiler.Begin();
        profiler.RecordSample(static_cast<Moravel::Core::uint64>(1000 - sample));
    }
    EXPECT_EQ(999u, profiler.GetRecentMaximum());
    EXPECT_EQ(101, profiler.GetSampleCount());

    // The 102nd Begin finds a full window and clears maximum and count before a new sample is
    // there.
    profiler.Begin();
    EXPECT_EQ(0u, profiler.GetRecentMaximum());
    EXPECT_EQ(0, profiler.GetSampleCount());
    profiler.RecordSample(1000 - 102);
    for (int sample = 103; sample <= 202; ++sample)
    {
        profiler.Begin();
        profiler.RecordSample(static_cast<Moravel::Core::uint64>(1000 - sample));
    }
    // The second window holds samples 102 to 202, that is 898 down to 798. The next Begin starts a
    // third, whose first sample is 1000 - 203 = 797.
    EXPECT_EQ(898u, profiler.GetRecentMaximum());

    profiler.Begin();
    profiler.RecordSample(1000 - 203);
    EXPECT_EQ(797u, profiler.GetRecentMaximum());
    EXPECT_EQ(1, profiler.GetSampleCount());
}

TEST(TimeProfiler, ResetClearsMaximumAndCountButKeepsTheLastSample)
{
    TimeProfiler profiler("Render");
    profiler.RecordSample(40);
    profiler.ResetStatistics();
    EXPECT_EQ(0u, profiler.GetRecentMaximum());
    EXPECT_EQ(0, profiler.GetSampleCount());
    EXPECT_EQ(40u, profiler.GetLastSample());
}

TEST(FrameProfiler, SectionTimesShowAsMilliseconds)
{
    struct Case
    {
        Moravel::Core::uint64 microseconds;
        const char* text;
    };
    // Six significant digits with trailing zeros dropped: 12345678 microseconds are 12345.678 ms
    // and show as 12345.7.
    const Case cases[] = {{0, "0"}, {1500, "1.5"}, {999, "0.999"}, {16000, "16"}, {12345678, "12345.7"}};
    for (const Case& entry : cases)
    {
        EXPECT_EQ(entry.text, Diagnostics::FormatMilliseconds(entry.microseconds)) << entry.microseconds;
    }
}

TEST(FrameProfiler, SectionsAreTimedWhileToolsAreHiddenWithoutTouchingHistories)
{
    ASSERT_FALSE(Diagnostics::AreToolsVisible());
    // Copies, as the comparison at the end needs the values from before the sections ran.
    std::vector<std::vector<float>> histories;
    for (unsigned history = 0; history < FrameProfiler::HistoryCount; ++history)
    {
        histories.push_back(FrameProfiler::GetHistory(history));
    }
    for (unsigned section = 0; section < FrameProfiler::SectionCount; ++section)
    {
        // Clears the counts in each round, so the count of 1 below comes from this one pair of
        // calls.
        FrameProfiler::ResetStatistics();
        FrameProfiler::BeginSection(section);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        FrameProfiler::EndSection(section);
        EXPECT_GE(FrameProfiler::GetSection(section).GetLastSample(), 1000u) << section;
        EXPECT_EQ(1, FrameProfiler::GetSection(section).GetSampleCount()) << section;
    }
    EXPECT_EQ("Simulate", FrameProfiler::GetSection(FrameProfiler::Simulate).GetName());
    EXPECT_EQ("Update", FrameProfiler::GetSection(FrameProfiler::Update).GetName());
    EXPECT_EQ("Render", FrameProfiler::GetSection(FrameProfiler::Render).GetName());
    for (unsigned history = 0; history < FrameProfiler::HistoryCount; ++history)
    {
        EXPECT_EQ(histories[history], FrameProfiler::GetHistory(history)) << history;
    }
}

TEST(FrameProfiler, SectionsOutsideTheThreeAreIgnored)
{
    FrameProfiler::ResetStatistics();
    // The valid sections are 0 to 2, so 3 is the first index outside.
    FrameProfiler::BeginSection(3);
    FrameProfiler::EndSection(3);
    for (unsigned section = 0; section < FrameProfiler::SectionCount; ++section)
    {
        EXPECT_EQ(0, FrameProfiler::GetSection(section).GetSampleCount());
    }
}

TEST(FrameProfiler, HistoriesKeepTheLast100FramesTheWindowWasShown)
{
    ImGuiHarness harness;
    Diagnostics::ToggleTools();
    const int kFrames = 250;
    std::vector<std::array<float, FrameProfiler::HistoryCount>> expected;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        std::array<float, FrameProfiler::HistoryCount> samples{};
        float total = 0.0f;
        for (unsigned section = 0; section < FrameProfiler::SectionCount; ++section)
        {
            FrameProfiler::BeginSection(section);
            // Uneven sleeps set the samples apart, shifted by section: frame 0 sleeps in section
            // 0, frame 6 in section 1 and frame 5 in section 2. Swapped or shifted histories would
            // then not match.
            if ((frame + static_cast<int>(section)) % 7 == 0)
            {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            FrameProfiler::EndSection(section);
            samples[section] =
                static_cast<float>(FrameProfiler::GetSection(section).GetLastSample()) / 1000.0f;
            total += samples[section];
        }
        samples[FrameProfiler::TotalHistory] = total;
        expected.push_back(samples);
        // Drawn after all sections have ended, because the window takes their last samples into
        // the histories.
        harness.Frame(
            []()
            {
                if (Diagnostics::AreToolsVisible())
                {
                    Diagnostics::UpdateTools(1.0f / 60.0f);
                }
            });
    }
    // Visibility is shared by the process, and another test here requires the tools to be hidden.
    Diagnostics::ToggleTools();

    for (unsigned history = 0; history < FrameProfiler::HistoryCount; ++history)
    {
        const std::vector<float>& values = FrameProfiler::GetHistory(history);
        ASSERT_EQ(FrameProfiler::kHistoryLength, values.size());
        // Values run from oldest to newest. Of 250 frames the last 100 remain, so index 0 matches
        // expected[150] and index 99 matches expected[249].
        for (size_t index = 0; index < values.size(); ++index)
        {
            // The oldest kept sample is that of frame 151.
            EXPECT_FLOAT_EQ(expected[150 + index][history], values[index]) << history << " " << index;
        }
    }
    ImGuiWindow* window = ImGui::FindWindowByName("Profiler");
    ASSERT_NE(nullptr, window);
    // The harness screen is 1280 wide, so the 480 wide window ends at 1274, 6 pixels short of the
    // right edge.
    EXPECT_EQ(794.0f, window->Pos.x);
    EXPECT_EQ(10.0f, window->Pos.y);
    EXPECT_EQ(480.0f, window->Size.x);
    EXPECT_EQ(340.0f, window->Size.y);
}

} // namespace
