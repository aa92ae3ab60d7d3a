// A ghost recorded from the real racecar driven in a real Bullet world, saved, loaded and replayed: at every
// sample time the replayed car stands where the recorded car stood.

#include "physics/collision_mesh.h"
#include "corsaline/ghost.h"
#include "corsaline/racecar_controller_interface.h"
#include "physics/physical_world.h"
#include "support/log_capture.h"
#include "support/mesh_fixtures.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <memory>
#include <vector>

namespace
{

using Moravel::Math::Matrix4;

// The ghost car's mesh, written for the whole run: a real one-triangle mesh file.
// CTest runs each test of this binary in its own process, side by side: each process writes its own file.
const std::string kGhostMesh = "ghost_replay_test_" + std::to_string(getpid()) + ".msh";

class GhostMeshFile : public ::testing::Environment
{
public:
    void SetUp() override { VantorraTest::WriteBytes(kGhostMesh, VantorraTest::TriangleMeshBytes().Bytes()); }
    void TearDown() override { std::remove(kGhostMesh.c_str()); }
};
::testing::Environment* const kGhostMeshFile = ::testing::AddGlobalTestEnvironment(new GhostMeshFile);

// Throttle for 1.5 s, then throttle with full left steering.
class ScriptedController : public Corsaline::RacecarControllerInterface
{
protected:
    void OnUpdate() override
    {
        SetThrottle(1.0f);
        SetSteering(mStep >= 150 ? -1.0f : 0.0f);
        ++mStep;
    }

private:
    int mStep = 0;
};

TEST(GhostReplay, ReplayedPosesMatchTheRecordedDriveAtSampleTimes)
{
    Physics::CollisionMesh floor;
    floor.vertices = {{-500, 0, -500}, {500, 0, -500}, {500, 0, 500}, {-500, 0, 500}};
    floor.indices = {0, 2, 1, 0, 3, 2};
    Physics::BulletPhysicalWorld world;
    world.CreateWorld(floor);
    Physics::PhysicalRacecarInterface& car = world.GetRacecar(0);
    car.SetAddedToWorld(true);
    car.SetTransform(Moravel::Math::CreateTranslationMatrix(0.0f, 0.4f, 0.0f));
    std::unique_ptr<Corsaline::RacecarControllerInterface> script(new ScriptedController());
    car.SwapRacecarController(script);

    const int kSteps = 300;
    Corsaline::Ghost recorder(kGhostMesh, 3);
    std::vector<Matrix4> truth;
    for (int step = 0; step < kSteps; ++step)
    {
        Corsaline::RacecarControllerInterface& controller = car.GetRacecarController();
        controller.Update();
        car.SetEngineForce(controller.GetThrottle() * 500.0f);
        car.SetSteeringAngle(controller.GetSteering() * 0.35f);
        car.Simulate();
        world.Simulate();
        recorder.RecordSample(car);
        truth.push_back(car.GetTransform());
    }
    ASSERT_EQ(static_cast<std::size_t>(kSteps / 4), recorder.GetRecordedSamples().size());

    VantorraTest::ScratchFolder folder;
    ASSERT_TRUE(recorder.SaveToFile(folder.File("best.ghost")));
    Corsaline::Ghost ghost(kGhostMesh, 3);
    ASSERT_TRUE(ghost.LoadFromFile(folder.File("best.ghost")));

    // The drive really went somewhere and turned.
    EXPECT_GT(std::abs(truth.back()(3, 2) - truth.front()(3, 2)), 5.0f);
    EXPECT_GT(std::abs(truth.back()(3, 0) - truth.front()(3, 0)), 0.5f);

    for (int step = 0; step < kSteps; ++step)
    {
        ghost.UpdatePlayback();
        if (step % 4 != 0)
        {
            continue;
        }
        const Matrix4& shown = ghost.GetShownTransform();
        ASSERT_TRUE(ghost.IsShown());
        for (int element = 0; element < 16; ++element)
        {
            // Positions are stored exactly; the rotation in steps of 2 pi / 32767.
            EXPECT_NEAR(truth[step].m[element], shown.m[element], element >= 12 ? 1e-6f : 2e-3f)
                << "step " << step << " element " << element;
        }
    }
}

} // namespace
