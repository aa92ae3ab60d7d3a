#pragma once

// A heavy block that slides back and forth 5 units either side of its rest position along the x axis of
// its placement (the axis's length scales the travel), one full cycle every 2 pi seconds. It is turned by a
// random right angle about each axis when the track is loaded; the turn stays for every attempt.

#include "entities/track_object_entities.h"

namespace Vantorra
{

class MovingBlockerEntity : public PhysicalTrackObjectEntity
{
public:
    static const char* const kEntityType;
    static constexpr float kPhasePerStep = 0.01f;
    static constexpr float kTravel = 5.0f;

    MovingBlockerEntity(const Moravel::Math::Matrix4& transform, const Moravel::Math::Vector3& offsetCom);

    // Ry(c) x Rx(b) x Rz(a) of three quarter-turn counts drawn in the order a, b, c.
    static Moravel::Math::Matrix4 CreateRandomRightAngleRotation();

    void OnSimulate() override;
    void OnReset() override;

    const Moravel::Math::Vector3& GetAxis() const { return mAxis; }
    float GetPhase() const { return mPhase; }

private:
    Moravel::Math::Vector3 mAxis;
    float mPhase;
};

} // namespace Vantorra
