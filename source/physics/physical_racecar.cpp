/*
 * Simulates a car as one Bullet rigid body, made of two boxes, carried by a raycast vehicle with
 * six wheels. BuildVehicle creates the chassis, raycaster, vehicle and wheels from the tuning
 * table and leaves the car out of the world; SetAddedToWorld then puts vehicle and body in
 * together. Steering, engine and brake calls act on the wheels, force calls on the body, and after
 * the world has stepped UpdateAfterStep copies pose and velocities back to the RacecarInterface
 * base. Wheel numbers used throughout come from the order of the calls in AddWheels.
 */
#include "physics/physical_racecar.h"

#include "moravel/core/mv_error_report.h"
#include "physics/bullet_conversions.h"

#include <btBulletDynamicsCommon.h>
#include <cmath>

namespace Physics
{

using Moravel::Core::Error::ReportError;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using T = RacecarTuning;

namespace
{

const btScalar kVehicleFixedStep = 0.01f;
const btScalar kChassisFriction = 0.8f;
// The nose box is tilted up by 15 degrees about the chassis x axis.
const btScalar kNoseCos = 0.9659258f;
const btScalar kNoseSin = 0.2588191f;

// Reads six consecutive tuning values starting at first, so their order in the table must match
// the order of the fields here.
btRaycastVehicle::btVehicleTuning VehicleTuning(const RacecarTuning& tuning, size_t first)
{
    btRaycastVehicle::btVehicleTuning result;
    result.m_suspensionStiffness = tuning[first + 0];
    result.m_suspensionCompression = tuning[first + 1];
    result.m_suspensionDamping = tuning[first + 2];
    result.m_maxSuspensionTravelCm = tuning[first + 3];
    result.m_frictionSlip = tuning[first + 4];
    result.m_maxSuspensionForce = tuning[first + 5];
    return result;
}

} // namespace

BulletPhysicalRacecar::BulletPhysicalRacecar() : mWorld(nullptr), mIsOnGround(false), mIsAdded(false) {}

BulletPhysicalRacecar::~BulletPhysicalRacecar()
{
    ReleaseVehicle();
}

void BulletPhysicalRacecar::ReleaseVehicle()
{
    // Leaving the world comes first, because SetAddedToWorld does nothing once the vehicle or
    // mWorld is gone. After that each object goes before what it points to: vehicle, raycaster,
    // chassis, motion state, compound shape, boxes.
    SetAddedToWorld(false);
    mVehicle.reset();
    mRaycaster.reset();
    mChassis.reset();
    mMotionState.reset();
    mChassisShape.reset();
    mNoseBox.reset();
    mBodyBox.reset();
    mWorld = nullptr;
    mIsOnGround = false;
}

void BulletPhysicalRacecar::BuildChassis(const RacecarTuning& tuning)
{
    const btVector3 offset = ToBullet(mChassisOffset);
    const btScalar scale = tuning[T::OffsetScale];
    const btScalar width = tuning[T::BodyWidth];
    const btScalar height = tuning[T::BodyHeight];
    const btScalar length = tuning[T::BodyLength];
    const btVector3 bodyOffset(tuning[T::BodyOffsetX], tuning[T::BodyOffsetX + 1],
                               tuning[T::BodyOffsetX + 2]);

    // The rear three quarters of the body, and the nose: 60% of its height, a quarter of its length,
    // overlapping the body by 0.03 (times the scale).
    mBodyBox.reset(new btBoxShape(btVector3(0.5f * width, 0.5f * height, 0.375f * length)));
    mNoseBox.reset(new btBoxShape(btVector3(0.5f * width, 0.3f * height, 0.125f * length)));
    // The front is towards -z. With a length of 4 the body box is 3 long and centred at z 0.5, so
    // it spans -1 to 2. The nose box is 1 long and centred at -1.47 for a scale of 1, so before
    // its tilt it spans -1.97 to -0.97 and overlaps by 0.03.
    const btTransform bodyPlace(btMatrix3x3::getIdentity(),
                                bodyOffset + btVector3(0, 0, 0.125f * length) + offset);
    // Given row by row. The point (0, 0, -1) ahead of the centre goes to (0, 0.2588, -0.9659), so
    // the front end rises.
    const btMatrix3x3 noseTilt(1, 0, 0, 0, kNoseCos, -kNoseSin, 0, kNoseSin, kNoseCos);
    const btTransform nosePlace(
        noseTilt, bodyOffset + btVector3(0, -0.025f * scale, -(0.375f * length - 0.03f * scale)) + offset);
    mChassisShape.reset(new btCompoundShape(false, 2));
    // The compound shape stores only pointers to its children, which is why the boxes are members
    // and must outlive it.
    mChassisShape->addChildShape(bodyPlace, mBodyBox.get());
    mChassisShape->addChildShape(nosePlace, mNoseBox.get());

    const btScalar mass = tuning[T::ChassisMass];
    btVector3 inertia(0, 0, 0);
    // The inertia comes from a separate box that is used only for this sum, so it can differ from
    // what the collision boxes would give.
    btBoxShape inertiaBox(btVector3(tuning[T::InertiaHalfExtentX], tuning[T::InertiaHalfExtentX + 1],
                                    tuning[T::InertiaHalfExtentX + 2]));
    inertiaBox.calculateLocalInertia(mass, inertia);

    // The body takes its start transform from the motion state: 5 up, unrotated, until
    // SetTransform places it.
    mMotionState.reset(new btDefaultMotionState(btTransform(btMatrix3x3::getIdentity(), btVector3(0, 5, 0))));
    btRigidBody::btRigidBodyConstructionInfo info(mass, mMotionState.get(), mChassisShape.get(), inertia);
    mChassis.reset(new btRigidBody(info));
    mChassis->setFriction(kChassisFriction);
}

void BulletPhysicalRacecar::AddWheels(const RacecarTuning& tuning)
{
    const btVector3 offset = ToBullet(mChassisOffset);
    const btScalar scale = tuning[T::OffsetScale];
    // The build puts half the track width on each side whatever the split says.
    const btScalar h = 0.5f * tuning[T::TrackWidth];
    const btScalar y = tuning[T::ConnectionHeight];
    // The split shares the wheelbase about the chassis origin: with 0.4 and a wheelbase of 3, zf
    // is -1.8 and zr is 1.2. The distance between the axles stays 3 for any split.
    const btScalar zf = -(1.0f - tuning[T::FrontRearSplit]) * tuning[T::Wheelbase];
    const btScalar zr = tuning[T::FrontRearSplit] * tuning[T::Wheelbase];
    const btRaycastVehicle::btVehicleTuning front = VehicleTuning(tuning, T::FrontVehicleTuning);
    const btRaycastVehicle::btVehicleTuning rear = VehicleTuning(tuning, T::RearVehicleTuning);
    const btVector3 down(0, -1, 0);
    const btVector3 axle(-1, 0, 0);
    const btScalar frontRest = tuning[T::FrontRestLength];
    const btScalar rearRest = tuning[T::RearRestLength];
    const btScalar frontRadius = tuning[T::FrontWheelRadius];
    const btScalar rearRadius = tuning[T::RearWheelRadius];

    // The order fixes the wheel numbers: 0 and 1 front, 2 and 3 rear, 4 and 5 the extra pair, with
    // the +x side first in each. Steering, grip, axle and contact code relies on it.
    mVehicle->addWheel(btVector3(h, y, zf) + offset, down, axle, frontRest, frontRadius, front, true);
    mVehicle->addWheel(btVector3(-h, y, zf) + offset, down, axle, frontRest, frontRadius, front, true);
    mVehicle->addWheel(btVector3(h, y, zr) + offset, down, axle, rearRest, rearRadius, rear, false);
    mVehicle->addWheel(btVector3(-h, y, zr) + offset, down, axle, rearRest, rearRadius, rear, false);
    // Ahead of the front axle and higher: they reach the ground only when the nose dips.
    const btScalar extraY = y + 0.205f * scale;
    const btScalar extraZ = zf - 0.3f * scale;
    mVehicle->addWheel(btVector3(h, extraY, extraZ) + offset, down, axle, frontRest, frontRadius, front,
                       false);
    mVehicle->addWheel(btVector3(-h, extraY, extraZ) + offset, down, axle, frontRest, frontRadius, front,
                       false);
    // They carry load but never grip, drive, brake or steer.
    mVehicle->getWheelInfo(4).m_frictionSlip = 0;
    mVehicle->getWheelInfo(5).m_frictionSlip = 0;

    // Passed on without the chassis offset and with height 0, for the +x side only.
    SetWheelPositions(Vector3(h, 0.0f, zf), Vector3(h, 0.0f, zr));
}

// Leaves the new car outside the world; the caller adds it with SetAddedToWorld. The world is not
// owned and must outlive the car, or at least its time in that world.
void BulletPhysicalRacecar::BuildVehicle(btDynamicsWorld* world)
{
    ReleaseVehicle();
    const RacecarTuning& tuning = GetRacecarTuning();
    // Set after ReleaseVehicle, which clears it.
    mWorld = world;
    mChassisOffset =
        Vector3(tuning[T::ChassisOffsetX], tuning[T::ChassisOffsetX + 1], tuning[T::ChassisOffsetX + 2]);
    BuildChassis(tuning);

    mRaycaster.reset(new btDefaultVehicleRaycaster(world));
    mVehicle.reset(
        new btRaycastVehicle(VehicleTuning(tuning, T::FrontVehicleTuning), mChassis.get(), mRaycaster.get()));
    // Right, up and forward are axes 0, 1 and 2, that is x, y and z.
    mVehicle->setCoordinateSystem(0, 1, 2);
    SetAddedToWorld(false);

    // Only reported: a split of 0.6 is off by 0.1, yet the build goes on with the wheels centred.
    if (std::fabs(0.5f - tuning[T::LeftRightSplit]) > 0.00001f)
    {
        ReportError(__FILE__, __LINE__, "Error: left/right dist expected to be 50/50 at this time.");
    }
    AddWheels(tuning);
    // Replaces the slip that wheels 0 to 3 took from their vehicle tuning, so it has to follow
    // AddWheels. Wheels 4 and 5 keep their 0.
    SetWheelFriction(tuning[T::FrontFrictionSlip], tuning[T::RearFrictionSlip]);
    SetDamping(tuning[T::LinearDamping], tuning[T::AngularDamping]);
    SetWheelRadius(tuning[T::FrontWheelRadius], tuning[T::RearWheelRadius]);
}

void BulletPhysicalRacecar::RebuildVehicle(btDynamicsWorld* world)
{
    // Saved first, because the build replaces the chassis with a new one that is at rest at its
    // start position.
    const Matrix4 transform = GetTransform();
    const Vector3 linearVelocity = GetLinearVelocity();
    const Vector3 angularVelocity = GetAngularVelocity();
    // Read before the next line clears the flag, so a car that was parked stays parked after the
    // rebuild.
    const bool wasAdded = mIsAdded;
    SetAddedToWorld(false);
    BuildVehicle(world);
    SetTransform(transform);
    SetLinearVelocity(linearVelocity);
    SetAngularVelocity(angularVelocity);
    SetAddedToWorld(wasAdded);
}

void BulletPhysicalRacecar::UpdateAfterStep(btDynamicsWorld* world)
{
    if (!mVehicle || nullptr == world)
    {
        return;
    }
    // A car in the world was updated inside the step as well; one outside it only here.
    mVehicle->updateAction(world, kVehicleFixedStep);
    // Read after updateAction, which casts the wheel rays again and so refreshes the contacts.
    mIsOnGround = GetWheelsOnGroundCount() > 0;
    // The base versions are named on purpose: this class's own setters would write the same values
    // straight back into the chassis.
    RacecarInterface::SetTransform(ToMatrix4(mChassis->getWorldTransform()));
    RacecarInterface::SetAngularVelocity(ToVector3(mChassis->getAngularVelocity()));
    RacecarInterface::SetLinearVelocity(ToVector3(mChassis->getLinearVelocity()));
}

void BulletPhysicalRacecar::SetAddedToWorld(bool added)
{
    // Needs a built vehicle and a world. A repeated request is dropped, so vehicle and chassis are
    // never registered twice.
    if (added == mIsAdded || !mVehicle || nullptr == mWorld)
    {
        return;
    }
    if (added)
    {
        // Registered as an action, the vehicle is updated inside every step.
        mWorld->addVehicle(mVehicle.get());
        mWorld->addRigidBody(mChassis.get());
        // The car never sleeps.
        mChassis->setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        mWorld->removeVehicle(mVehicle.get());
        mWorld->removeRigidBody(mChassis.get());
    }
    mIsAdded = added;
}

void BulletPhysicalRacecar::SetTransform(const Matrix4& transform)
{
    RacecarInterface::SetTransform(transform);
    if (mChassis)
    {
        mChassis->setWorldTransform(ToBullet(transform));
    }
}

void BulletPhysicalRacecar::SetPosition(const Vector3& position)
{
    RacecarInterface::SetPosition(position);
    if (mChassis)
    {
        // The whole transform is read back from the base, which has just taken the new position,
        // since Bullet is given position and rotation together.
        mChassis->setWorldTransform(ToBullet(GetTransform()));
    }
}

void BulletPhysicalRacecar::SetLinearVelocity(const Vector3& velocity)
{
    RacecarInterface::SetLinearVelocity(velocity);
    // The base already holds the velocity at this point, even when there is no body to pass it to.
    if (!mChassis)
    {
        ReportError(__FILE__, __LINE__, "Expected a valid bullet body.");
        return;
    }
    mChassis->setLinearVelocity(ToBullet(velocity));
}

void BulletPhysicalRacecar::SetAngularVelocity(const Vector3& velocity)
{
    RacecarInterface::SetAngularVelocity(velocity);
    if (mChassis)
    {
        mChassis->setAngularVelocity(ToBullet(velocity));
    }
}

float BulletPhysicalRacecar::GetMass() const
{
    // Comes from the tuning table and not from the body, so it is available before a build, and a
    // changed value shows here before the next build applies it.
    return GetRacecarTuning()[T::ChassisMass];
}

Matrix4 BulletPhysicalRacecar::GetWheelWorldTransform(int wheel) const
{
    if (!mVehicle || wheel < 0 || wheel >= mVehicle->getNumWheels())
    {
        return Matrix4();
    }
    return ToMatrix4(mVehicle->getWheelTransformWS(wheel));
}

Matrix4 BulletPhysicalRacecar::GetWheelTransform(const size_t& wheel) const
{
    // The range is tested before the cast, so a huge index cannot shrink into a valid one; -1
    // gives the default matrix.
    return GetWheelWorldTransform(wheel < static_cast<size_t>(kWheelCount) ? static_cast<int>(wheel) : -1);
}

void BulletPhysicalRacecar::ApplyLocalForce(const Vector3& force)
{
    if (mChassis)
    {
        // Only the rotation is applied, because a force is a direction and must not pick up the
        // car's position.
        mChassis->applyCentralForce(mChassis->getWorldTransform().getBasis() * ToBullet(force));
    }
}

void BulletPhysicalRacecar::ApplyLocalForceAtPosition(const Vector3& force, const Vector3& position)
{
    if (mChassis)
    {
        const btMatrix3x3& rotation = mChassis->getWorldTransform().getBasis();
        // Bullet takes the point relative to the centre of mass, in world orientation.
        mChassis->applyForce(rotation * ToBullet(force), rotation * ToBullet(position));
    }
}

void BulletPhysicalRacecar::ApplyLocalTorque(const Vector3& torque)
{
    if (mChassis)
    {
        mChassis->applyTorque(mChassis->getWorldTransform().getBasis() * ToBullet(torque));
    }
}

void BulletPhysicalRacecar::ApplyTorque(const Vector3& torque)
{
    if (mChassis)
    {
        // The torque is already in world axes, so unlike ApplyLocalTorque nothing is rotated.
        mChassis->applyTorque(ToBullet(torque));
    }
}

void BulletPhysicalRacecar::SetSteeringAngle(const float& angle)
{
    if (mVehicle)
    {
        // Bullet turns a wheel counter-clockwise, seen from above, for a positive value. The
        // flipped sign makes a positive angle steer towards +x, which is right for a car facing
        // -z.
        mVehicle->setSteeringValue(-angle, 0);
        mVehicle->setSteeringValue(-angle, 1);
    }
}

void BulletPhysicalRacecar::SetEngineForce(float force)
{
    if (mVehicle)
    {
        // The vehicle's forward axis is +z; the car drives towards -z.
        for (int wheel = 0; wheel < 4; ++wheel)
        {
            mVehicle->applyEngineForce(-force, wheel);
        }
    }
}

void BulletPhysicalRacecar::SetBrakeForce(float brake)
{
    if (mVehicle)
    {
        for (int wheel = 0; wheel < 4; ++wheel)
        {
            mVehicle->setBrake(brake, wheel);
        }
    }
}

void BulletPhysicalRacecar::SetWheelFriction(float front, float rear)
{
    if (mVehicle)
    {
        // Wheels 4 and 5 are left out so that they stay without grip.
        mVehicle->getWheelInfo(0).m_frictionSlip = front;
        mVehicle->getWheelInfo(1).m_frictionSlip = front;
        mVehicle->getWheelInfo(2).m_frictionSlip = rear;
        mVehicle->getWheelInfo(3).m_frictionSlip = rear;
    }
}

void BulletPhysicalRacecar::SetDamping(float linear, float angular)
{
    if (mChassis)
    {
        mChassis->setDamping(linear, angular);
    }
}

Axle BulletPhysicalRacecar::ComputeAxle(int first, int second) const
{
    const Matrix4 p = GetWheelWorldTransform(first);
    const Matrix4 q = GetWheelWorldTransform(second);
    // Elements 12 to 14 hold the translation. With the first wheel at x 1 and the second at x -1,
    // d is 2 along x, the centre is at 0 and the direction points to +x, from second to first.
    const Vector3 d(p.m[12] - q.m[12], p.m[13] - q.m[13], p.m[14] - q.m[14]);
    Axle axle;
    axle.centre = Vector3(q.m[12], q.m[13], q.m[14]) + d * 0.5f;
    Moravel::Math::Normalize(&axle.direction, &d);
    return axle;
}

Axle BulletPhysicalRacecar::GetFrontAxle() const
{
    return ComputeAxle(0, 1);
}

Axle BulletPhysicalRacecar::GetRearAxle() const
{
    return ComputeAxle(2, 3);
}

bool BulletPhysicalRacecar::IsWheelOnGround(const size_t& wheel) const
{
    // The report does not end the call; wheels 4 and 5 exist and still get an answer.
    if (wheel > 3)
    {
        ReportError(__FILE__, __LINE__, "Too many tires.");
    }
    if (!mVehicle || wheel >= static_cast<size_t>(mVehicle->getNumWheels()))
    {
        return false;
    }
    return mVehicle->getWheelInfo(static_cast<int>(wheel)).m_raycastInfo.m_isInContact;
}

int BulletPhysicalRacecar::GetWheelsOnGroundCount() const
{
    int count = 0;
    for (size_t wheel = 0; wheel < 4; ++wheel)
    {
        // The extra front pair is not counted, so a car touching with those two alone is not on
        // the ground.
        count += IsWheelOnGround(wheel) ? 1 : 0;
    }
    return count;
}

Vector3 BulletPhysicalRacecar::GetGroundNormal() const
{
    if (!mVehicle)
    {
        return Vector3();
    }
    btVector3 sum(0, 0, 0);
    for (int wheel = 0; wheel < 4; ++wheel)
    {
        // For a wheel whose ray hits nothing, Bullet sets the normal opposite to the wheel's down
        // direction, so airborne wheels pull the result towards the car's own up.
        sum += mVehicle->getWheelInfo(wheel).m_raycastInfo.m_contactNormalWS;
    }
    const btScalar length = sum.length();
    // Two normals of (0, 1, 0) and two of (0.6, 0.8, 0) add up to (1.2, 3.6, 0), which gives about
    // (0.32, 0.95, 0). A sum near zero is returned as it is, to avoid dividing by it.
    return ToVector3(length > 0.00001f ? sum / length : sum);
}

void BulletPhysicalRacecar::SetEntity(Ostrel::Game::Entity* entity)
{
    if (!mChassis)
    {
        ReportError(__FILE__, __LINE__, "Expected the PhysicalObject to have a valid bullet body.");
        return;
    }
    // The pointer is not owned and belongs to the current chassis body, so it has to be set again
    // after each build.
    mChassis->setUserPointer(entity);
}

} // namespace Physics
