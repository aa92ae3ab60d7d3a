#pragma once

// The racecar over Bullet's ray-cast vehicle: a chassis of two boxes (the body and a nose tilted up by 15
// degrees) on six ray-cast wheels, the four real ones and two frictionless extra wheels under the nose that
// carry it when it dips. The physical world holds one, builds it from the tuning record when its Bullet
// world is created, rebuilds it on request and updates it after every step; the racecar entity adds it to
// the world, tags it with itself and drives it. The car owns every Bullet object it creates and frees them
// together, newest first.

#include "physics/physical_racecar_interface.h"
#include "physics/racecar_tuning.h"

#include <memory>

class btBoxShape;
class btCompoundShape;
class btDefaultMotionState;
class btDefaultVehicleRaycaster;
class btDynamicsWorld;
class btRaycastVehicle;
class btRigidBody;

namespace Physics
{

class BulletPhysicalRacecar : public PhysicalRacecarInterface
{
public:
    static const int kWheelCount = 6;

    BulletPhysicalRacecar();
    // Takes the car out of its world first when it is still in one.
    ~BulletPhysicalRacecar() override;

    void SetTransform(const Moravel::Math::Matrix4& transform) override;
    void SetPosition(const Moravel::Math::Vector3& position) override;
    void SetLinearVelocity(const Moravel::Math::Vector3& velocity) override;
    void SetAngularVelocity(const Moravel::Math::Vector3& velocity) override;

    // Only on a change, and only once the car is built.
    void SetAddedToWorld(bool added) override;
    float GetMass() const override;
    Moravel::Math::Matrix4 GetWheelTransform(const size_t& wheel) const override;
    Moravel::Math::Vector3 GetChassisOffset() const override { return mChassisOffset; }
    void ApplyLocalForce(const Moravel::Math::Vector3& force) override;
    void ApplyLocalForceAtPosition(const Moravel::Math::Vector3& force,
                                   const Moravel::Math::Vector3& position) override;
    void ApplyLocalTorque(const Moravel::Math::Vector3& torque) override;
    void ApplyTorque(const Moravel::Math::Vector3& torque) override;
    void SetSteeringAngle(const float& angle) override;
    void SetEngineForce(float force) override;
    void SetBrakeForce(float brake) override;
    void SetWheelFriction(float front, float rear) override;
    void SetDamping(float linear, float angular) override;
    Axle GetFrontAxle() const override;
    Axle GetRearAxle() const override;
    bool IsOnGround() const override { return mIsOnGround; }
    bool IsWheelOnGround(const size_t& wheel) const override;
    int GetWheelsOnGroundCount() const override;
    Moravel::Math::Vector3 GetGroundNormal() const override;
    void SetEntity(Ostrel::Game::Entity* entity) override;

    // For the physical world.
    // Builds chassis and vehicle from the tuning record for the world, out of it; replaces a previous build.
    void BuildVehicle(btDynamicsWorld* world);
    // A new build that keeps the transform, the velocities and whether the car was in the world.
    void RebuildVehicle(btDynamicsWorld* world);
    // One more vehicle update after the world's step, then the chassis state into the racing kit's car.
    void UpdateAfterStep(btDynamicsWorld* world);
    // Takes the car out of its world and frees every Bullet object of the build; the world is forgotten.
    void ReleaseVehicle();

    bool IsAddedToWorld() const { return mIsAdded; }
    btRigidBody* GetChassisBody() const { return mChassis.get(); }
    btRaycastVehicle* GetVehicle() const { return mVehicle.get(); }
    btDynamicsWorld* GetWorld() const { return mWorld; }

private:
    Moravel::Math::Matrix4 GetWheelWorldTransform(int wheel) const;
    Axle ComputeAxle(int first, int second) const;
    void BuildChassis(const RacecarTuning& tuning);
    void AddWheels(const RacecarTuning& tuning);

    // In creation order; released in reverse.
    std::unique_ptr<btBoxShape> mBodyBox;
    std::unique_ptr<btBoxShape> mNoseBox;
    std::unique_ptr<btCompoundShape> mChassisShape;
    std::unique_ptr<btDefaultMotionState> mMotionState;
    std::unique_ptr<btRigidBody> mChassis;
    std::unique_ptr<btDefaultVehicleRaycaster> mRaycaster;
    std::unique_ptr<btRaycastVehicle> mVehicle;
    btDynamicsWorld* mWorld;
    Moravel::Math::Vector3 mChassisOffset;
    bool mIsOnGround;
    bool mIsAdded;
};

} // namespace Physics
