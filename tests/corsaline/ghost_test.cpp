/*
 * Records car poses into a Ghost, saves them, loads them back and plays them, checking the
 * encoding, the file's bytes, the refusal of damaged files and the car shown. RecordSample fills
 * one list, which SaveToFile writes; LoadFromFile fills a separate playback list, which
 * UpdatePlayback walks one step per call while it moves a scene node. The constructor's number is
 * how many calls are skipped between samples, so 3 keeps every fourth call and 0 keeps each one.
 * The file must have been recorded with the same number as the ghost that loads it.
 */
#include "corsaline/ghost.h"
#include "gvn/graphics/gvn_render_queue.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/mesh_fixtures.h"
#include "support/motion_helpers.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace
{

using Corsaline::Ghost;
using Corsaline::GhostSample;
using Moravel::Math::Matrix4;
using VantorraTest::kPi;
using VantorraTest::ReadTextFile;
using VantorraTest::ScratchFolder;

// The ghost car's mesh, written for the whole run: a real one-triangle mesh file.
// CTest runs each test of this binary in its own process, side by side: each process writes its own file.
const std::string kGhostMesh = "ghost_test_" + std::to_string(getpid()) + ".msh";

// GoogleTest runs SetUp before the first test and TearDown after the last, and it owns and deletes
// the registered object, so the new below needs no delete.
class GhostMeshFile : public ::testing::Environment
{
public:
    void SetUp() override { VantorraTest::WriteBytes(kGhostMesh, VantorraTest::TriangleMeshBytes().Bytes()); }
    void TearDown() override { std::remove(kGhostMesh.c_str()); }
};
::testing::Environment* const kGhostMeshFile = ::testing::AddGlobalTestEnvironment(new GhostMeshFile);

// A car at (x, 1, z) turned by heading about +Y.
Matrix4 Pose(float x, float z, float heading)
{
    // The rows are the car's axes: a heading of pi / 2 turns the x row to (0, 0, -1) and the z row
    // to (1, 0, 0).
    const float c = std::cos(heading);
    const float s = std::sin(heading);
    return Matrix4(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, x, 1, z, 1);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // caller loads them. Binary mode keeps them unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(GhostSample, AngleEncoding)
{
    // The expected values are the angle times 32767 / (2 pi), cut toward zero: pi gives 16383.5
    // and so 16383, and -pi gives -16383 rather than -16384.
    EXPECT_EQ(16383, GhostSample::EncodeAngle(kPi));
    EXPECT_EQ(-16383, GhostSample::EncodeAngle(-kPi));
    EXPECT_EQ(8191, GhostSample::EncodeAngle(kPi / 2.0f));
    EXPECT_EQ(5215, GhostSample::EncodeAngle(1.0f));
    // Cutting loses less than one encoded step, which is the tolerance here, about 0.0002 radians.
    EXPECT_NEAR(1.0f, GhostSample::DecodeAngle(5215), 2.0f * kPi / 32767.0f);
}

TEST(GhostSample, PoseSurvivesEncoding)
{
    const Matrix4 pose = Pose(3.0f, -7.0f, 0.8f);
    const Matrix4 decoded = GhostSample::FromTransform(pose).GetTransform();
    // The whole matrix is compared, so position and rotation must both survive; 1e-3 is well above
    // the error of one angle step.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(pose.m[i], decoded.m[i], 1e-3f) << i;
    }
}

TEST(Ghost, RecordsEveryIntervalAndSavesTheGameFile)
{
    ScratchFolder folder;
    Ghost ghost(kGhostMesh, 3);
    // With nothing recorded the save fails and leaves no file behind.
    EXPECT_FALSE(ghost.SaveToFile(folder.File("none.ghost")));
    EXPECT_FALSE(VantorraTest::FileExists(folder.File("none.ghost")));

    // Nine calls are just enough for the third sample, which call 8 takes.
    for (int call = 0; call < 9; ++call)
    {
        ghost.RecordSample(Pose(static_cast<float>(call), 0.0f, 0.0f));
    }
    ASSERT_EQ(3u, ghost.GetRecordedSamples().size());
    EXPECT_FLOAT_EQ(8.0f, ghost.GetRecordedSamples()[2].x) << "calls 0, 4 and 8";

    ASSERT_TRUE(ghost.SaveToFile(folder.File("best.ghost")));
    const std::string bytes = ReadTextFile(folder.File("best.ghost"));
    // A 12-byte header is followed by 18 bytes for each sample, 66 bytes in all.
    ASSERT_EQ(12u + 18u * 3u, bytes.size());
    // The length is passed explicitly because the header holds zero bytes, which would otherwise
    // end the literal.
    EXPECT_EQ(std::string("GHST\x01\x00\x03\x00\x03\x00\x00\x00", 12), bytes.substr(0, 12));

    Ghost player(kGhostMesh, 3);
    ASSERT_TRUE(player.LoadFromFile(folder.File("best.ghost")));
    // Recorded samples are already in their encoded form, so the round trip through the file must
    // be exact.
    ASSERT_EQ(ghost.GetRecordedSamples(), player.GetPlaybackSamples());

    Ghost otherInterval(kGhostMesh, 0);
    EXPECT_FALSE(otherInterval.LoadFromFile(folder.File("best.ghost")));
    EXPECT_TRUE(otherInterval.GetPlaybackSamples().empty());
}

TEST(Ghost, RefusesEveryTruncationAndDamagedHeader)
{
    ScratchFolder folder;
    Ghost ghost(kGhostMesh, 3);
    // Twelve calls record three samples (calls 0, 4 and 8), so the good file is 66 bytes long.
    for (int call = 0; call < 12; ++call)
    {
        ghost.RecordSample(Pose(1.0f, static_cast<float>(call), 0.1f * call));
    }
    ASSERT_TRUE(ghost.SaveToFile(folder.File("good.ghost")));
    const std::string good = ReadTextFile(folder.File("good.ghost"));

    std::vector<std::string> broken;
    // Cuts the file at each length from 0 to 65, both inside the header and inside the samples.
    for (std::size_t length = 0; length < good.size(); ++length)
    {
        broken.push_back(good.substr(0, length));
    }
    for (std::size_t at : {0u, 4u, 6u, 11u})
    {
        std::string damaged = good;
        // Flipping one bit always changes the byte, whatever it held. The four offsets all lie in
        // the 12-byte header.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x40);
        broken.push_back(damaged);
    }
    // One byte too many must be refused as well: the size has to match exactly.
    broken.push_back(good + "x");

    Ghost player(kGhostMesh, 3);
    for (const std::string& bytes : broken)
    {
        // Loading the good file first fills the playback list, so finding it empty below proves
        // that the failed load cleared it.
        ASSERT_TRUE(player.LoadFromFile(folder.File("good.ghost")));
        WriteFile(folder.File("bad.ghost"), bytes);
        EXPECT_FALSE(player.LoadFromFile(folder.File("bad.ghost"))) << bytes.size() << " bytes";
        EXPECT_TRUE(player.GetPlaybackSamples().empty());
        // Stepping with no samples must leave the car hidden.
        player.UpdatePlayback();
        EXPECT_FALSE(player.IsShown());
    }
}

TEST(Ghost, FailedSaveKeepsTheOldFile)
{
    ScratchFolder folder;
    Ghost best(kGhostMesh, 0);
    best.RecordSample(Pose(1, 2, 0));
    ASSERT_TRUE(best.SaveToFile(folder.File("best.ghost")));
    const std::string before = ReadTextFile(folder.File("best.ghost"));

    Ghost longer(kGhostMesh, 0);
    // A hundred samples need 12 + 18 * 100 = 1812 bytes, so the limit of 200 stops the save, while
    // the old file has only 30.
    for (int i = 0; i < 100; ++i)
    {
        longer.RecordSample(Pose(0, static_cast<float>(i), 0));
    }
    {
        VantorraTest::FileSizeLimitScope limit(200);
        ASSERT_TRUE(limit.IsActive());
        EXPECT_FALSE(longer.SaveToFile(folder.File("best.ghost")));
    }
    EXPECT_EQ(before, ReadTextFile(folder.File("best.ghost")));
}

TEST(Ghost, PlaybackShowsSamplesAndBlendsBetweenThem)
{
    Ghost recorder(kGhostMesh, 3);
    // Sixteen calls keep calls 0, 4, 8 and 12, which gives samples at x = 0, 10, 20 and 30.
    for (int call = 0; call < 16; ++call)
    {
        // Sample k (call 4k) stands at x = 10k.
        recorder.RecordSample(Pose(2.5f * static_cast<float>(call), 0.0f, 0.0f));
    }
    ScratchFolder folder;
    ASSERT_TRUE(recorder.SaveToFile(folder.File("run.ghost")));
    Ghost ghost(kGhostMesh, 3);
    ASSERT_TRUE(ghost.LoadFromFile(folder.File("run.ghost")));
    ASSERT_EQ(4u, ghost.GetPlaybackSamples().size());

    // Steps 0-3 hold sample 0, step 4 shows sample 1, steps 5-7 blend 1 to 2, step 8 sample 2, steps 9-11
    // jump to the last sample, which then stays.
    const float expected[] = {0, 0, 0, 0, 10, 12.5f, 15, 17.5f, 20, 30, 30, 30, 30, 30, 30};
    EXPECT_FALSE(ghost.IsShown());
    for (std::size_t step = 0; step < sizeof(expected) / sizeof(expected[0]); ++step)
    {
        ghost.UpdatePlayback();
        EXPECT_TRUE(ghost.IsShown());
        EXPECT_NEAR(expected[step], ghost.GetShownTransform()(3, 0), 1e-4f) << "step " << step;
    }

    ghost.SetVisible(false);
    EXPECT_TRUE(ghost.IsShown()) << "takes effect at the next step that moves the car";
    ghost.RestartPlayback();
    EXPECT_FALSE(ghost.IsShown());
    // Playback still moves the car to the first sample after the restart, but the earlier
    // SetVisible(false) keeps it hidden.
    ghost.UpdatePlayback();
    EXPECT_FALSE(ghost.IsShown());
    EXPECT_NEAR(0.0f, ghost.GetShownTransform()(3, 0), 1e-6f);
}

// The ghost car is a scene node with the ghost's mesh and the shared translucent white material; it is in
// the render queue exactly while it is shown.
TEST(Ghost, TheCarIsATranslucentSceneNodeThatFollowsPlayback)
{
    Ghost ghost(kGhostMesh, 0);
    // The queue is asked about this node by its address, so the same reference serves before,
    // during and after playback.
    const Galvanor::Graphics::Graphic& car = ghost.GetGraphic();
    ASSERT_TRUE(car.GetMesh().IsValid());
    const Galvanor::Graphics::MaterialHandle material = Galvanor::Graphics::GetMaterialHandle("ghost_material");
    ASSERT_NE(Galvanor::Graphics::InvalidMaterialHandle(), material);
    EXPECT_EQ(material, car.GetMaterial());
    // Alpha is the top byte: 0x40 is 64 of 255, about a quarter opaque.
    EXPECT_EQ(0x40FFFFFFu, Galvanor::Graphics::GetMaterial(material).GetTintColor().GetColorARGB());
    EXPECT_TRUE(car.HasFlags(Galvanor::Graphics::Transparent));
    Ghost second(kGhostMesh, 0);
    EXPECT_EQ(material, second.GetGraphic().GetMaterial()) << "one shared record";

    Galvanor::Graphics::RenderQueue& queue = Galvanor::Graphics::GetRenderQueue();
    EXPECT_FALSE(queue.HasGraphic(&car)) << "nothing to show before playback";
    ghost.RecordSample(Pose(4.0f, -2.0f, 0.5f));
    ScratchFolder folder;
    ASSERT_TRUE(ghost.SaveToFile(folder.File("one.ghost")));
    ASSERT_TRUE(ghost.LoadFromFile(folder.File("one.ghost")));
    ghost.UpdatePlayback();
    EXPECT_TRUE(queue.HasGraphic(&car));
    const Matrix4 pose = Pose(4.0f, -2.0f, 0.5f);
    for (int index = 0; index < 16; ++index)
    {
        EXPECT_NEAR(pose.m[index], car.GetTransform().m[index], 1e-3f) << index;
    }
    ghost.RestartPlayback();
    EXPECT_FALSE(queue.HasGraphic(&car));
}

TEST(Ghost, EveryCallIsASampleWithIntervalOne)
{
    Ghost ghost(kGhostMesh, 0);
    for (int call = 0; call < 3; ++call)
    {
        ghost.RecordSample(Pose(static_cast<float>(call), 0.0f, 0.0f));
    }
    ScratchFolder folder;
    ASSERT_TRUE(ghost.SaveToFile(folder.File("run.ghost")));
    ASSERT_TRUE(ghost.LoadFromFile(folder.File("run.ghost")));
    for (int step = 0; step < 3; ++step)
    {
        // With no calls skipped there is nothing to blend, so each step shows the next sample.
        ghost.UpdatePlayback();
        EXPECT_FLOAT_EQ(static_cast<float>(step), ghost.GetShownTransform()(3, 0));
    }
}

} // namespace
