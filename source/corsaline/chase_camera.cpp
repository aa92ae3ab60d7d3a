/*
 * Follows a car from behind, with an angle and distance that depend on its horizontal speed. Both
 * Update and Reset get the ideal eye and look point from ComputeTarget; Update eases towards them
 * from where the camera stands, while Reset jumps there. Which end of the car counts as the front
 * is remembered between updates, so that slow rolling doesn't swing the view round.
 */
#include "corsaline/chase_camera.h"

#include "corsaline/corsaline_core.h"
#include "moravel/math/mv_matrix.h"

#include <cmath>

namespace Corsaline
{

using Moravel::Math::Matrix4;
using Moravel::Math::Row;
using Moravel::Math::Vector3;

namespace
{

const float kFieldOfView = 1.5707964f;
const float kNearPlane = 0.1f;
const float kFarPlane = 15000.0f;
// Each update closes this fraction of the gap to the target.
const float kSmoothing = 0.09f;
const float kLookFactor = 0.3f;
const float kCrawlSpeed = 0.001f;
const float kFacingSpeed = 1.0f;
const Vector3 kWorldUp(0.0f, 1.0f, 0.0f);

// The car's horizontal speed and its direction of travel (unscaled when the car barely moves).
struct Travel
{
    float speed;
    Vector3 direction;
};

Travel HorizontalTravel(const RacecarInterface& racecar)
{
    const Vector3& velocity = racecar.GetLinearVelocity();
    const Vector3 flat(velocity.x, 0.0f, velocity.z);
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    // The threshold avoids a division by zero at standstill. Both users of the direction test for
    // a higher speed first, so the unscaled vector never steers the camera.
    return {speed, std::fabs(speed) > 0.00001f ? flat / speed : flat};
}

} // namespace

ChaseCamera::ChaseCamera(float angle, float distance)
    : Camera(kFieldOfView, kNearPlane, kFarPlane), mSlowAngle(angle), mFastAngle(angle),
      mSlowDistance(distance), mFastDistance(distance), mSlowSpeed(-1.0f), mFastSpeed(-1.0f),
      mIsFacingForward(true)
{
}

ChaseCamera::~ChaseCamera() {}

void ChaseCamera::SetAngles(float slowAngle, float fastAngle)
{
    mSlowAngle = slowAngle;
    mFastAngle = fastAngle;
}

void ChaseCamera::SetDistances(float slowDistance, float fastDistance)
{
    mSlowDistance = slowDistance;
    mFastDistance = fastDistance;
}

void ChaseCamera::SetSpeedRange(float slowSpeed, float fastSpeed)
{
    mSlowSpeed = slowSpeed;
    mFastSpeed = fastSpeed;
}

ChaseCamera::View ChaseCamera::ComputeTarget(const RacecarInterface& racecar) const
{
    const Matrix4& transform = racecar.GetTransform();
    const Vector3 backward = Row(transform, 2);
    const Vector3 position = Row(transform, 3);
    const Travel travel = HorizontalTravel(racecar);

    // The horizontal direction the camera faces; the eye sits behind the car along it.
    Vector3 facing;
    // At a crawl the direction of travel is too unsteady to follow, so the car's own axis takes
    // its place.
    if (travel.speed < kCrawlSpeed)
    {
        facing = mIsFacingForward ? backward * -1.0f : backward;
    }
    else
    {
        const bool towardsBack = Moravel::Math::DotProduct(backward, travel.direction) > 0.0f;
        // The line of travel is used, but its sign follows the remembered facing: a car facing
        // forward that rolls back slowly gives the reversed direction, so the camera stays behind
        // its tail.
        facing = (mIsFacingForward != towardsBack) ? travel.direction : travel.direction * -1.0f;
    }

    const float angle = Core::RemapRange(travel.speed, mSlowSpeed, mFastSpeed, mSlowAngle, mFastAngle);
    const float distance =
        Core::RemapRange(travel.speed, mSlowSpeed, mFastSpeed, mSlowDistance, mFastDistance);
    const float across = distance * std::cos(angle);
    const float up = distance * std::sin(angle);
    // The look offset is perpendicular to the eye offset and 0.3 times as long.
    View view;
    // With angle 0 and distance 10, the eye is 10 behind the car at its height and the look point
    // 3 above the car.
    view.eye = position - facing * across + Vector3(0.0f, up, 0.0f);
    view.lookPoint = position + facing * (kLookFactor * up) + Vector3(0.0f, kLookFactor * across, 0.0f);
    return view;
}

void ChaseCamera::Update(const RacecarInterface& racecar)
{
    const Travel travel = HorizontalTravel(racecar);
    // At this speed or below the last facing is kept, so a brief roll backwards doesn't flip the
    // camera.
    if (travel.speed > kFacingSpeed)
    {
        mIsFacingForward = Moravel::Math::DotProduct(Row(racecar.GetTransform(), 2), travel.direction) < 0.0f;
    }
    const View target = ComputeTarget(racecar);
    // The step is per call, not per second: after ten updates about 39% of the gap to a fixed
    // target is left.
    mLookPoint = mLookPoint + (target.lookPoint - mLookPoint) * kSmoothing;
    const Vector3 eye = GetPosition() + (target.eye - GetPosition()) * kSmoothing;
    LookAt(mLookPoint, eye, kWorldUp);
}

void ChaseCamera::Reset(const RacecarInterface& racecar)
{
    // Set before ComputeTarget, which reads it, so that earlier reversing has no effect on the new
    // view.
    mIsFacingForward = true;
    const View target = ComputeTarget(racecar);
    mLookPoint = target.lookPoint;
    LookAt(mLookPoint, target.eye, kWorldUp);
}

} // namespace Corsaline
