// The racecar driven in a real Bullet world on a flat track, headless, as the game drives it step by step.

#include "corsaline/racecar_controller_interface.h"
#include "physics/bullet_conversions.h"
#include "physics/collision_mesh.h"
#include "physics/physical_entity.h"
#include "physics/physical_world.h"
#include "physics/static_objects.h"
#include "support/motion_helpers.h"
#include "support/physics_checks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Moravel::Math::Length;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Physics::BulletPhysicalWorld;
using Physics::PhysicalRacecarInterface;
using VantorraTest::Floor;
using VantorraTest::kPi;
using VantorraTest::Row;

const float kEngineForce = 500.0f;
const float kBrakeForce = 20.0f;
const float kSteeringLock = 0.35f;

float HorizontalSpeed(const Vector3& velocity)
{
    return std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
}

// Full throttle for 2 s, then full right steering with throttle for 1 s, then full brake.
class DriveTurnBrakeController : public Corsaline::RacecarControllerInterface
{
protected:
    void OnUpdate() override
    {
        SetThrottle(mStep < 300 ? 1.0f : 0.0f);
        SetSteering(mStep >= 200 && mStep < 300 ? 1.0f : 0.0f);
        SetBrake(mStep >= 300 ? 1.0f : 0.0f);
        ++mStep;
    }

private:
    int mStep = 0;
};

class RacecarScenario : public ::testing::Test
{
protected:
    RacecarScenario() : mCar(nullptr) {}

    void SetUp() override
    {
        mWorld.CreateWorld(Floor(500.0f));
        mCar = &mWorld.GetRacecar(0);
        mCar->SetAddedToWorld(true);
        mCar->SetTransform(Moravel::Math::CreateTranslationMatrix(0.0f, 0.4f, 0.0f));
    }

    // One fixed step as the game takes it: the driver's input, the car's step, then the world's.
    void Step()
    {
        Corsaline::RacecarControllerInterface& controller = mCar->GetRacecarController();
        controller.Update();
        mCar->SetEngineForce(controller.GetThrottle() * kEngineForce);
        mCar->SetBrakeForce(controller.GetBrake() * kBrakeForce);
        mCar->SetSteeringAngle(controller.GetSteering() * kSteeringLock);
        mCar->Simulate();
        mWorld.Simulate();
    }

    void Steps(int count)
    {
        for (int step = 0; step < count; ++step)
        {
            Step();
        }
    }

    // How far the chassis moves in half a second. The velocity read after a step is no measure of rest: the
    // vehicle update that follows the step leaves the springs' upward push in it, which the next step's
    // gravity takes away again.
    float Drift()
    {
        const Vector3 before = mCar->GetPosition();
        Steps(50);
        return Length(mCar->GetPosition() - before);
    }

    BulletPhysicalWorld mWorld;
    PhysicalRacecarInterface* mCar;
};

// With the default tuning the car settles on its four wheels, each resting on the ground under its
// connection point.
TEST_F(RacecarScenario, ComesToRestOnItsWheels)
{
    Steps(250);
    EXPECT_LT(Drift(), 1e-3f);
    EXPECT_LT(HorizontalSpeed(mCar->GetLinearVelocity()), 1e-3f);
    EXPECT_TRUE(mCar->IsOnGround());
    EXPECT_EQ(4, mCar->GetWheelsOnGroundCount());
    EXPECT_NEAR(1.0f, mCar->GetTransform().m[5], 1e-3f) << "level";

    const Vector3 position = mCar->GetPosition();
    const float connections[4][2] = {
        {0.36623f, -0.45f}, {-0.36623f, -0.45f}, {0.36623f, 0.45f}, {-0.36623f, 0.45f}};
    for (size_t wheel = 0; wheel < 4; ++wheel)
    {
        const Matrix4 transform = mCar->GetWheelTransform(wheel);
        EXPECT_NEAR(connections[wheel][0], transform.m[12] - position.x, 1e-3f) << wheel;
        EXPECT_NEAR(connections[wheel][1], transform.m[14] - position.z, 1e-3f) << wheel;
        EXPECT_NEAR(0.15805f, transform.m[13], 2e-3f) << "wheel " << wheel << " stands on the ground";
    }
    // The chassis rides on compressed springs, below the unloaded height of rest length plus radius.
    EXPECT_LT(position.y, 0.2f + 0.15805f);
    EXPECT_GT(position.y, 0.15805f);
}

TEST_F(RacecarScenario, DrivesForwardTurnsTheWayItSteersAndStops)
{
    std::unique_ptr<Corsaline::RacecarControllerInterface> script(new DriveTurnBrakeController());
    mCar->SwapRacecarController(script);
    Steps(50);
    const Vector3 start = mCar->GetPosition();

    Steps(150);
    const Vector3 afterThrottle = mCar->GetPosition();
    EXPECT_LT(afterThrottle.z, start.z - 5.0f) << "forward is -z";
    EXPECT_NEAR(start.x, afterThrottle.x, 0.1f);
    const float speed = Length(mCar->GetLinearVelocity());
    EXPECT_GT(speed, 5.0f);
    // The wheels roll forward.
    EXPECT_GT(mCar->GetWheelAngles(0).spin, 10.0f);

    Steps(100);
    const Vector3 afterSteering = mCar->GetPosition();
    const Vector3 forward = Row(mCar->GetTransform(), 2) * -1.0f;
    EXPECT_GT(forward.x, 0.3f) << "heading turned to the right";
    EXPECT_GT(afterSteering.x, afterThrottle.x + 1.0f) << "moved to the right";
    EXPECT_GT(afterSteering.z, afterThrottle.z - speed * 1.5f);
    EXPECT_FLOAT_EQ(mCar->GetSteeringLimit(), mCar->GetWheelAngles(0).steering)
        << "the wheels show the steering";

    Steps(250);
    EXPECT_LT(HorizontalSpeed(mCar->GetLinearVelocity()), 0.01f);
    EXPECT_LT(Drift(), 0.01f);
    EXPECT_EQ(4, mCar->GetWheelsOnGroundCount());
}

TEST_F(RacecarScenario, UpsideDownItHasNoWheelOnTheGround)
{
    Matrix4 flipped = Moravel::Math::CreateRotationMatrix(Vector3(0, 0, 1), kPi);
    flipped.m[13] = 1.0f;
    mCar->SetTransform(flipped);
    Steps(200);
    EXPECT_LT(mCar->GetTransform().m[5], -0.9f) << "its up axis points down";
    EXPECT_EQ(0, mCar->GetWheelsOnGroundCount());
    EXPECT_FALSE(mCar->IsOnGround());
    EXPECT_LT(Drift(), 0.01f) << "resting on its roof";
}

class NoteEntity : public Physics::PhysicalEntity
{
public:
    NoteEntity(const std::string& type, const Physics::PhysicalWorldInterface& world)
        : PhysicalEntity(type), mWorld(world)
    {
        SetCollidable(true);
    }
    void OnCollide(Ostrel::Game::Entity&) override { normals.push_back(mWorld.GetCollisionNormal()); }

    std::vector<Vector3> normals;

private:
    const Physics::PhysicalWorldInterface& mWorld;
};

// Lying on the track is no contact for the car; hitting a wall of the track is.
TEST_F(RacecarScenario, OnlyWallsOfTheTrackAreContacts)
{
    NoteEntity carEntity("RacecarEntity", mWorld);
    NoteEntity trackEntity("RacetrackEntity", mWorld);
    mCar->SetEntity(&carEntity);
    Physics::StaticMesh road(Floor(50.0f));
    road.SetTransform(Moravel::Math::CreateTranslationMatrix(0.0f, 0.01f, 0.0f));
    road.SetEntity(&trackEntity);
    mWorld.AddUnmanagedObject(&road);
    Physics::StaticBox wall(10.0f, 3.0f, 1.0f);
    wall.SetTransform(Moravel::Math::CreateTranslationMatrix(0.0f, 1.5f, -8.0f));
    wall.SetEntity(&trackEntity);
    mWorld.AddUnmanagedObject(&wall);

    Matrix4 flipped = Moravel::Math::CreateRotationMatrix(Vector3(0, 0, 1), kPi);
    flipped.m[13] = 0.6f;
    mCar->SetTransform(flipped);
    Steps(150);
    EXPECT_LT(mCar->GetTransform().m[5], -0.9f);
    EXPECT_TRUE(carEntity.normals.empty()) << "the roof on the road";
    EXPECT_TRUE(mWorld.GetContactRecords().empty());

    mCar->SetTransform(Moravel::Math::CreateTranslationMatrix(0.0f, 0.4f, 0.0f));
    mCar->SetAngularVelocity(Vector3(0, 0, 0));
    mCar->SetLinearVelocity(Vector3(0, 0, -8));
    for (int step = 0; step < 200 && carEntity.normals.empty(); ++step)
    {
        Step();
    }
    ASSERT_FALSE(carEntity.normals.empty()) << "the wall";
    EXPECT_EQ(carEntity.normals.size(), trackEntity.normals.size());
    EXPECT_TRUE(Physics::IsWallContact(Physics::ToBullet(carEntity.normals[0])));
    EXPECT_GT(std::fabs(carEntity.normals[0].z), 0.8f);
    mWorld.DestroyWorld();
}

} // namespace
