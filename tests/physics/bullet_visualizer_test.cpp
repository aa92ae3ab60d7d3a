/*
 * Checks that what Bullet draws and warns about comes out on the engine's side. A recording line
 * queue is handed to the visualizer, so a test calls the visualizer, or lets a Bullet world call
 * it, and then reads the stored lines, clears and render count. Warnings take another path: they
 * go to the process-wide logger, so the tests that look for them set the level of the "Physics"
 * channel, capture standard output and put the old level back.
 */
#include "moravel/core/mv_debug_log.h"
#include "physics/bullet_visualizer.h"
#include "physics/dynamic_objects.h"
#include "support/bullet_test_world.h"
#include "support/log_capture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using Moravel::Core::uint32;
using Moravel::Math::Vector3;
using Physics::BulletVisualizer;
using VantorraTest::BulletTestWorld;
using VantorraTest::StandardOutputCapture;

namespace
{

struct Line
{
    Vector3 from;
    Vector3 to;
    uint32 color;
};

// Keeps what the visualizer hands on, in place of the engine's line queue.
class RecordedLines : public Physics::DebugLineQueueInterface
{
public:
    void AddLine(const Vector3& from, const Vector3& to, uint32 color) override
    {
        // Lines are kept in call order and unchanged, so a test can compare the packed colour
        // exactly.
        lines.push_back({from, to, color});
    }
    void ClearVisuals(bool includePersistent) override { clears.push_back(includePersistent); }
    void Render() override { ++renders; }

    std::vector<Line> lines;
    std::vector<bool> clears;
    int renders = 0;
};

class BulletVisualizerTest : public ::testing::Test
{
protected:
    // The visualizer takes ownership of the queue through the unique_ptr, and mRecorded is a plain
    // second pointer for reading the results. It is valid as long as mVisualizer keeps the queue,
    // and must not be deleted here.
    BulletVisualizerTest()
        : mRecorded(new RecordedLines()), mVisualizer(std::unique_ptr<RecordedLines>(mRecorded))
    {
    }

    // Must stay declared before mVisualizer: members are initialised in declaration order, and the
    // visualizer is built from this pointer.
    RecordedLines* mRecorded;
    BulletVisualizer mVisualizer;
};

TEST_F(BulletVisualizerTest, LinesAreQueuedOpaqueWithTruncatedColourBytes)
{
    mVisualizer.drawLine(btVector3(1, 2, 3), btVector3(-4, 5, -6), btVector3(1, 0.5f, 0));
    ASSERT_EQ(1u, mRecorded->lines.size());
    EXPECT_EQ(Vector3(1, 2, 3), mRecorded->lines[0].from);
    EXPECT_EQ(Vector3(-4, 5, -6), mRecorded->lines[0].to);
    // The bytes run alpha, red, green, blue. Green 0.5 gives 0.5 * 255 = 127.5, cut to 127 = 0x7F;
    // rounding would give 0x80.
    EXPECT_EQ(0xFFFF7F00u, mRecorded->lines[0].color);

    EXPECT_EQ(0x7FFF7F00u, BulletVisualizer::ToColor(btVector3(1, 0.5f, 0), 0.5f));
    // Red is 0.2 * 255 = 51 = 0x33. Blue 2 is out of range: 2 * 255 = 510 = 0x1FE, of which the
    // low byte 0xFE remains, so a colour above 1 wraps and is not clamped.
    EXPECT_EQ(0xFF3300FEu, BulletVisualizer::ToColor(btVector3(0.2f, 0, 2), 1.0f))
        << "only the low 8 bits stay";

    mVisualizer.Render();
    mVisualizer.ClearVisuals();
    EXPECT_EQ(1, mRecorded->renders);
    EXPECT_EQ((std::vector<bool>{true}), mRecorded->clears) << "persistent lines go too";
}

TEST_F(BulletVisualizerTest, TheDebugModeIsKept)
{
    EXPECT_EQ(0, mVisualizer.getDebugMode());
    mVisualizer.setDebugMode(btIDebugDraw::DBG_DrawWireframe);
    EXPECT_EQ(1, mVisualizer.getDebugMode());
}

TEST_F(BulletVisualizerTest, WarningsGoToThePhysicsChannel)
{
    Moravel::Core::DebugLogger& log = Moravel::Core::DebugLogger::Get();
    // The logger is shared by the whole process, so the old level is kept to be restored for later
    // tests.
    const int oldLevel = log.GetChannelLevel("Physics");
    log.SetChannelLevel("Physics", 3);
    StandardOutputCapture capture;
    mVisualizer.reportErrorWarning("solver gave up");
    mVisualizer.reportErrorWarning(nullptr);
    // Level 1 lies below the warning's level, so the next text must be dropped while the capture
    // is still running.
    log.SetChannelLevel("Physics", 1);
    mVisualizer.reportErrorWarning("hidden below level 2");
    // The level's colour sequence sits after the channel name; the log file gets the text without it.
    const std::string output = Moravel::Core::RemoveEscapeSequences(capture.Finish());
    log.SetChannelLevel("Physics", oldLevel);

    EXPECT_NE(std::string::npos, output.find("Physics: Bullet: solver gave up\n")) << output;
    EXPECT_NE(std::string::npos, output.find("Physics: Bullet: \n")) << "the prefix alone for a null text";
    EXPECT_EQ(std::string::npos, output.find("hidden")) << output;
}

TEST_F(BulletVisualizerTest, BulletDrawsABodyAsLinesAndReportsItsOwnWarnings)
{
    BulletTestWorld world;
    world.World().setDebugDrawer(&mVisualizer);
    mVisualizer.setDebugMode(btIDebugDraw::DBG_DrawWireframe);

    Physics::DynamicBox box(1.0f, 2, 4, 6);
    // The shift along x shows that the lines are drawn in world space, not around the body's own
    // origin.
    box.SetTransform(Moravel::Math::CreateTranslationMatrix(10, 0, 0));
    box.AddToWorld(world.World());
    world.World().debugDrawWorld();
    // A box is drawn as its twelve edges, each between two corners at (10 +- 1, +-2, +-3).
    ASSERT_EQ(12u, mRecorded->lines.size());
    for (const Line& line : mRecorded->lines)
    {
        for (const Vector3& end : {line.from, line.to})
        {
            EXPECT_NEAR(1.0f, std::fabs(end.x - 10.0f), 1e-4f);
            EXPECT_NEAR(2.0f, std::fabs(end.y), 1e-4f);
            EXPECT_NEAR(3.0f, std::fabs(end.z), 1e-4f);
        }
        EXPECT_EQ(0xFFFFFFFFu, line.color) << "an active body in Bullet's default colour";
    }

    // A body far too large to simulate makes Bullet warn through the debug drawer.
    Physics::DynamicSphere huge(1.0f, 1e7f);
    huge.AddToWorld(world.World());
    Moravel::Core::DebugLogger& log = Moravel::Core::DebugLogger::Get();
    const int oldLevel = log.GetChannelLevel("Physics");
    log.SetChannelLevel("Physics", 3);
    StandardOutputCapture capture;
    // The sphere's bounding box is 2e7 wide on each axis. Bullet finds this while it updates
    // bounding boxes in the step, so the channel level and the capture have to be set up before
    // it.
    world.Step();
    const std::string output = Moravel::Core::RemoveEscapeSequences(capture.Finish());
    log.SetChannelLevel("Physics", oldLevel);
    EXPECT_NE(std::string::npos,
              output.find("Physics: Bullet: Overflow in AABB, object removed from simulation"))
        << output;

    // The world holds a bare pointer to the drawer, so it is detached before the bodies are taken
    // out.
    world.World().setDebugDrawer(nullptr);
    huge.RemoveFromWorld();
    box.RemoveFromWorld();
}

} // namespace
