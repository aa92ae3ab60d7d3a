/*
 * Checks the car built on Bullet's raycast vehicle: a chassis body of two boxes, four driving
 * wheels and two extra ones without grip. The tuning record is process-wide and read when the car
 * is built, so a test that changes it does so before BuildVehicle or RebuildVehicle and restores
 * the defaults afterwards. Building does not put the car into the world; that is a separate
 * switch, and contact and axle data are read after UpdateAfterStep. Forward is -z, and the racing
 * kit numbers its wheels differently from Bullet, which matters when a test compares both.
 */
#include "physics/bullet_conversions.h"
#include "physics/physical_racecar.h"
#include "physics/racecar_tuning.h"
#include "physics/static_objects.h"
#include "support/bullet_test_world.h"
#include "support/physics_checks.h"
#include "support/report_recorder.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Physics::BulletPhysicalRacecar;
using Physics::RacecarTuning;
using VantorraTest::BulletTestWorld;
using VantorraTest::ExpectVector;
using VantorraTest::ReportRecorder;

// A flat static box whose top is at y = 0.
struct Ground
{
    explicit Ground(btDiscreteDynamicsWorld& world) : box(100.0f, 1.0f, 100.0f)
    {
        // The box is 1 high and centred on its origin, so lowering it by 0.5 brings the top to y =
        // 0.
        box.SetTransform(Moravel::Math::CreateTranslationMatrix(0.0f, -0.5f, 0.0f));
        box.AddToWorld(world);
    }
    // Taken out of the world by its own destructor, so a Ground must be declared after the world
    // it stands in.
    Physics::StaticBox box;
};

// Pushes a tuning record for the test and puts the defaults back afterwards.
class TuningScope
{
public:
    // Must be alive before the car is built or rebuilt, since a later change does not reach wheels
    // and chassis that already exist.
    explicit TuningScope(const RacecarTuning& tuning) { Physics::SetRacecarTuning(tuning); }
    // Restores the default record and not the one that was set before, so scopes must not be
    // nested.
    ~TuningScope() { Physics::SetRacecarTuning(RacecarTuning()); }
    // A copy would put the defaults back when it died, while the first scope was still meant to
    // hold.
    TuningScope(const TuningScope&) = delete;
    TuningScope& operator=(const TuningScope&) = delete;
};

TEST(BulletPhysicalRacecar, DefaultBuildHasTwoBoxesOnSixWheels)
{
    BulletTestWorld world;
    BulletPhysicalRacecar car;
    car.BuildVehicle(&world.World());
    ASSERT_NE(nullptr, car.GetVehicle());
    EXPECT_FALSE(car.IsAddedToWorld());
    EXPECT_EQ(0, world.ObjectCount()) << "built outside the world";

    const btRaycastVehicle& vehicle = *car.GetVehicle();
    ASSERT_EQ(6, vehicle.getNumWheels());
    const struct
    {
        // Rows follow Bullet's wheel order: front pair, rear pair, then the extra pair, each with
        // the positive x side first. The extra pair sits higher and further forward than the front
        // wheels.
        btVector3 connection;
        float restLength;
        // False for the extra pair although it lies in front: those wheels are not steered.
        bool front;
        // Zero lets the extra wheels carry load through their suspension without giving any grip
        // sideways or along the road.
        float frictionSlip;
    } wheels[] = {
        {btVector3(0.36623f, 0, -0.45f), 0.2f, true, 2.0f},
        {btVector3(-0.36623f, 0, -0.45f), 0.2f, true, 2.0f},
        {btVector3(0.36623f, 0, 0.45f), 0.2f, false, 2.0f},
        {btVector3(-0.36623f, 0, 0.45f), 0.2f, false, 2.0f},
        {btVector3(0.36623f, 0.205f, -0.75f), 0.2f, false, 0.0f},
        {btVector3(-0.36623f, 0.205f, -0.75f), 0.2f, false, 0.0f},
    };
    for (int index = 0; index < 6; ++index)
    {
        const btWheelInfo& wheel = vehicle.getWheelInfo(index);
        const std::string what = "wheel " + std::to_string(index);
        ExpectVector(wheels[index].connection, wheel.m_chassisConnectionPointCS, what);
        // In chassis space the suspension ray goes straight down, and the axle points to -x.
        ExpectVector(btVector3(0, -1, 0), wheel.m_wheelDirectionCS, what);
        ExpectVector(btVector3(-1, 0, 0), wheel.m_wheelAxleCS, what);
        EXPECT_FLOAT_EQ(wheels[index].restLength, wheel.m_suspensionRestLength1) << what;
        EXPECT_FLOAT_EQ(0.15805f, wheel.m_wheelsRadius) << what;
        EXPECT_EQ(wheels[index].front, wheel.m_bIsFrontWheel) << what;
        EXPECT_FLOAT_EQ(wheels[index].frictionSlip, wheel.m_frictionSlip) << what;
        EXPECT_FLOAT_EQ(15.0f, wheel.m_suspensionStiffness) << what;
        EXPECT_FLOAT_EQ(31.915f, wheel.m_maxSuspensionTravelCm) << what;
        EXPECT_FLOAT_EQ(9000.0f, wheel.m_maxSuspensionForce) << what;
    }

    const btRigidBody& chassis = *car.GetChassisBody();
    // Bullet stores the inverse, so 900 of mass appears as 1 / 900.
    EXPECT_FLOAT_EQ(1.0f / 900.0f, chassis.getInvMass());
    EXPECT_FLOAT_EQ(0.8f, chassis.getFriction());
    EXPECT_FLOAT_EQ(0.25f, chassis.getLinearDamping());
    EXPECT_FLOAT_EQ(0.8f, chassis.getAngularDamping());
    EXPECT_FLOAT_EQ(900.0f, car.GetMass());
    // Inertia of the 1.4 x 0.684 x 2.065 half-extent box.
    EXPECT_NEAR(900.0f / 3.0f * (0.684f * 0.684f + 2.065f * 2.065f),
                1.0f / chassis.getInvInertiaDiagLocal().x(), 1.0f);

    // The collision boxes are far smaller than the box the inertia was taken from, which gives 300
    // * (0.468 + 4.264), about 1420, about x. The inertia is thus set apart from the shape, and
    // changing one must not be expected to change the other.
    const btCompoundShape& shape = *static_cast<const btCompoundShape*>(chassis.getCollisionShape());
    ASSERT_EQ(2, shape.getNumChildShapes());
    const btBoxShape& body = *static_cast<const btBoxShape*>(shape.getChildShape(0));
    const btBoxShape& nose = *static_cast<const btBoxShape*>(shape.getChildShape(1));
    ExpectVector(btVector3(0.3625f, 0.15f, 0.508125f), body.getHalfExtentsWithMargin(), "body box");
    // The body box runs in z from 0.169 - 0.508 = -0.339 to 0.678, so it reaches further back than
    // forward.
    ExpectVector(btVector3(0, 0.11f, 0.169375f), shape.getChildTransform(0).getOrigin(), "body place");
    ExpectVector(btVector3(0.3625f, 0.09f, 0.169375f), nose.getHalfExtentsWithMargin(), "nose box");
    ExpectVector(btVector3(0, 0.085f, -0.478125f), shape.getChildTransform(1).getOrigin(), "nose place");
    // This row is (0, cos 15, -sin 15) in degrees: the nose box is turned by 15 degrees about x.
    ExpectVector(btVector3(0, 0.9659258f, -0.2588191f), shape.getChildTransform(1).getBasis().getRow(1),
                 "tilt");

    // The racing kit's geometry: wheel 1 of the kit is Bullet's wheel 0.
    ExpectVector(Vector3(0.36623f, 0, -0.45f), car.GetWheelPosition(1), "kit front wheel");
    // Kit wheel 3 lies at positive x in the rear, where Bullet has its wheel 2, so here too the
    // kit's number is one higher.
    ExpectVector(Vector3(0.36623f, 0, 0.45f), car.GetWheelPosition(3), "kit rear wheel");
    EXPECT_FLOAT_EQ(0.15805f, car.GetWheelRadius(2));
}

TEST(BulletPhysicalRacecar, AnUnevenLeftRightSplitIsReportedAndIgnored)
{
    RacecarTuning tuning;
    tuning[RacecarTuning::LeftRightSplit] = 0.6f;
    // Set before the build, because the split is read and reported there.
    TuningScope scope(tuning);
    ReportRecorder reports;
    BulletTestWorld world;
    BulletPhysicalRacecar car;
    car.BuildVehicle(&world.World());
    EXPECT_EQ((std::vector<std::string>{"Error: left/right dist expected to be 50/50 at this time."}),
              reports.Messages());
    // The wheel still has the even split's x, equal in size to that of its partner on the other
    // side.
    ExpectVector(btVector3(-0.36623f, 0, 0.45f), car.GetVehicle()->getWheelInfo(3).m_chassisConnectionPointCS,
                 "");
}

TEST(BulletPhysicalRacecar, DrivingOperationsReachTheRightWheels)
{
    BulletTestWorld world;
    BulletPhysicalRacecar car;
    car.SetSteeringAngle(0.5f); // nothing to steer yet
    car.BuildVehicle(&world.World());
    car.SetEngineForce(100.0f);
    car.SetSteeringAngle(0.2f);
    car.SetBrakeForce(7.0f);
    car.SetWheelFriction(1.5f, 2.5f);
    const btRaycastVehicle& vehicle = *car.GetVehicle();
    for (int wheel = 0; wheel < 6; ++wheel)
    {
        const btWheelInfo& info = vehicle.getWheelInfo(wheel);
        // The force is negated because the car drives towards -z. The four road wheels each get
        // the full value, not a share of it, and the extra pair gets none.
        EXPECT_FLOAT_EQ(wheel < 4 ? -100.0f : 0.0f, info.m_engineForce) << wheel;
        // The sign is turned here as well, and just the front pair, wheels 0 and 1, steers.
        EXPECT_FLOAT_EQ(wheel < 2 ? -0.2f : 0.0f, info.m_steering) << wheel;
        EXPECT_FLOAT_EQ(wheel < 4 ? 7.0f : 0.0f, info.m_brake) << wheel;
        // The first argument goes to the front pair and the second to the rear pair. The extra
        // pair must stay at 0, or it would begin to grip.
        EXPECT_FLOAT_EQ(wheel < 2 ? 1.5f : (wheel < 4 ? 2.5f : 0.0f), info.m_frictionSlip) << wheel;
    }
    // Both values are out of range and end up limited to 0 and 1: 2 becomes 1, and -1 becomes 0.
    car.SetDamping(2.0f, -1.0f);
    EXPECT_FLOAT_EQ(1.0f, car.GetChassisBody()->getLinearDamping());
    EXPECT_FLOAT_EQ(0.0f, car.GetChassisBody()->getAngularDamping());
    car.ApplyTorque(Vector3(0, 5, 0));
    ExpectVector(btVector3(0, 5, 0), car.GetChassisBody()->getTotalTorque(), "world torque");
}

TEST(BulletPhysicalRacecar, LocalForcesAndTorquesTurnWithTheChassis)
{
    BulletTestWorld world;
    BulletPhysicalRacecar car;
    car.BuildVehicle(&world.World());
    // A quarter turn about y: chassis x is world -z.
    Matrix4 turned = Moravel::Math::CreateRotationMatrix(Vector3(0, 1, 0), 1.5707964f);
    // Lifts the car off the origin. Forces and torques are directions, so the place must not
    // change them.
    turned.m[13] = 3.0f;
    car.SetTransform(turned);
    car.ApplyLocalForce(Vector3(10, 0, 0));
    ExpectVector(btVector3(0, 0, -10), car.GetChassisBody()->getTotalForce(), "force");
    car.ApplyLocalTorque(Vector3(2, 0, 0));
    ExpectVector(btVector3(0, 0, -2), car.GetChassisBody()->getTotalTorque(), "torque");
    // Bullet adds forces and torques up, so the earlier ones are dropped to leave the next results
    // on their own.
    car.GetChassisBody()->clearForces();
    // Pushing the car's right side backwards turns it about its up axis.
    car.ApplyLocalForceAtPosition(Vector3(0, 0, 10), Vector3(1, 0, 0));
    ExpectVector(btVector3(10, 0, 0), car.GetChassisBody()->getTotalForce(), "force at a point");
    // The arm (1, 0, 0) becomes (0, 0, -1) in the world and the force becomes (10, 0, 0); their
    // cross product is (0, -10, 0). An arm left unturned would be parallel to the force and give
    // no torque.
    ExpectVector(btVector3(0, -10, 0), car.GetChassisBody()->getTotalTorque(), "its torque");
}

TEST(BulletPhysicalRacecar, AddedOnceAndRemovedOnce)
{
    BulletTestWorld world;
    BulletPhysicalRacecar car;
    // Before the build there is no body to add, so the request is dropped and not kept for later.
    car.SetAddedToWorld(true);
    EXPECT_FALSE(car.IsAddedToWorld()) << "not built";
    car.BuildVehicle(&world.World());
    // Taking out a car that was built but never added must do nothing.
    car.SetAddedToWorld(false);
    EXPECT_EQ(0, world.ObjectCount());
    car.SetAddedToWorld(true);
    car.SetAddedToWorld(true);
    EXPECT_TRUE(car.IsAddedToWorld());
    EXPECT_EQ(1, world.ObjectCount());
    // A sleeping chassis would stop reacting to the engine and the steering, so the car is kept
    // from ever falling asleep.
    EXPECT_EQ(DISABLE_DEACTIVATION, car.GetChassisBody()->getActivationState());
    car.SetAddedToWorld(false);
    EXPECT_EQ(0, world.ObjectCount());
    // Left in the world on purpose, so that the destructor has something to take out.
    car.SetAddedToWorld(true);
    // The destructor takes the car out of the world (the test world checks that it was left empty).
}

TEST(BulletPhysicalRacecar, RebuildKeepsPlaceVelocitiesAndWorld)
{
    BulletTestWorld world;
    BulletPhysicalRacecar car;
    car.BuildVehicle(&world.World());
    car.SetAddedToWorld(true);
    Matrix4 placed = Moravel::Math::CreateRotationMatrix(Vector3(0, 1, 0), 0.7f);
    placed.m[12] = 5.0f;
    placed.m[13] = 2.0f;
    car.SetTransform(placed);
    car.SetLinearVelocity(Vector3(1, 2, 3));
    car.SetAngularVelocity(Vector3(0, 0.5f, 0));
    // Fixes the mass before the rebuild; without it, the lighter value below would not prove a
    // change.
    ASSERT_FLOAT_EQ(1.0f / 900.0f, car.GetChassisBody()->getInvMass());

    // The rebuild makes the chassis and the wheels from the tuning as it is now: a lighter chassis and
    // smaller front wheels show that both were made anew.
    RacecarTuning tuning;
    tuning[RacecarTuning::FrontWheelRadius] = 0.2f;
    tuning[RacecarTuning::ChassisMass] = 450.0f;
    TuningScope scope(tuning);
    // The old chassis is replaced, so pointers taken from GetChassisBody or GetVehicle before this
    // call must be fetched again.
    car.RebuildVehicle(&world.World());
    EXPECT_FLOAT_EQ(1.0f / 450.0f, car.GetChassisBody()->getInvMass());
    // The vehicle drives the body it was made with, so it has to be built on the new chassis and
    // not left on the old one.
    EXPECT_EQ(car.GetChassisBody(), car.GetVehicle()->getRigidBody());
    EXPECT_TRUE(car.IsAddedToWorld());
    // One object means that the old chassis was taken out when the new one went in.
    ASSERT_EQ(1, world.ObjectCount());
    EXPECT_EQ(car.GetChassisBody(), world.World().getCollisionObjectArray()[0])
        << "the world holds the new chassis";
    EXPECT_EQ(placed, Physics::ToMatrix4(car.GetChassisBody()->getWorldTransform()));
    ExpectVector(btVector3(1, 2, 3), car.GetChassisBody()->getLinearVelocity(), "linear");
    ExpectVector(btVector3(0, 0.5f, 0), car.GetChassisBody()->getAngularVelocity(), "angular");
    EXPECT_FLOAT_EQ(0.2f, car.GetVehicle()->getWheelInfo(0).m_wheelsRadius);
    EXPECT_FLOAT_EQ(0.2f, car.GetWheelRadius(0));

    car.SetAddedToWorld(false);
    // The parked case: a rebuild keeps the car's state and must not bring it back into the world.
    car.RebuildVehicle(&world.World());
    EXPECT_FALSE(car.IsAddedToWorld());
    EXPECT_EQ(0, world.ObjectCount());
}

TEST(BulletPhysicalRacecar, WheelsTellWhetherTheyTouchTheGround)
{
    BulletTestWorld world;
    Ground ground(world.World());
    BulletPhysicalRacecar car;
    car.BuildVehicle(&world.World());
    car.SetAddedToWorld(true);
    // Starts a little above the ground, within reach of the suspension, so the car settles rather
    // than crashes down.
    car.SetTransform(Moravel::Math::CreateTranslationMatrix(0.0f, 0.35f, 0.0f));
    for (int step = 0; step < 100; ++step)
    {
        world.Step();
        // Runs after each step, because the wheel contacts the car answers from are brought up to
        // date here.
        car.UpdateAfterStep(&world.World());
    }
    EXPECT_TRUE(car.IsOnGround());
    // Four, although the vehicle has six wheels: the extra pair is not part of the count.
    EXPECT_EQ(4, car.GetWheelsOnGroundCount());
    ExpectVector(Vector3(0, 1, 0), car.GetGroundNormal(), "flat ground");

    car.SetTransform(Moravel::Math::CreateTranslationMatrix(0.0f, 10.0f, 0.0f));
    // Moving the car does not by itself renew its contacts; a step and an update come before they
    // are read.
    world.Step();
    car.UpdateAfterStep(&world.World());
    EXPECT_FALSE(car.IsOnGround());
    EXPECT_EQ(0, car.GetWheelsOnGroundCount());
    EXPECT_FALSE(car.IsWheelOnGround(0));

    ReportRecorder reports;
    // Valid numbers are 0 to 3. The number 4 exists in Bullet's vehicle but is refused here, with
    // a report and the answer false.
    EXPECT_FALSE(car.IsWheelOnGround(4));
    EXPECT_EQ((std::vector<std::string>{"Too many tires."}), reports.Messages());
    car.SetAddedToWorld(false);
}

// In empty space at the origin the wheels hang at full suspension; the axle runs from wheel 1 to wheel 0.
TEST(BulletPhysicalRacecar, AxlesJoinTheWheelPairs)
{
    BulletTestWorld world;
    BulletPhysicalRacecar car;
    car.BuildVehicle(&world.World());
    car.SetTransform(Matrix4());
    // No step is made and the car is not in the world: the update alone places the wheels from the
    // chassis transform.
    car.UpdateAfterStep(&world.World());
    const Physics::Axle front = car.GetFrontAxle();
    // The centre is the midpoint of the pair: x = 0.36623 and -0.36623 cancel out.
    EXPECT_NEAR(0.0f, front.centre.x, 1e-5f);
    EXPECT_NEAR(-0.45f, front.centre.z, 1e-5f);
    // The direction has length 1, not the track width of 0.73246, and points from negative to
    // positive x.
    ExpectVector(Vector3(1, 0, 0), front.direction, "front direction");
    const Physics::Axle rear = car.GetRearAxle();
    EXPECT_NEAR(0.45f, rear.centre.z, 1e-5f);
    ExpectVector(Vector3(1, 0, 0), rear.direction, "rear direction");
    // Wheel 0 is at positive x here, which is Bullet's numbering, while GetWheelPosition gives
    // that place for number 1.
    EXPECT_NEAR(0.36623f, car.GetWheelTransform(0).m[12], 1e-5f);
}

TEST(BulletPhysicalRacecar, OperationsWithoutABuildAreReported)
{
    ReportRecorder reports;
    // BuildVehicle is left out, so there is neither a chassis nor a vehicle behind the calls
    // below.
    BulletPhysicalRacecar car;
    car.SetLinearVelocity(Vector3(1, 0, 0));
    car.SetEntity(nullptr);
    // One message for each of the two calls, in call order; the differing texts show which one
    // spoke.
    EXPECT_EQ((std::vector<std::string>{"Expected a valid bullet body.",
                                        "Expected the PhysicalObject to have a valid bullet body."}),
              reports.Messages());
    // The velocity is stored in the car itself as well, so it can be read back although the
    // missing body was reported.
    ExpectVector(Vector3(1, 0, 0), car.GetLinearVelocity(), "kept by the racing kit's car");
    // Reading wheels before a build gives a default matrix and a count of zero.
    EXPECT_EQ(Matrix4(), car.GetWheelTransform(0));
    EXPECT_EQ(0, car.GetWheelsOnGroundCount());
}

} // namespace
