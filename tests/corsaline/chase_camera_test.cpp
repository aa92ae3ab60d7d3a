/*
 * Checks where the chase camera puts its eye and look point for a car whose position and velocity
 * are set by hand. ComputeTarget gives the view the camera is heading for, Reset places the camera
 * behind the car at once, and Update moves it part of the way. The side the camera faces is
 * remembered between updates, so the order of velocity changes and updates matters. The car's
 * front points to -z.
 */
#include "corsaline/chase_camera.h"
#include "corsaline/racecar_interface.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

using Corsaline::ChaseCamera;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

// Both angles are in radians, measured up from the horizontal: about 65 degrees when slow and 55
// when fast, so the line from car to eye lies flatter at speed.
const float kSlowAngle = 1.134464f;
const float kFastAngle = 0.959931f;

// Simulate does nothing, so the car keeps the transform and velocity that a test gives it.
class ParkedCar : public Corsaline::RacecarInterface
{
public:
    ParkedCar() : RacecarInterface(Vector3(0, 0, 0)) {}
    void Simulate() override {}
};

// As the gameplay scene sets it up.
ChaseCamera GameCamera()
{
    ChaseCamera camera(1.0471976f, 13.0f);
    camera.SetAngles(kSlowAngle, kFastAngle);
    camera.SetDistances(10.0f, 15.0f);
    camera.SetSpeedRange(0.0f, 8.9408f);
    return camera;
}

void ExpectCameraVector(const Vector3& expected, const Vector3& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(ChaseCamera, AtRestItSitsBehindAndAboveTheCar)
{
    ParkedCar car;
    ChaseCamera camera = GameCamera();
    camera.Reset(car);
    ExpectCameraVector(Vector3(0, 10 * std::sin(kSlowAngle), 10 * std::cos(kSlowAngle)),
                       camera.GetPosition());
    // The look point lies 0.3 of the eye distance from the car, at a right angle to the line to
    // the eye: 3 * cos gives about 1.27 up and 3 * sin about 2.72 ahead.
    ExpectCameraVector(Vector3(0, 3 * std::cos(kSlowAngle), -3 * std::sin(kSlowAngle)),
                       camera.GetLookPoint());
    EXPECT_NEAR(4.23f, camera.GetPosition().z, 0.01f);
    EXPECT_NEAR(9.06f, camera.GetPosition().y, 0.01f);
    EXPECT_TRUE(camera.IsFacingForward());
    // It looks at the look point.
    const Vector3 toLook = camera.GetLookPoint() - camera.GetPosition();
    ExpectCameraVector(toLook / std::sqrt(Moravel::Math::DotProduct(toLook, toLook)), camera.GetForward());
}

TEST(ChaseCamera, SpeedBlendsAngleAndDistance)
{
    ParkedCar car;
    car.SetTransform(Moravel::Math::CreateTranslationMatrix(5, 1, -2));
    ChaseCamera camera = GameCamera();
    // The speed range ends at 8.9408, so 20 is held to the fast end. Half of that speed, 4.4704,
    // gives half the blend: the distance is 10 + 5 / 2 = 12.5.
    const struct
    {
        Vector3 velocity;
        float angle;
        float distance;
    } cases[] = {
        {Vector3(0, 0, -20), kFastAngle, 15.0f},
        {Vector3(0, 0, -8.9408f), kFastAngle, 15.0f},
        {Vector3(0, 0, -4.4704f), (kSlowAngle + kFastAngle) / 2, 12.5f},
        // Falling does not count as speed.
        {Vector3(0, -30, -4.4704f), (kSlowAngle + kFastAngle) / 2, 12.5f},
    };
    for (const auto& row : cases)
    {
        car.SetLinearVelocity(row.velocity);
        const ChaseCamera::View view = camera.ComputeTarget(car);
        // Moving towards -z the eye sits on the +z side.
        ExpectCameraVector(
            Vector3(5, 1 + row.distance * std::sin(row.angle), -2 + row.distance * std::cos(row.angle)),
            view.eye);
        ExpectCameraVector(Vector3(5, 1 + 0.3f * row.distance * std::cos(row.angle),
                                   -2 - 0.3f * row.distance * std::sin(row.angle)),
                           view.lookPoint);
    }

    // Before the speed range is set (both speeds -1) the fast end always applies.
    ChaseCamera plain(1.0471976f, 13.0f);
    plain.SetAngles(kSlowAngle, kFastAngle);
    plain.SetDistances(10.0f, 15.0f);
    car.SetLinearVelocity(Vector3(0, 0, 0));
    ExpectCameraVector(Vector3(5, 1 + 15 * std::sin(kFastAngle), -2 + 15 * std::cos(kFastAngle)),
                       plain.ComputeTarget(car).eye);
}

TEST(ChaseCamera, EachUpdateClosesNinePercentOfTheGap)
{
    ParkedCar car;
    ChaseCamera camera = GameCamera();
    camera.Reset(car);
    const Vector3 startEye = camera.GetPosition();
    const Vector3 startLook = camera.GetLookPoint();
    car.SetTransform(Moravel::Math::CreateTranslationMatrix(20, 0, 0));
    const ChaseCamera::View target = camera.ComputeTarget(car);
    for (int update = 0; update < 10; ++update)
    {
        camera.Update(car);
    }
    // An update leaves 0.91 of the gap, so ten leave about 0.389 of it: of the 20 units the car
    // jumped along x, the camera is still about 7.8 short.
    const float remaining = std::pow(0.91f, 10.0f);
    ExpectCameraVector(target.eye + (startEye - target.eye) * remaining, camera.GetPosition());
    ExpectCameraVector(target.lookPoint + (startLook - target.lookPoint) * remaining, camera.GetLookPoint());
}

// A car creeping backwards after driving forward keeps the camera behind its front; once it reverses faster
// than 1 the camera swings behind the motion.
TEST(ChaseCamera, FacingChangesOnlyAboveASpeedOfOne)
{
    ParkedCar car;
    ChaseCamera camera = GameCamera();
    camera.Reset(car);
    car.SetLinearVelocity(Vector3(0, 0, -5));
    camera.Update(car);
    EXPECT_TRUE(camera.IsFacingForward());

    // 0.5 towards +z is backwards but below the threshold of 1, so the facing from the update at
    // -5 stays.
    car.SetLinearVelocity(Vector3(0, 0, 0.5f));
    camera.Update(car);
    EXPECT_TRUE(camera.IsFacingForward());
    EXPECT_GT(camera.ComputeTarget(car).eye.z, 0.0f) << "still behind the car's front";

    car.SetLinearVelocity(Vector3(0, 0, 3.0f));
    camera.Update(car);
    EXPECT_FALSE(camera.IsFacingForward());
    EXPECT_LT(camera.ComputeTarget(car).eye.z, 0.0f) << "behind the motion";

    // Stopped, it faces the car's back, as it was last seen moving.
    car.SetLinearVelocity(Vector3(0, 0, 0));
    EXPECT_LT(camera.ComputeTarget(car).eye.z, 0.0f);
    // Reset drops the remembered facing and, without a further update, puts the eye back on the +z
    // side.
    camera.Reset(car);
    EXPECT_TRUE(camera.IsFacingForward());
    EXPECT_GT(camera.GetPosition().z, 0.0f);
}

} // namespace
