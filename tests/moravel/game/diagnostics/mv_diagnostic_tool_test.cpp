#include "moravel/game/diagnostics/mv_diagnostic_tool.h"

#include "moravel/game/diagnostics/mv_frame_profiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace Moravel::Game::Diagnostics;

class RecordingTool : public DiagnosticToolInterface
{
public:
    RecordingTool(const std::string& name, std::vector<std::string>& calls) : mName(name), mCalls(calls) {}
    ~RecordingTool() override {}

    void OnUpdate(float deltaTime) override { mCalls.push_back(mName + ":" + std::to_string(deltaTime)); }

private:
    std::string mName;
    std::vector<std::string>& mCalls;
};

// The framework's profiler is a registered tool too; it draws ImGui windows, which these
// tests do not set up, so it sits out while they run.
class ToolRegistry : public ::testing::Test
{
protected:
    void SetUp() override { FrameProfiler::GetInstance().SetEnabled(false); }
    void TearDown() override { FrameProfiler::GetInstance().SetEnabled(true); }

    std::vector<std::string> mCalls;
};

TEST_F(ToolRegistry, UpdatesEnabledToolsInConstructionOrder)
{
    RecordingTool first("first", mCalls);
    RecordingTool second("second", mCalls);
    RecordingTool third("third", mCalls);
    EXPECT_TRUE(second.IsEnabled());
    second.SetEnabled(false);

    UpdateTools(0.5f);
    EXPECT_EQ((std::vector<std::string>{"first:0.500000", "third:0.500000"}), mCalls);
}

TEST_F(ToolRegistry, DestroyedToolsAreNoLongerCalled)
{
    RecordingTool kept("kept", mCalls);
    {
        RecordingTool gone("gone", mCalls);
        UpdateTools(1.0f);
    }
    UpdateTools(2.0f);
    EXPECT_EQ((std::vector<std::string>{"kept:1.000000", "gone:1.000000", "kept:2.000000"}), mCalls);
}

TEST(ToolVisibility, ToggleFlipsTheSwitch)
{
    const bool before = AreToolsVisible();
    ToggleTools();
    EXPECT_NE(before, AreToolsVisible());
    ToggleTools();
    EXPECT_EQ(before, AreToolsVisible());
}

} // namespace
