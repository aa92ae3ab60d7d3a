/*
 * Keeps a car's pose, velocities and wheel angles, and derives wheel positions and model matrices
 * from them on request. UpdateWheels advances the angles by one step from the linear velocity and
 * the controller's steering, and ComputeWheelTransform later turns those angles into a world
 * matrix. The controller is read here but not updated, so its own Update has to come first in a
 * step for the steering to be current. Transforms follow the row-vector convention, with the
 * translation in the fourth row.
 */
#include "corsaline/racecar_interface.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/math/mv_matrix.h"

#include <cmath>

namespace Corsaline
{

using Moravel::Core::Error::ReportError;
using Moravel::Math::Matrix4;
using Moravel::Math::Row;
using Moravel::Math::Vector3;

namespace
{

// Time covered by one UpdateWheels call; it turns an angular speed into the angle added per step.
const float kFixedStep = 0.01f;
// Pi / 4 radians, or 45 degrees: the initial steering limit, reached at full controller steering.
const float kQuarterTurn = 0.7853982f;

// The drivers of cars without a controller, one for writers and one for readers, so that no reader ever
// sees what a writer left in the other.
NullRacecarController& SharedNullController()
{
    // Built on first use and then shared, so a value written through one car's fallback is still
    // there when another car gets the same fallback.
    static NullRacecarController controller;
    return controller;
}

const NullRacecarController& SharedConstNullController()
{
    static const NullRacecarController controller;
    return controller;
}

// Rotation by angle about a unit axis; a zero axis leaves only the cosine terms.
Matrix4 SteeringMatrix(const Vector3& u, float angle)
{
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    // The negated sine gives the row-vector layout: for the axis (0, 1, 0) the first row comes out
    // as (cos, 0, -sin).
    const float s = -std::sin(angle);
    return Matrix4(t * u.x * u.x + c, t * u.x * u.y - s * u.z, t * u.x * u.z + s * u.y, 0.0f, //
                   t * u.x * u.y + s * u.z, t * u.y * u.y + c, t * u.y * u.z - s * u.x, 0.0f, //
                   t * u.x * u.z - s * u.y, t * u.y * u.z + s * u.x, t * u.z * u.z + c, 0.0f, //
                   0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix4 SpinMatrix(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix4(1.0f, 0.0f, 0.0f, 0.0f, //
                   0.0f, c, s, 0.0f,       //
                   0.0f, -s, c, 0.0f,      //
                   0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace

// The radii start at 1 so that the divisions in UpdateWheels are defined before SetWheelRadius is
// called. The angles must start at zero because AddWheelSpin adds to them, and the empty
// mController selects the shared neutral driver.
RacecarInterface::RacecarInterface(const Vector3& position)
    : mTransform(Moravel::Math::CreateTranslationMatrix(position.x, position.y, position.z)),
      mFrontWheelRadius(1.0f), mRearWheelRadius(1.0f), mSteeringLimit(kQuarterTurn), mWheelAngles{}
{
}

RacecarInterface::~RacecarInterface() {}

void RacecarInterface::SetTransform(const Matrix4& transform)
{
    mTransform = transform;
}

void RacecarInterface::SetPosition(const Vector3& position)
{
    // Elements 12 to 14 are the fourth row, the one GetPosition reads back; the rotation rows stay
    // as they are.
    mTransform.m[12] = position.x;
    mTransform.m[13] = position.y;
    mTransform.m[14] = position.z;
}

void RacecarInterface::SetLinearVelocity(const Vector3& velocity)
{
    mLinearVelocity = velocity;
}

void RacecarInterface::SetAngularVelocity(const Vector3& velocity)
{
    mAngularVelocity = velocity;
}

Vector3 RacecarInterface::GetPosition() const
{
    return Row(mTransform, 3);
}

RacecarControllerInterface& RacecarInterface::GetRacecarController()
{
    if (mController)
    {
        return *mController;
    }
    return SharedNullController();
}

const RacecarControllerInterface& RacecarInterface::GetRacecarController() const
{
    if (mController)
    {
        return *mController;
    }
    return SharedConstNullController();
}

void RacecarInterface::SwapRacecarController(std::unique_ptr<RacecarControllerInterface>& controller)
{
    // Nothing is destroyed here: the former controller lives on in the caller's pointer, and
    // passing an empty pointer leaves the car on the shared neutral one.
    mController.swap(controller);
}

void RacecarInterface::SetWheelRadius(float front, float rear)
{
    if (front <= 0.00001f)
    {
        ReportError(__FILE__, __LINE__, "Error: Expected frontWheelRadius to be greater than 0.0f");
    }
    mFrontWheelRadius = front;
    // SetWheelRadius(0.3, 0) therefore stores 0.3 for both axles.
    mRearWheelRadius = (rear > 0.0f) ? rear : front;
}

float RacecarInterface::GetWheelRadius(const size_t& wheel) const
{
    return (wheel < 2) ? mFrontWheelRadius : mRearWheelRadius;
}

void RacecarInterface::SetWheelPositions(const Vector3& front, const Vector3& rear)
{
    mFrontWheelPosition = front;
    mRearWheelPosition = rear;
}

Vector3 RacecarInterface::GetWheelPosition(const size_t& wheel) const
{
    Vector3 position = (wheel < 2) ? mFrontWheelPosition : mRearWheelPosition;
    if (0 == wheel % 2)
    {
        // A stored front position of (0.8, 0.3, -1.2) is returned unchanged for wheel 1 and as
        // (-0.8, 0.3, -1.2) for wheel 0.
        position.x = -position.x;
    }
    return position;
}

Vector3 RacecarInterface::GetWheelWorldPosition(const size_t& wheel) const
{
    const Vector3 local = GetWheelPosition(wheel);
    Vector3 world;
    Moravel::Math::TransformPoint(&world, &local, &mTransform);
    return world;
}

Vector3 RacecarInterface::GetWheelContactPosition(const size_t& wheel) const
{
    // Row 1 is used at its own length, so the offset equals the wheel radius only while the
    // transform carries no scale.
    return GetWheelWorldPosition(wheel) - Row(mTransform, 1) * GetWheelRadius(wheel);
}

Matrix4 RacecarInterface::ComputeWheelTransform(const size_t& wheel) const
{
    const Vector3 up = Row(mTransform, 1);
    Vector3 axis;
    Moravel::Math::Normalize(&axis, &up);
    const Vector3 position = GetWheelPosition(wheel);
    const Matrix4 spin = SpinMatrix(mWheelAngles[wheel].spin);
    const Matrix4 steering = SteeringMatrix(axis, mWheelAngles[wheel].steering);
    const Matrix4 translation = Moravel::Math::CreateTranslationMatrix(position.x, position.y, position.z);
    // Row vectors: the leftmost matrix acts first.
    Matrix4 steered;
    // Spin comes first so that the wheel turns about its own axle; applied after the steering, it
    // would turn about the chassis x axis instead.
    Moravel::Math::MultiplyMatrices(&steered, &spin, &steering);
    Matrix4 placed;
    // Both rotations turn about the origin, so the translation has to follow them; placed earlier,
    // it would make the wheel swing around the chassis origin.
    Moravel::Math::MultiplyMatrices(&placed, &steered, &translation);
    Matrix4 world;
    Moravel::Math::MultiplyMatrices(&world, &placed, &mTransform);
    return world;
}

void RacecarInterface::AddWheelSpin(float all)
{
    AddWheelSpin(all, all, all, all);
}

void RacecarInterface::AddWheelSpin(float front, float rear)
{
    AddWheelSpin(front, front, rear, rear);
}

void RacecarInterface::AddWheelSpin(float wheel0, float wheel1, float wheel2, float wheel3)
{
    // Spin accumulates in radians and is not wrapped to a single turn.
    mWheelAngles[0].spin += wheel0;
    mWheelAngles[1].spin += wheel1;
    mWheelAngles[2].spin += wheel2;
    mWheelAngles[3].spin += wheel3;
}

void RacecarInterface::SetFrontSteering(float angle)
{
    mWheelAngles[0].steering = angle;
    mWheelAngles[1].steering = angle;
}

void RacecarInterface::SetSteering(float front, float rear)
{
    SetFrontSteering(front);
    // SetSteering(0.2, 0.1) leaves the front wheels at 0.2 and the rear ones at -0.1. UpdateWheels
    // rewrites the front pair only, so a rear angle stays until the next call here.
    mWheelAngles[2].steering = -rear;
    mWheelAngles[3].steering = -rear;
}

void RacecarInterface::UpdateWheels()
{
    if (mFrontWheelRadius < 0.001f || mRearWheelRadius < 0.001f)
    {
        ReportError(__FILE__, __LINE__, "Error: The wheel radius is not set. Call SetWheelRadius().");
    }
    // Speed along the car's forward axis, -z.
    const float forwardSpeed = -Moravel::Math::DotProduct(Row(mTransform, 2), mLinearVelocity);
    // For an unrotated car with velocity (0, 0, -20) the forward speed is 20, and a radius of 0.5
    // adds 20 / 0.5 * 0.01 = 0.4 radians. Sideways velocity drops out in the dot product.
    AddWheelSpin(forwardSpeed / mFrontWheelRadius * kFixedStep, forwardSpeed / mRearWheelRadius * kFixedStep);
    // A steering of 0.5 gives about 0.393 radians with the initial limit.
    SetFrontSteering(GetRacecarController().GetSteering() * mSteeringLimit);
}

} // namespace Corsaline
