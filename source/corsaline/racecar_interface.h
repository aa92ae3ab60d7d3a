#pragma once

// The racing kit's abstract car: the state every car model shares (world transform, velocities, wheel
// geometry and radii, steering limit, each wheel's spin and steering angle) and the controller that drives
// it. Wheels 0 and 1 are the front wheels, 2 and 3 the rear ones; wheels 1 and 3 sit at the stored
// chassis-space positions and wheels 0 and 2 at their mirror images in x. The car drives towards its -z:
// row 2 of the transform is its backward axis.

#include "corsaline/racecar_controller_interface.h"
#include "moravel/core/mv_noncopyable.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

#include <array>
#include <memory>

namespace Corsaline
{

struct WheelAngles
{
    float spin;
    float steering;
};

class RacecarInterface : private Moravel::Core::Noncopyable
{
public:
    static const size_t kWheelCount = 4;

    explicit RacecarInterface(const Moravel::Math::Vector3& position);
    virtual ~RacecarInterface();

    virtual void SetTransform(const Moravel::Math::Matrix4& transform);
    // Only the translation of the transform changes.
    virtual void SetPosition(const Moravel::Math::Vector3& position);
    virtual void SetLinearVelocity(const Moravel::Math::Vector3& velocity);
    virtual void SetAngularVelocity(const Moravel::Math::Vector3& velocity);
    // One fixed step of the car model: at least the wheel angles advance.
    virtual void Simulate() = 0;

    // The car's controller, or a neutral one (shared by every car without one) when it has none.
    RacecarControllerInterface& GetRacecarController();
    const RacecarControllerInterface& GetRacecarController() const;
    // The car takes the caller's controller and hands back its own (possibly none).
    void SwapRacecarController(std::unique_ptr<RacecarControllerInterface>& controller);

    // front must be above 0.00001; a rear radius that is not positive takes the front one.
    void SetWheelRadius(float front, float rear);
    float GetWheelRadius(const size_t& wheel) const;
    // Chassis-space centres of wheels 1 (front) and 3 (rear).
    void SetWheelPositions(const Moravel::Math::Vector3& front, const Moravel::Math::Vector3& rear);
    Moravel::Math::Vector3 GetWheelPosition(const size_t& wheel) const;
    Moravel::Math::Vector3 GetWheelWorldPosition(const size_t& wheel) const;
    // The world position moved down the car's y axis by the wheel's radius.
    Moravel::Math::Vector3 GetWheelContactPosition(const size_t& wheel) const;
    // The world transform of a wheel model: spun, steered, moved to its chassis position, then into the
    // world.
    Moravel::Math::Matrix4 ComputeWheelTransform(const size_t& wheel) const;

    void AddWheelSpin(float all);
    void AddWheelSpin(float front, float rear);
    void AddWheelSpin(float wheel0, float wheel1, float wheel2, float wheel3);
    void SetFrontSteering(float angle);
    // The rear wheels are steered the other way.
    void SetSteering(float front, float rear);

    const Moravel::Math::Matrix4& GetTransform() const { return mTransform; }
    Moravel::Math::Vector3 GetPosition() const;
    const Moravel::Math::Vector3& GetLinearVelocity() const { return mLinearVelocity; }
    const Moravel::Math::Vector3& GetAngularVelocity() const { return mAngularVelocity; }
    float GetFrontWheelRadius() const { return mFrontWheelRadius; }
    float GetRearWheelRadius() const { return mRearWheelRadius; }
    float GetSteeringLimit() const { return mSteeringLimit; }
    const WheelAngles& GetWheelAngles(const size_t& wheel) const { return mWheelAngles[wheel]; }

protected:
    // Spins the wheels by the distance driven in one fixed step and steers the front wheels from the
    // controller.
    void UpdateWheels();

private:
    Moravel::Math::Matrix4 mTransform;
    Moravel::Math::Vector3 mLinearVelocity;
    Moravel::Math::Vector3 mAngularVelocity;
    Moravel::Math::Vector3 mFrontWheelPosition;
    Moravel::Math::Vector3 mRearWheelPosition;
    float mFrontWheelRadius;
    float mRearWheelRadius;
    float mSteeringLimit;
    std::array<WheelAngles, kWheelCount> mWheelAngles;
    std::unique_ptr<RacecarControllerInterface> mController;
};

} // namespace Corsaline
