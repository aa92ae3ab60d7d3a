#pragma once

// Ready-made cameras for looking around a 3D scene during development. Each is a 3D camera that moves
// itself once per frame in Update from a gamepad controller (and the flying camera also from the keyboard
// and mouse); the owner copies the Camera part into its scene camera afterwards.
//   DomeCamera   orbits a target point on a dome: stick 0 turns, stick 3 moves in and out, the triggers
//                raise and lower.
//   DroneCamera  flies with inertia and damping; button 3 toggles the boost, button 2 locks onto the target.
//   FlyingCamera free flight while Space or the middle mouse button is held: WASD or the first stick move,
//                IJKL, the second stick or the pointer turn, the wheel moves along the view; Alt+R or
//                button 7 looks along +z again.

#include "gvn/express/gvn_gamepad_interface.h"
#include "gvn/graphics/gvn_camera.h"

#include <memory>

namespace Galvanor
{
namespace Express
{

class DomeCamera : public Graphics::Camera
{
public:
    // Height and distance start in the middle of their ranges.
    DomeCamera(float minHeight, float maxHeight, float minDistance, float maxDistance);
    virtual ~DomeCamera();

    void SetTargetPosition(const Moravel::Math::Vector3& target);
    // Stored as given, without clamping.
    void SetOrbitValues(float angle, float height, float distance);
    void Update(const GamepadControllerInterface& controller, float deltaTime);

private:
    struct State;
    std::unique_ptr<State> mState;
};

class DroneCamera : public Graphics::Camera
{
public:
    // Starts at (10, 15, 10) looking at the origin.
    DroneCamera();
    virtual ~DroneCamera();

    void SetTargetPosition(const Moravel::Math::Vector3& target);
    // The turn rate is in radians per second; the damping is taken off the motion once per update.
    void SetFlightSettings(float maximumSpeed, float turnRate, float damping, float boostFactor);
    void Update(const GamepadControllerInterface& controller, float deltaTime);

    const Moravel::Math::Vector3& GetVelocity() const;
    bool IsBoostOn() const;
    bool IsLockedOn() const;

private:
    struct State;
    std::unique_ptr<State> mState;
};

class FlyingCamera : public Graphics::Camera
{
public:
    FlyingCamera();
    virtual ~FlyingCamera();

    void SetMovementSpeed(float speed);
    void SetWheelSpeed(float speed);
    // With it, the pointer is warped back to the window centre after each look step.
    void SetRecenterPointer(bool recenter);
    // With it, the pointer turns the camera without Space or the middle button held.
    void SetLookWithoutButton(bool look);
    void SetLastPointerPosition(float x, float y);
    void Update(const GamepadControllerInterface& controller, float deltaTime);

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace Express
} // namespace Galvanor
