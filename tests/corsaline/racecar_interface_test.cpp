/*
 * Checks the state a car keeps beside its physics: transform, velocities, wheel radii, wheel
 * angles, wheel placement and the controller it owns. A minimal car whose Simulate just calls
 * UpdateWheels shows how velocity turns into wheel spin and controller steering into front wheel
 * angles. Wheels 0 and 1 are front left and right, 2 and 3 rear left and right. Radii have to be
 * set to positive values before simulating, and matrices hold their axes in rows 0 to 2 and the
 * position in row 3.
 */
#include "corsaline/racecar_interface.h"
#include "support/motion_helpers.h"
#include "support/report_recorder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{

using Corsaline::RacecarControllerInterface;
using Corsaline::RacecarInterface;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using VantorraTest::ExpectVector;
using VantorraTest::kPi;
using VantorraTest::Row;

class TestCar : public RacecarInterface
{
public:
    TestCar() : RacecarInterface(Vector3(1.0f, 2.0f, 3.0f)) {}
    void Simulate() override { UpdateWheels(); }
};

// Steers fully right, but only from its first Update on; before that it still reads neutral.
class FullRightController : public RacecarControllerInterface
{
protected:
    void OnUpdate() override { SetSteering(1.0f); }
};

TEST(RacecarInterface, StartsAtItsPositionWithDefaults)
{
    TestCar car;
    const Matrix4 expected = Moravel::Math::CreateTranslationMatrix(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(expected, car.GetTransform());
    ExpectVector(Vector3(), car.GetLinearVelocity());
    ExpectVector(Vector3(), car.GetAngularVelocity());
    EXPECT_FLOAT_EQ(1.0f, car.GetWheelRadius(0));
    EXPECT_FLOAT_EQ(1.0f, car.GetWheelRadius(3));
    EXPECT_FLOAT_EQ(0.7853982f, car.GetSteeringLimit());
    EXPECT_EQ(32767, car.GetRacecarController().GetSteeringValue());
    const TestCar& constCar = car;
    EXPECT_EQ(32767, constCar.GetRacecarController().GetSteeringValue());
    // A car without a controller gets a shared neutral one, which nobody can leave changed for readers.
    EXPECT_NE(&car.GetRacecarController(), &constCar.GetRacecarController());

    car.SetPosition(Vector3(4, 5, 6));
    ExpectVector(Vector3(4, 5, 6), car.GetPosition());
    // Moving the car replaces the translation and leaves the rotation as it was.
    EXPECT_FLOAT_EQ(1.0f, car.GetTransform().m[0]);
}

TEST(RacecarInterface, WheelRadiiAndTheirReports)
{
    TestCar car;
    // A rear radius of zero means the same as the front, so wheel 2 reads 0.3 as well.
    car.SetWheelRadius(0.3f, 0.0f);
    EXPECT_FLOAT_EQ(0.3f, car.GetWheelRadius(0));
    EXPECT_FLOAT_EQ(0.3f, car.GetWheelRadius(2));
    car.SetWheelRadius(0.3f, 0.4f);
    EXPECT_FLOAT_EQ(0.3f, car.GetWheelRadius(1));
    EXPECT_FLOAT_EQ(0.4f, car.GetWheelRadius(3));

    VantorraTest::ReportRecorder reports;
    // The negative rear value is replaced by the front one, so just the front radius is reported
    // and wheel 3 ends at 0.
    car.SetWheelRadius(0.0f, -1.0f);
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_NE(std::string::npos,
              reports.Messages()[0].find("Error: Expected frontWheelRadius to be greater than 0.0f"));
    EXPECT_FLOAT_EQ(0.0f, car.GetWheelRadius(3));
    // Simulating with unset radii adds a single report, not one per wheel.
    car.Simulate();
    ASSERT_EQ(2u, reports.Messages().size());
    EXPECT_NE(std::string::npos,
              reports.Messages()[1].find("Error: The wheel radius is not set. Call SetWheelRadius()."));
}

TEST(RacecarInterface, WheelsSpinWithTheForwardSpeedAndSteerWithTheController)
{
    TestCar car;
    car.SetWheelRadius(0.5f, 0.5f);
    // Forward is -z. Spin grows by distance over radius: 10 units per second for a step of 0.01
    // seconds is 0.1, divided by 0.5 gives 0.2 radians.
    car.SetLinearVelocity(Vector3(0, 0, -10));
    car.Simulate();
    for (size_t wheel = 0; wheel < 4; ++wheel)
    {
        EXPECT_NEAR(0.2f, car.GetWheelAngles(wheel).spin, 1e-6f) << wheel;
    }
    // Spin accumulates with its sign: 0.2 from before, less two steps of 0.2, leaves -0.2.
    car.SetLinearVelocity(Vector3(0, 0, 10));
    car.Simulate();
    car.Simulate();
    EXPECT_NEAR(-0.2f, car.GetWheelAngles(2).spin, 1e-6f);

    // Neutral steering reads a hair left of centre.
    EXPECT_NEAR(-0.0000153f * 0.7853982f, car.GetWheelAngles(0).steering, 1e-7f);
    std::unique_ptr<RacecarControllerInterface> holder(new FullRightController());
    // The swap hands ownership to the car and empties the holder, so a plain pointer is kept to
    // update the controller and to recognise it later.
    RacecarControllerInterface* right = holder.get();
    car.SwapRacecarController(holder);
    EXPECT_EQ(nullptr, holder.get());
    right->Update();
    car.Simulate();
    EXPECT_FLOAT_EQ(0.7853982f, car.GetWheelAngles(0).steering);
    EXPECT_FLOAT_EQ(0.7853982f, car.GetWheelAngles(1).steering);
    EXPECT_FLOAT_EQ(0.0f, car.GetWheelAngles(2).steering);
    // Swapping in the empty holder returns the controller to the test and puts the car back on the
    // neutral one.
    car.SwapRacecarController(holder);
    EXPECT_EQ(right, holder.get());
    EXPECT_EQ(32767, car.GetRacecarController().GetSteeringValue());
}

TEST(RacecarInterface, SpinAndSteeringHelpers)
{
    TestCar car;
    car.AddWheelSpin(1.0f);
    car.AddWheelSpin(0.5f, 0.25f);
    car.AddWheelSpin(0.1f, 0.2f, 0.3f, 0.4f);
    // Two arguments mean front and rear, four mean one per wheel. Wheel 2 gets 1.0 + 0.25 + 0.3 =
    // 1.55.
    const float spins[] = {1.6f, 1.7f, 1.55f, 1.65f};
    for (size_t wheel = 0; wheel < 4; ++wheel)
    {
        EXPECT_NEAR(spins[wheel], car.GetWheelAngles(wheel).spin, 1e-6f) << wheel;
    }
    // The rear angle is stored negated, so 0.1 reads back as -0.1; SetFrontSteering later leaves
    // it untouched.
    car.SetSteering(0.3f, 0.1f);
    EXPECT_FLOAT_EQ(0.3f, car.GetWheelAngles(1).steering);
    EXPECT_FLOAT_EQ(-0.1f, car.GetWheelAngles(3).steering);
    car.SetFrontSteering(-0.2f);
    EXPECT_FLOAT_EQ(-0.2f, car.GetWheelAngles(0).steering);
    EXPECT_FLOAT_EQ(-0.1f, car.GetWheelAngles(2).steering);
}

TEST(RacecarInterface, WheelPositionsAreMirroredAndFollowTheCar)
{
    TestCar car;
    car.SetWheelRadius(0.2f, 0.25f);
    // Positions are given for the right side; the left wheels take the same values with x negated.
    car.SetWheelPositions(Vector3(0.366f, 0.0f, -0.45f), Vector3(0.366f, 0.1f, 0.45f));
    ExpectVector(Vector3(0.366f, 0.0f, -0.45f), car.GetWheelPosition(1));
    ExpectVector(Vector3(-0.366f, 0.0f, -0.45f), car.GetWheelPosition(0));
    ExpectVector(Vector3(0.366f, 0.1f, 0.45f), car.GetWheelPosition(3));
    ExpectVector(Vector3(-0.366f, 0.1f, 0.45f), car.GetWheelPosition(2));

    // Turned a quarter about y: the car's x axis points to -z.
    Matrix4 turned = Moravel::Math::CreateRotationMatrix(Vector3(0, 1, 0), kPi / 2.0f);
    turned.m[12] = 10.0f;
    car.SetTransform(turned);
    ExpectVector(Row(turned, 0) * 0.366f + Row(turned, 1) * 0.1f + Row(turned, 2) * 0.45f + Vector3(10, 0, 0),
                 car.GetWheelWorldPosition(3));
    // The contact point lies one wheel radius below the wheel centre along the car's own up axis,
    // here the rear radius of 0.25.
    ExpectVector(car.GetWheelWorldPosition(2) - Row(turned, 1) * 0.25f, car.GetWheelContactPosition(2));
}

// A wheel model is spun about its axle, steered about the car's up axis, moved to its place, then into the
// world.
TEST(RacecarInterface, WheelTransformSpinsSteersAndPlaces)
{
    TestCar car;
    car.SetWheelPositions(Vector3(0.5f, 0.0f, -1.0f), Vector3(0.5f, 0.0f, 1.0f));
    Matrix4 wheel = car.ComputeWheelTransform(1);
    ExpectVector(Vector3(1, 0, 0), Row(wheel, 0));
    ExpectVector(Vector3(1.5f, 2.0f, 2.0f), Row(wheel, 3));

    // Steering turns the wheel in place: the position row must stay the same, which holds because
    // the rotation is applied before the translation.
    car.SetSteering(kPi / 2.0f, 0.0f);
    wheel = car.ComputeWheelTransform(1);
    // Steered a quarter to the left about +y: the axle (x) points along -z.
    ExpectVector(Vector3(0, 0, -1), Row(wheel, 0));
    ExpectVector(Vector3(0, 1, 0), Row(wheel, 1));
    ExpectVector(Vector3(1.5f, 2.0f, 2.0f), Row(wheel, 3));

    car.SetSteering(0.0f, 0.0f);
    car.AddWheelSpin(kPi / 2.0f, 0.0f, 0.0f, 0.0f);
    wheel = car.ComputeWheelTransform(0);
    // Spun a quarter about x: the wheel's up axis turns to +z.
    ExpectVector(Vector3(0, 0, 1), Row(wheel, 1));
    ExpectVector(Vector3(0.5f, 2.0f, 2.0f), Row(wheel, 3));
}

} // namespace
