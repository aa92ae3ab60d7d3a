/*
 * Checks the registry of diagnostic tools, the switch that shows or hides them and the key that
 * flips it. A tool joins the registry when constructed and leaves it when destroyed, so the
 * registry tests build recording tools on the stack and read the shared call list after
 * UpdateTools. The key tests feed the global key state one loop pass at a time and call
 * HandleToolsKey after the pass. Visibility, the tools key and the key state outlive a test, so
 * the fixtures put them back.
 */
#include "moravel/application/mv_input.h"
#include "moravel/game/diagnostics/mv_diagnostic_tool.h"
#include "moravel/game/diagnostics/mv_frame_profiler.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Moravel::Game::Diagnostics::AreToolsVisible;
using Moravel::Game::Diagnostics::DiagnosticToolInterface;
using Moravel::Game::Diagnostics::FrameProfiler;
using Moravel::Game::Diagnostics::GetToolsKey;
using Moravel::Game::Diagnostics::HandleToolsKey;
using Moravel::Game::Diagnostics::SetToolsKey;
using Moravel::Game::Diagnostics::ToggleTools;
using Moravel::Game::Diagnostics::UpdateTools;

class RecordingTool : public DiagnosticToolInterface
{
public:
    RecordingTool(const std::string& name, std::vector<std::string>& calls) : mName(name), mCalls(calls) {}
    ~RecordingTool() override {}

    // Notes the call as name and time. std::to_string writes six decimals, so an update of 0.5 on
    // "first" gives "first:0.500000".
    void OnUpdate(float deltaTime) override { mCalls.push_back(mName + ":" + std::to_string(deltaTime)); }

private:
    std::string mName;
    // Belongs to the fixture and is shared by the tools of a test, which makes the order of calls
    // across tools visible. It must outlive them.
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
    // Compares with the state found rather than a fixed one, and the second toggle leaves the
    // switch as it was.
    const bool before = AreToolsVisible();
    ToggleTools();
    EXPECT_NE(before, AreToolsVisible());
    ToggleTools();
    EXPECT_EQ(before, AreToolsVisible());
}

// One loop pass of the keyboard: the state rolls over, then the pass's events are applied.
void KeyPass(Moravel::Application::Key key, bool down)
{
    Moravel::Application::Input::UpdateInputState();
    if (down)
    {
        Moravel::Application::Input::SetKeyDown(key);
    }
    else
    {
        Moravel::Application::Input::SetKeyUp(key);
    }
}

class ToolsKey : public ::testing::Test
{
protected:
    void SetUp() override { Moravel::Application::Input::ClearInputState(); }
    void TearDown() override
    {
        // Runs after a failed test too, so neither a leftover key nor visible tools reach the next
        // test.
        SetToolsKey(Moravel::Application::InvalidKey);
        if (AreToolsVisible())
        {
            ToggleTools();
        }
        Moravel::Application::Input::ClearInputState();
    }
};

TEST_F(ToolsKey, EachPressOfTheNamedKeyTogglesTheTools)
{
    // The expected states in the table count from hidden tools.
    ASSERT_FALSE(AreToolsVisible());
    SetToolsKey(Moravel::Application::F1);
    EXPECT_EQ(Moravel::Application::F1, GetToolsKey());

    // Pressed, held for a frame, released, pressed again: one toggle per press.
    const struct
    {
        const char* frame;
        Moravel::Application::Key key;
        bool down;
        bool visibleAfter;
    } frames[] = {
        {"another key", Moravel::Application::F2, true, false},
        {"F1 pressed", Moravel::Application::F1, true, true},
        {"F1 held", Moravel::Application::F1, true, true},
        {"F1 released", Moravel::Application::F1, false, true},
        {"F1 pressed again", Moravel::Application::F1, true, false},
    };
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.frame);
        KeyPass(frame.key, frame.down);
        HandleToolsKey();
        EXPECT_EQ(frame.visibleAfter, AreToolsVisible());
    }
}

TEST_F(ToolsKey, WithoutAToolsKeyNoKeyShowsTheTools)
{
    EXPECT_EQ(Moravel::Application::InvalidKey, GetToolsKey());
    for (int code = 0; code < Moravel::Application::KeyCount; ++code)
    {
        const Moravel::Application::Key key = static_cast<Moravel::Application::Key>(code);
        // The press is handled before the release, so HandleToolsKey sees each code newly down,
        // and no key stays held into the next round.
        KeyPass(key, true);
        HandleToolsKey();
        KeyPass(key, false);
    }
    EXPECT_FALSE(AreToolsVisible());
}

} // namespace
