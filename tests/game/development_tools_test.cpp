// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "game/development_tools.h"
#include "moravel/application/mv_input.h"
#include "moravel/game/diagnostics/mv_diagnostic_tool.h"
#include "moravel/game/diagnostics/mv_game_diagnostics.h"
#include "moravel/game/mv_game_application.h"
#include "moravel/game/mv_game_scene.h"
#include "moravel/game/mv_input_action.h"
#include "support/channel_level_scope.h"
#include "support/data_fixtures.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/x11_test_display.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <fstream>

namespace
{

using VantorraTest::ReadTextFile;

// Ends at the opening Segments tag without a line break, so whatever is written next, a segment or
// the tail, continues that line. The expected files are built by plain joining, and every space
// and break here counts.
const char* const kSplitsHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<Run version="1.7.0">
  <GameIcon />
  <GameName>Vantorra</GameName>
  <CategoryName>100%</CategoryName>
  <Metadata>
    <Run id="" />
    <Platform usesEmulator="False">
    </Platform>
    <Region>
    </Region>
    <Variables />
  </Metadata>
  <Offset>00:00:00</Offset>
  <AttemptCount>0</AttemptCount>
  <AttemptHistory />
  <Segments>)";

// One segment block, from the start tag to the end tag; the name goes between the two parts.
const char* const kSegmentStart = "    <Segment>      <Name>";
// Begins right after the name and ends without a line break, so a following segment or the tail
// starts on the line of the closing Segment tag.
const char* const kSegmentEnd = R"(</Name>      <Icon />
      <SplitTimes>
        <SplitTime name="Personal Best" />
      </SplitTimes>
      <BestSegmentTime />
      <SegmentHistory />
    </Segment>)";

// The two leading spaces are what the empty list shows between the opening and closing Segments
// tags. The file ends at the closing Run tag with no new line after it.
const char* const kSplitsTail = R"(  </Segments>
  <AutoSplitterSettings />
</Run>)";

TEST(SpeedrunSplits, OneSegmentPerNameBetweenTheFixedHeadAndTail)
{
    // Both writes go to one path, so the second also shows that a shorter result replaces the
    // longer one completely, with no rest of the old segments behind the tail.
    VantorraTest::ScratchFolder scratch;
    const std::string path = scratch.File("vantorra.lss");
    ASSERT_TRUE(Vantorra::WriteSpeedrunSplits(path, {"Steady State Driving", "Conetastic"}));
    EXPECT_EQ(std::string(kSplitsHead) + kSegmentStart + "Steady State Driving" + kSegmentEnd +
                  kSegmentStart + "Conetastic" + kSegmentEnd + kSplitsTail,
              ReadTextFile(path));

    // Without names the last head line and the tail share a line.
    ASSERT_TRUE(Vantorra::WriteSpeedrunSplits(path, {}));
    EXPECT_EQ(std::string(kSplitsHead) + kSplitsTail, ReadTextFile(path));
    EXPECT_NE(std::string::npos, ReadTextFile(path).find("  <Segments>  </Segments>\n"));
    // The folder holds the splits file alone after two writes, so a write may not leave a helper
    // file beside it.
    EXPECT_EQ(std::vector<std::string>{"vantorra.lss"}, VantorraTest::FolderEntries(scratch.Path()));
}

TEST(SpeedrunSplits, SegmentNamesAreEscapedForXml)
{
    VantorraTest::ScratchFolder scratch;
    const std::string path = scratch.File("vantorra.lss");
    // The ampersand, angle brackets and double quotes become entities, while the apostrophes in
    // 'II' stay as they are. An ampersand escaped after the others would turn "&lt;" into
    // "&amp;lt;" and fail the comparison.
    ASSERT_TRUE(Vantorra::WriteSpeedrunSplits(path, {"Cones & <Ramps> \"Fast\"", "Loopy Boomer 'II'"}));
    EXPECT_EQ(std::string(kSplitsHead) + kSegmentStart + "Cones &amp; &lt;Ramps&gt; &quot;Fast&quot;" +
                  kSegmentEnd + kSegmentStart + "Loopy Boomer 'II'" + kSegmentEnd + kSplitsTail,
              ReadTextFile(path));
}

TEST(SpeedrunSplits, AFailedWriteIsLoggedAndKeepsTheOldFile)
{
    // Two ways to fail are tried: a write that runs out of room partway, and a path whose folder
    // does not exist. Both must return false and log the same wording, each with its own path.
    VantorraTest::ScratchFolder scratch;
    const std::string path = scratch.File("vantorra.lss");
    std::ofstream(path) << "old splits";
    VantorraTest::ChannelLevelScope gameplayLog("Gameplay", 1);
    VantorraTest::StandardOutputCapture output;
    {
        // The splits of five segments do not fit below the limit; the captured log does.
        VantorraTest::FileSizeLimitScope fullDisk(1024);
        // Without a limit in force the write below would succeed, so the test stops here instead
        // of reporting a misleading failure.
        ASSERT_TRUE(fullDisk.IsActive());
        // A segment named "Slaboom" takes 201 bytes, so five take 1005, and the head pushes the
        // file past 1024. A shorter list or a higher limit could let the write succeed.
        EXPECT_FALSE(Vantorra::WriteSpeedrunSplits(path, std::vector<std::string>(5, "Slaboom")));
    }
    // The limit's scope has ended, so this failure comes from the missing folder alone.
    EXPECT_FALSE(Vantorra::WriteSpeedrunSplits(scratch.File("no folder/vantorra.lss"), {"Slaboom"}));
    // Finish comes before the checks so the log is complete when compared, and escape sequences
    // are taken out because the expected text is plain.
    const std::string log = Moravel::Core::RemoveEscapeSequences(output.Finish());
    EXPECT_EQ("Gameplay: Error: Unable to write the splits file \"" + path + "\"; the old file is kept.\n" +
                  "Gameplay: Error: Unable to write the splits file \"" +
                  scratch.File("no folder/vantorra.lss") + "\"; the old file is kept.\n",
              log);
    // The failed write had room for part of its output, so the old text survives only if the new
    // splits are not written straight over it.
    EXPECT_EQ("old splits", ReadTextFile(path));
    // Neither a partly written file nor the missing folder may have been created by the failed
    // attempts.
    EXPECT_EQ(std::vector<std::string>{"vantorra.lss"}, VantorraTest::FolderEntries(scratch.Path()));
}

TEST(ControllerTool, KeepsItsNameAndPointsInOrder)
{
    Vantorra::ControllerTool tool("Steering");
    EXPECT_EQ("Controller Tool: Steering", tool.name);
    EXPECT_TRUE(tool.points.empty());
    // These coordinates have exact binary float values, so plain equality is enough in the checks
    // below.
    tool.AddPoint(0.25f, -1.0f);
    tool.AddPoint(3.0f, 4.5f);
    ASSERT_EQ(2u, tool.points.size());
    EXPECT_EQ(0.25f, tool.points[0].x);
    EXPECT_EQ(-1.0f, tool.points[0].y);
    EXPECT_EQ(4.5f, tool.points[1].y);
    tool.ClearPoints();
    EXPECT_TRUE(tool.points.empty());
}

// A window whose per-frame update polls the input actions and applies the hotkeys, so key presses travel
// from the X server through the realtime loop; every window rebuild makes a new graphics context.
class HotkeyHandler : public Moravel::Application::ApplicationHandlerInterface
{
public:
    void GetWindowProperties(Moravel::Application::WindowProperties& properties) override
    {
        // The size and position differ from what both hotkeys set, so the later checks cannot pass
        // on starting values. The window covers x 100 to 420 and y 80 to 320, which holds the
        // pointer target (150, 120).
        properties.width = 320;
        properties.height = 240;
        properties.positionX = 100;
        properties.positionY = 80;
    }
    void SetApplication(Moravel::Application::RealtimeApplication* application) override
    {
        mApplication = application;
    }
    void OnCreateGraphicsContext() override { ++mContexts; }
    void OnRealtimeUpdate() override
    {
        // The input actions are refreshed before the hotkeys are handled, and the script advances
        // last, so its conditions see the window properties this update's hotkey left behind.
        ++mUpdates;
        mvImplementation::UpdateInputActions(0.016f);
        Vantorra::HandleResolutionHotkeys(*mApplication);
        if (!mScript->Advance())
        {
            // Advance returns false when the script is over, whether finished or timed out; the
            // test tells the two apart with TimedOut after Run returns.
            mApplication->Close();
        }
    }

    Moravel::Application::RealtimeApplication* mApplication = nullptr;
    // Not owned. Each update uses it without a null check, so it must be set before Run.
    VantorraTest::WindowScript* mScript = nullptr;
    int mContexts = 0;
    int mUpdates = 0;
};

TEST(ResolutionHotkeys, ControlWithAFunctionKeySizesTheWindowOnce)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            HotkeyHandler handler;
            Moravel::Application::RealtimeApplication application(handler);
            application.Open();
            VantorraTest::X11TestDisplay user;
            ASSERT_TRUE(user.IsOpen());

            const auto stored = [&] { return application.GetWindowProperties(); };
            // Applies the keys in the order listed and syncs once after the last, so a release of
            // several keys is sent as one group.
            const auto press = [&](std::initializer_list<KeySym> keys, bool down)
            {
                for (const KeySym key : keys)
                {
                    user.Key(key, down);
                }
                user.Sync();
            };
            int contextsBefore = 0;
            int since = 0;
            XWindowAttributes resized = {};
            // Each step has a name, an action run once, and a condition polled until it holds. A
            // check on a step's outcome therefore sits at the start of the next step's action.
            VantorraTest::WindowScript script({
                // Without a window manager the keyboard follows the pointer.
                {"pointer into the window",
                 [&]
                 {
                     // Taken once the loop is running, so contexts made while the window opened do
                     // not count as hotkey changes.
                     contextsBefore = handler.mContexts;
                     user.MovePointer(150, 120);
                     user.Sync();
                 },
                 [&] { return handler.mUpdates > 2; }},
                {"F3 alone",
                 [&]
                 {
                     press({XK_F3}, true);
                     since = handler.mUpdates;
                 },
                 [&] { return handler.mUpdates > since + 5; }},
                {"F3 up, Control down",
                 [&]
                 {
                     EXPECT_EQ(contextsBefore, handler.mContexts) << "F3 alone changed the window";
                     // F3 goes up before Control goes down, so the next F3 press is a fresh one
                     // made with Control already held.
                     press({XK_F3}, false);
                     press({XK_Control_L}, true);
                     since = handler.mUpdates;
                 },
                 [&] { return handler.mUpdates > since + 3; }},
                {"F3 down", [&] { press({XK_F3}, true); }, [&] { return 1440 == stored().width; }},
                {"held", [&] { since = handler.mUpdates; }, [&] { return handler.mUpdates > since + 10; }},
                {"F3 up, Shift down",
                 [&]
                 {
                     // One rebuild for the Control and F3 press, and none during the more than ten
                     // updates it was held.
                     EXPECT_EQ(contextsBefore + 1, handler.mContexts) << "a held hotkey applied again";
                     // The size is read from the X server now, because the F6 step resizes the
                     // window again.
                     XGetWindowAttributes(user.Get(), user.FindWindow("Moravel Project"), &resized);
                     press({XK_F3}, false);
                     // Control is still down from an earlier step, so the F6 press that follows is
                     // made with both Control and Shift.
                     press({XK_Shift_R}, true);
                     since = handler.mUpdates;
                 },
                 [&] { return handler.mUpdates > since + 3; }},
                {"F6 down", [&] { press({XK_F6}, true); }, [&] { return 1 == stored().windowMode; }},
                {"all up",
                 [&] {
                     press({XK_F6, XK_Shift_R, XK_Control_L}, false);
                 },
                 [] { return !Moravel::Application::Input::IsKeyDown(Moravel::Application::Key::Control); }},
            });
            handler.mScript = &script;
            application.Run();
            EXPECT_FALSE(script.TimedOut());

            // These come from the server, so they show that the real window followed and not just
            // the stored properties.
            EXPECT_EQ(1440, resized.width);
            EXPECT_EQ(900, resized.height);
            const Moravel::Application::WindowProperties last = stored();
            EXPECT_EQ(1024, last.width);
            EXPECT_EQ(768, last.height);
            EXPECT_EQ(0, last.positionX);
            EXPECT_EQ(0, last.positionY);
            EXPECT_EQ(1, last.windowMode);
            EXPECT_EQ(0, last.verticalSync);
            // Two hotkeys with one rebuild each; F3 alone and the held F3 add none.
            EXPECT_EQ(contextsBefore + 2, handler.mContexts);
        });
}

namespace Diagnostics = Moravel::Game::Diagnostics;

class DeveloperSwitch : public ::testing::Test
{
protected:
    // The switch changes state shared by the whole process, so default settings are applied even
    // after a failed assertion, before another test can see it.
    void TearDown() override { Vantorra::ApplyDeveloperSwitch(Vantorra::UserSettings()); }
};

TEST_F(DeveloperSwitch, NamesTheToolsKeyOnlyWhileOnAndHidesTheToolsWhenTurnedOff)
{
    Vantorra::UserSettings settings;
    settings.developer = true;
    Vantorra::ApplyDeveloperSwitch(settings);
    EXPECT_EQ(Moravel::Application::F1, Diagnostics::GetToolsKey());
    // ToggleTools flips the state, so it must start hidden; otherwise the call would hide the
    // tools and the last check would prove nothing.
    ASSERT_FALSE(Diagnostics::AreToolsVisible());
    Diagnostics::ToggleTools();

    settings.developer = false;
    Vantorra::ApplyDeveloperSwitch(settings);
    EXPECT_EQ(Moravel::Application::InvalidKey, Diagnostics::GetToolsKey());
    EXPECT_FALSE(Diagnostics::AreToolsVisible());
}

// The pixels of the game window that have the diagnostics windows' background colour (0xFF323232), read
// from the screen; the scene below clears to black, so none of them show while the tools are hidden.
int CountToolWindowPixels(VantorraTest::X11TestDisplay& user)
{
    Display* display = user.Get();
    const Window window = user.FindWindow("Moravel Project");
    XWindowAttributes attributes = {};
    // Each failure is recorded without stopping the caller and returns -1, which no pixel count
    // can equal.
    if (0 == window || 0 == XGetWindowAttributes(display, window, &attributes))
    {
        ADD_FAILURE() << "no game window";
        return -1;
    }
    if (IsViewable != attributes.map_state)
    {
        ADD_FAILURE() << "the game window is not shown";
        return -1;
    }
    // The window's part of the screen: the root always has its pixels, wherever the window lies.
    const Window root = DefaultRootWindow(display);
    Window child = 0;
    int left = 0;
    int top = 0;
    XTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child);
    // Right and bottom are worked out before left and top are clamped. A 1280-wide window at x -50
    // ends at 1230; clamping left to 0 first would give 1280 and count pixels beside the window.
    const int right = std::min(left + attributes.width, DisplayWidth(display, DefaultScreen(display)));
    const int bottom = std::min(top + attributes.height, DisplayHeight(display, DefaultScreen(display)));
    left = std::max(left, 0);
    top = std::max(top, 0);
    if (right <= left || bottom <= top)
    {
        ADD_FAILURE() << "the game window is off the screen";
        return -1;
    }
    // The rectangle has to lie inside the root window, or the X server answers with an error
    // instead of an image; the clipping above ensures that.
    XImage* image = XGetImage(display, root, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (nullptr == image)
    {
        ADD_FAILURE() << "the screen could not be read";
        return -1;
    }
    int count = 0;
    // Allows one step either side of 0x32 in each channel: 0x313233 counts, 0x323234 does not.
    const auto near = [](unsigned long channel) { return channel >= 0x31 && channel <= 0x33; };
    for (int y = 0; y < bottom - top; ++y)
    {
        for (int x = 0; x < right - left; ++x)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            // The conditional covers the whole chain, so a pixel adds 1 only when red, green and
            // blue all match.
            count += near((pixel >> 16) & 0xFF) && near((pixel >> 8) & 0xFF) && near(pixel & 0xFF) ? 1 : 0;
        }
    }
    XDestroyImage(image);
    return count;
}

// A scene that draws nothing over its black clear.
class BlankScene : public Moravel::Game::GameScene
{
public:
    ~BlankScene() override {}
};

// Runs a script from the game application's per-frame update, before each scene frame.
class ScriptHandler : public Moravel::Application::ApplicationHandlerInterface
{
public:
    void OnRealtimeUpdate() override
    {
        ++mFrames;
        // The pointer is cleared once the script is over, so an update that still runs after
        // MarkForClose neither advances it again nor repeats the close. Null also covers updates
        // before a script is set.
        if (nullptr != mScript && !mScript->Advance())
        {
            mScript = nullptr;
            Moravel::Game::GameApplication::MarkForClose();
        }
    }

    VantorraTest::WindowScript* mScript = nullptr;
    int mFrames = 0;
};

// F1 pressed twice in a running game's scene, with the developer switch on or off. With it on the
// first press shows the profiler window and the second hides it; with it off the game is unchanged.
void PressTheToolsKeyTwice(bool developer)
{
    VantorraTest::ScratchFolder scratch;
    // Points the diagnostics at a settings file in the scratch folder, so the run does not depend
    // on one kept elsewhere.
    Diagnostics::SetDiagnosticSettingsPath(scratch.File("diagnostic_settings.txt"));
    Vantorra::UserSettings settings;
    settings.developer = developer;
    Vantorra::ApplyDeveloperSwitch(settings);

    ScriptHandler handler;
    Moravel::Game::GameApplication application(0, 1280, 720, 0, false, &handler);
    BlankScene scene;
    VantorraTest::X11TestDisplay user;
    ASSERT_TRUE(user.IsOpen());

    int since = 0;
    const auto key = [&](bool down)
    {
        user.Key(XK_F1, down);
        user.Sync();
        // Restarts the frame count at every key change, so settled measures from the latest press
        // or release.
        since = handler.mFrames;
    };
    // A few frames after a change, so the frame that shows it has been drawn and swapped.
    const auto settled = [&] { return handler.mFrames > since + 4; };
    std::vector<int> shown;
    std::vector<bool> visible;
    // Records the screen and the tools' own state at the same moment, so entry n of both lists
    // describes the same look.
    const auto look = [&]
    {
        shown.push_back(CountToolWindowPixels(user));
        visible.push_back(Diagnostics::AreToolsVisible());
    };
    VantorraTest::WindowScript script(
        {
            // Without a window manager the keyboard follows the pointer. The framework's logo comes first.
            {"pointer into the window, the game's scene open",
             [&]
             {
                 user.MovePointer(640, 360);
                 user.Sync();
             },
             [&] { return Moravel::Game::GameScene::GetCurrentScene() == &scene && handler.mFrames > 3; }},
            {"before", [&] { since = handler.mFrames; }, settled},
            {"first press", [&] { look(); key(true); }, settled},
            {"released", [&] { key(false); }, settled},
            {"second press", [&] { look(); key(true); }, settled},
            {"released again", [&] { key(false); }, settled},
            {"after", [&] { look(); }, [] { return true; }},
        });
    handler.mScript = &script;
    application.RunGame(scene);
    EXPECT_FALSE(script.TimedOut());

    // A script that timed out may have looked fewer than three times, and the indexing below needs
    // all three entries.
    ASSERT_EQ(3u, shown.size());
    EXPECT_EQ((std::vector<bool>{false, developer, false}), visible);
    EXPECT_EQ(0, shown[0]) << "the tools showed before any press";
    if (developer)
    {
        // The profiler window is 480 x 340; its plot and fields cover part of its background.
        EXPECT_GT(shown[1], 20000) << "the profiler window is not on screen";
    }
    else
    {
        EXPECT_EQ(0, shown[1]) << "F1 showed the tools with the developer switch off";
    }
    EXPECT_EQ(0, shown[2]) << "the second press left the tools on screen";
}

TEST_F(DeveloperSwitch, OnTheToolsKeyShowsAndHidesTheProfilerInARunningScene)
{
    VantorraTest::RunInOwnProcess([] { PressTheToolsKeyTwice(true); });
}

TEST_F(DeveloperSwitch, OffTheToolsKeyChangesNothing)
{
    VantorraTest::RunInOwnProcess([] { PressTheToolsKeyTwice(false); });
}

} // namespace
