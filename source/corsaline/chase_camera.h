#pragma once

// The camera that follows the player's car: behind the car along its horizontal direction of travel,
// raised by an elevation angle, looking at a point a little ahead of and above it. Angle and distance blend
// from a slow-speed pair to a fast-speed pair with the car's horizontal speed, and eye and look point glide
// 9% of the way to their targets per update. The side of the car it stays on changes only above a speed of
// 1, so a crawling, stopped or creeping car does not swing it round.

#include "corsaline/racecar_interface.h"
#include "gvn/graphics/gvn_camera.h"
#include "moravel/math/mv_vector.h"

namespace Corsaline
{

class ChaseCamera : public Galvanor::Graphics::Camera
{
public:
    struct View
    {
        Moravel::Math::Vector3 lookPoint;
        Moravel::Math::Vector3 eye;
    };

    // Both ends of the blend start at this angle (radians) and distance; the fast end applies until the
    // speed range is set.
    ChaseCamera(float angle, float distance);
    ~ChaseCamera();

    void SetAngles(float slowAngle, float fastAngle);
    void SetDistances(float slowDistance, float fastDistance);
    void SetSpeedRange(float slowSpeed, float fastSpeed);

    // Straight to the target view, facing the car's front.
    void Reset(const RacecarInterface& racecar);
    // 9% of the way towards the target view.
    void Update(const RacecarInterface& racecar);
    View ComputeTarget(const RacecarInterface& racecar) const;

    const Moravel::Math::Vector3& GetLookPoint() const { return mLookPoint; }
    bool IsFacingForward() const { return mIsFacingForward; }

private:
    Moravel::Math::Vector3 mLookPoint;
    float mSlowAngle;
    float mFastAngle;
    float mSlowDistance;
    float mFastDistance;
    float mSlowSpeed;
    float mFastSpeed;
    bool mIsFacingForward;
};

} // namespace Corsaline
