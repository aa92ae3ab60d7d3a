#include "gvn/express/gvn_express_cameras.h"
#include "moravel/application/mv_input.h"
#include "moravel/application/mv_screen_size.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

using Galvanor::Express::DomeCamera;
using Galvanor::Express::DroneCamera;
using Galvanor::Express::FlyingCamera;
using Galvanor::Express::GamepadControllerInterface;
using Moravel::Application::Key;
using Moravel::Math::Length;
using Moravel::Math::Vector3;
namespace Input = Moravel::Application::Input;

// A controller whose axes and buttons the test sets by hand.
class HandController : public GamepadControllerInterface
{
protected:
    void OnUpdate(float) override {}
};

void ExpectNear(const Vector3& expected, const Vector3& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(DomeCameraTest, StartsMidRangeAndOrbitsAQuarterTurnPerSecond)
{
    HandController controller;
    DomeCamera camera(-2.0f, 5.0f, 1.0f, 5.0f);
    camera.Update(controller, 0.0f);
    ExpectNear(Vector3(0.0f, 1.5f, 3.0f), camera.GetPosition());
    ExpectNear(Vector3(0.0f, -1.5f, -3.0f) / Length(Vector3(0.0f, 1.5f, 3.0f)), camera.GetForward());

    // One second at full deflection: a quarter turn towards +x.
    controller.SetAxis(0, 1.0f);
    for (int i = 0; i < 100; ++i)
    {
        camera.Update(controller, 0.01f);
    }
    ExpectNear(Vector3(3.0f, 1.5f, 0.0f), camera.GetPosition(), 1e-3f);

    // Three more seconds close the circle; the angle wraps back past 2 pi.
    for (int i = 0; i < 301; ++i)
    {
        camera.Update(controller, 0.01f);
    }
    ExpectNear(Vector3(3.0f * std::sin(0.0157f), 1.5f, 3.0f * std::cos(0.0157f)), camera.GetPosition(), 2e-3f);

    // Triggers raise the camera up to the top of its range; stick 3 pushes it out to its limit.
    controller.SetAxis(0, 0.0f);
    controller.SetAxis(5, 1.0f);
    controller.SetAxis(3, 1.0f);
    camera.SetTargetPosition(Vector3(1.0f, 0.0f, 0.0f));
    camera.SetOrbitValues(0.0f, 0.0f, 4.0f);
    camera.Update(controller, 1.0f);
    ExpectNear(Vector3(1.0f, 5.0f, 5.0f), camera.GetPosition());
}

TEST(DroneCameraTest, DampingSpeedLimitAndBoostToggle)
{
    HandController controller;
    DroneCamera drone;
    ExpectNear(Vector3(10.0f, 15.0f, 10.0f), drone.GetPosition());
    drone.SetFlightSettings(250.0f, 0.7853982f, 0.8f, 5.0f);

    // Full climb for one update gives 1250 units per second (boost on); without input it keeps 20 %.
    controller.SetAxis(5, 1.0f);
    drone.Update(controller, 1.0f);
    EXPECT_NEAR(1250.0f, drone.GetVelocity().y, 1e-2f);
    controller.SetAxis(5, 0.0f);
    drone.Update(controller, 0.0f);
    EXPECT_NEAR(250.0f, drone.GetVelocity().y, 1e-2f);

    // Full stick forward, long updates: the push alone would pass the speed, which stays the limit.
    controller.SetAxis(1, 1.0f);
    for (int i = 0; i < 5; ++i)
    {
        drone.Update(controller, 2.0f);
        EXPECT_NEAR(1250.0f, Length(drone.GetVelocity()), 0.5f);
    }

    // Button 3 pressed: the boost goes off and the speed limit drops to 250.
    controller.Update(0.0f);
    controller.SetButton(3, true);
    drone.Update(controller, 2.0f);
    EXPECT_FALSE(drone.IsBoostOn());
    EXPECT_NEAR(250.0f, Length(drone.GetVelocity()), 0.1f);
    // Held down, the button does not toggle again.
    controller.Update(0.0f);
    drone.Update(controller, 2.0f);
    EXPECT_FALSE(drone.IsBoostOn());
}

TEST(DroneCameraTest, LockOnLooksAtTheTarget)
{
    HandController controller;
    DroneCamera drone;
    drone.SetTargetPosition(Vector3(10.0f, 0.0f, 10.0f));
    controller.SetButton(2, true);
    drone.Update(controller, 0.1f);
    EXPECT_TRUE(drone.IsLockedOn());
    ExpectNear(Vector3(0.0f, -1.0f, 0.0f), drone.GetForward());
}

class FlyingCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Input::UpdateInputState();
        Input::ClearInputState();
        camera.SetRecenterPointer(false);
        camera.LookAt(Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
    }
    void TearDown() override { Input::ClearInputState(); }

    void Frame(float deltaTime)
    {
        controller.Update(deltaTime);
        camera.Update(controller, deltaTime);
        Input::UpdateInputState();
    }

    HandController controller;
    FlyingCamera camera;
};

TEST_F(FlyingCameraTest, MovesOnlyWhileSpaceIsHeld)
{
    Input::SetKeyDown(Key::W);
    Frame(0.1f);
    ExpectNear(Vector3(0.0f, 0.0f, 0.0f), camera.GetPosition());

    Input::SetKeyDown(Key::Space);
    Frame(0.1f);
    ExpectNear(Vector3(0.0f, 0.0f, -5.0f), camera.GetPosition());
    // D adds a sideways step to the right of the view.
    Input::SetKeyDown(Key::D);
    Frame(0.1f);
    ExpectNear(Vector3(5.0f, 0.0f, -10.0f), camera.GetPosition());
}

TEST_F(FlyingCameraTest, KeysTurnHalfATurnPerSecondAndAltRResets)
{
    Input::SetKeyDown(Key::Space);
    Input::SetKeyDown(Key::L);
    Frame(0.5f);
    // A quarter turn to the right about +y: from -z to +x... turned by +pi/2 about y gives -x.
    ExpectNear(Vector3(-1.0f, 0.0f, 0.0f), camera.GetForward());
    Input::SetKeyUp(Key::L);
    Input::SetKeyDown(Key::Alt);
    Input::SetKeyDown(Key::R);
    Frame(0.1f);
    ExpectNear(Vector3(0.0f, 0.0f, 1.0f), camera.GetForward());
}

TEST_F(FlyingCameraTest, AltRResetsBeforeThePointerLookOfTheSameUpdate)
{
    Input::SetKeyDown(Key::Space);
    Frame(0.1f);
    Input::OnMouseMove(0, 0);
    camera.SetLastPointerPosition(0.0f, 0.0f);
    Input::SetKeyDown(Key::Alt);
    Input::SetKeyDown(Key::R);
    // 600 pixels to the right at 0.15 degrees each: 90 degrees.
    Input::OnMouseMove(600, 0);
    Frame(0.1f);
    ExpectNear(Vector3(-1.0f, 0.0f, 0.0f), camera.GetForward());
}

} // namespace
