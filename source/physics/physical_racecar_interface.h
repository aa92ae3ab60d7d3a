#pragma once

// The racecar as the game sees it: the racing kit's car with operations to place it, push it, steer, drive
// and brake it and ask about its wheels. Wheel numbering here: 0 front on the +x side, 1 front -x, 2 rear
// +x, 3 rear -x, and in the Bullet car 4 and 5 the two extra wheels under the nose (+x, -x).

#include "corsaline/racecar_interface.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

namespace Ostrel
{
namespace Game
{
class Entity;
}
} // namespace Ostrel

namespace Physics
{

struct Axle
{
    Moravel::Math::Vector3 centre;
    // Unit vector from the second wheel to the first; zero when the wheels coincide.
    Moravel::Math::Vector3 direction;
};

class PhysicalRacecarInterface : public Corsaline::RacecarInterface
{
public:
    PhysicalRacecarInterface();
    ~PhysicalRacecarInterface() override;

    // Advances the wheel angles from the car's speed and the controller's steering.
    void Simulate() override;

    // Puts the car into the world it was built for, or takes it out.
    virtual void SetAddedToWorld(bool added) = 0;
    // The chassis mass of the tuning record now, not of the built body.
    virtual float GetMass() const = 0;
    virtual Moravel::Math::Matrix4 GetWheelTransform(const size_t& wheel) const = 0;
    virtual Moravel::Math::Vector3 GetChassisOffset() const = 0;
    // Force, point and torque in chassis space.
    virtual void ApplyLocalForce(const Moravel::Math::Vector3& force) = 0;
    virtual void ApplyLocalForceAtPosition(const Moravel::Math::Vector3& force,
                                           const Moravel::Math::Vector3& position) = 0;
    virtual void ApplyLocalTorque(const Moravel::Math::Vector3& torque) = 0;
    // World axes.
    virtual void ApplyTorque(const Moravel::Math::Vector3& torque) = 0;
    // Radians on the front wheels; a positive angle turns the car to its right (+x).
    virtual void SetSteeringAngle(const float& angle) = 0;
    // All four wheels drive.
    virtual void SetEngineForce(float force) = 0;
    virtual void SetBrakeForce(float brake) = 0;
    virtual void SetWheelFriction(float front, float rear) = 0;
    // Each value is clamped to 0..1.
    virtual void SetDamping(float linear, float angular) = 0;
    virtual Axle GetFrontAxle() const = 0;
    virtual Axle GetRearAxle() const = 0;
    // At least one of wheels 0 to 3 touched the ground after the last step.
    virtual bool IsOnGround() const = 0;
    virtual bool IsWheelOnGround(const size_t& wheel) const = 0;
    // Of wheels 0 to 3.
    virtual int GetWheelsOnGroundCount() const = 0;
    // The mean direction of the ground under wheels 0 to 3.
    virtual Moravel::Math::Vector3 GetGroundNormal() const = 0;
    virtual void DebugRender();
    // The entity told of the car's contacts.
    virtual void SetEntity(Ostrel::Game::Entity* entity);
};

} // namespace Physics
