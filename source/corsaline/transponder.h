#pragma once

// Follows one car around a racetrack: where it is in track space, whether it is on the road, which segment
// it last drove through properly. The racetrack does the work (Racetrack::UpdateTransponder and friends);
// this is the small value holding the results.

#include "moravel/math/mv_vector.h"

#include <cstddef>

namespace Corsaline
{

class Transponder
{
public:
    Transponder() : mTrackPosition(-1.0f, -1.0f), mFarAcross(0.5f), mLastValidSegment(0), mValid(false) {}

    bool IsValid() const { return mValid; }
    bool IsOnTrack() const { return mTrackPosition.x >= 0.0f && mTrackPosition.x <= 1.0f; }
    bool IsWithinFarEdges() const { return mFarAcross >= 0.0f && mFarAcross <= 1.0f; }
    const Moravel::Math::Vector3& GetWorldPosition() const { return mWorldPosition; }
    const Moravel::Math::Vector2& GetTrackPosition() const { return mTrackPosition; }
    // The along value's whole segments; 0 for a negative along (a fresh transponder).
    std::size_t GetSegmentIndex() const
    {
        return mTrackPosition.y > 0.0f ? static_cast<std::size_t>(mTrackPosition.y) : 0;
    }
    std::size_t GetLastValidSegmentIndex() const { return mLastValidSegment; }
    const Moravel::Math::Vector3& GetLastValidWorldPosition() const { return mLastValidWorldPosition; }
    float GetFarAcross() const { return mFarAcross; }

    void SetLastValidSegmentIndex(std::size_t index) { mLastValidSegment = index; }
    void SetLastValidWorldPosition(const Moravel::Math::Vector3& position)
    {
        mLastValidWorldPosition = position;
    }
    void SetValid(bool valid) { mValid = valid; }
    void SetTrackPosition(const Moravel::Math::Vector2& position) { mTrackPosition = position; }
    void SetWorldPosition(const Moravel::Math::Vector3& position) { mWorldPosition = position; }
    void SetFarAcross(float farAcross) { mFarAcross = farAcross; }

private:
    Moravel::Math::Vector3 mWorldPosition;
    Moravel::Math::Vector2 mTrackPosition;
    float mFarAcross;
    Moravel::Math::Vector3 mLastValidWorldPosition;
    std::size_t mLastValidSegment;
    bool mValid;
};

} // namespace Corsaline
