// The racetrack's side of the transponder: placing a car, following it from segment to segment, the start
// line and where to put a car back on the road.

#include "corsaline/corsaline_core.h"
#include "corsaline/racetrack.h"
#include "corsaline/transponder.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/math/mv_vector.h"

#include <cmath>

namespace Corsaline
{

using Moravel::Math::Matrix4;
using Moravel::Math::Normalized;
using Moravel::Math::Vector2;
using Moravel::Math::Vector3;

namespace
{

// Updates look this far ahead of and behind the last valid segment, nearest first.
const int kSearchOffsets[] = {0, 1, 2, 3, 4, 5, -1, -2, -3};

} // namespace

// The track position has to be stored before IsOnTrack is asked, because the answer depends on it.
// The last valid segment set at the end is where the search in UpdateTransponder starts.
void Racetrack::RestartTransponder(Transponder& transponder, const Vector3& position) const
{
    transponder.SetWorldPosition(position);
    float farAcross = 0.5f;
    transponder.SetTrackPosition(ComputeTrackSpace(position, farAcross));
    transponder.SetFarAcross(farAcross);
    if (!transponder.IsOnTrack())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Expected RestartTransponder() to have the car placed on track.");
    }
    transponder.SetLastValidWorldPosition(position);
    transponder.SetValid(true);
    transponder.SetLastValidSegmentIndex(transponder.GetSegmentIndex());
}

// Compares the position still held by the transponder with the new one, so it must run before the
// new one is stored. The old point has to be strictly behind the line and the new one on it or
// past it. A car that stops exactly on the line is therefore counted on arrival and not again when
// it drives on.
bool Racetrack::HasCrossedStartLine(const Transponder& transponder, const Vector3& newPosition) const
{
    const float dx = mStartPosition.x - newPosition.x;
    const float dz = mStartPosition.z - newPosition.z;
    // Only a new position within one start width of the start point counts, measured flat in x and
    // z and compared as squares to spare the root. Elsewhere on the course a move may pass through
    // the same infinite plane.
    if (dx * dx + dz * dz >= mStartWidth * mStartWidth)
    {
        return false;
    }
    if (Moravel::Math::DotProduct(transponder.GetWorldPosition() - mStartPosition, mStartDirection) >= 0.0f)
    {
        return false;
    }
    return Moravel::Math::DotProduct(newPosition - mStartPosition, mStartDirection) >= 0.0f;
}

bool Racetrack::UpdateTransponder(Transponder& transponder, const Vector3& newPosition) const
{
    // Taken first, since the next call overwrites the old position that the test needs.
    const bool crossed = HasCrossedStartLine(transponder, newPosition);
    transponder.SetWorldPosition(newPosition);
    if (!IsValid())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__, "Expected to have valid track data.");
        transponder.SetValid(false);
        return crossed;
    }

    // Signed, so that stepping back from segment 0 gives a negative number instead of a huge one.
    const long long edgeCount = static_cast<long long>(mEdges.size());
    const long long last = static_cast<long long>(transponder.GetLastValidSegmentIndex());
    bool haveGuess = false;
    float bestDistance = 0.0f;
    for (int offset : kSearchOffsets)
    {
        long long segment = last + offset;
        if (mCircuit)
        {
            // The remainder of a negative number is negative in C++, hence the second step: with
            // 10 edges, segment -2 gives -2, then 8.
            segment = ((segment % edgeCount) + edgeCount) % edgeCount;
        }
        else if (segment < 0 || segment > edgeCount - 2)
        {
            // An open track has no segment from its last edge back to the first: 24 edges give
            // segments 0 to 22.
            continue;
        }
        float farAcross = 0.5f;
        const Vector2 local = ComputeSegmentSpace(static_cast<std::size_t>(segment), newPosition, farAcross);
        transponder.SetFarAcross(farAcross);
        const Vector2 trackPosition(local.x, static_cast<float>(segment) + local.y);
        if (local.x >= 0.0f && local.x <= 1.0f && local.y >= 0.0f && local.y <= 1.0f)
        {
            // A match behind makes the car valid but leaves the last valid segment and position
            // where they were. A car found in segment 6 after 7 is still searched for from 7, and
            // would be reset there.
            if (offset >= 0)
            {
                transponder.SetLastValidWorldPosition(newPosition);
                transponder.SetLastValidSegmentIndex(static_cast<std::size_t>(segment));
            }
            transponder.SetValid(true);
            transponder.SetTrackPosition(trackPosition);
            return crossed;
        }
        // No match so far, so the segment whose middle is nearest in segment units is kept as a
        // guess: (1.25, 0.5) is 0.75 away. On a tie the offset tried earlier stays.
        const Vector2 fromMiddle = local - Vector2(0.5f, 0.5f);
        const float distance = std::sqrt(Moravel::Math::DotProduct(fromMiddle, fromMiddle));
        if (!haveGuess || distance < bestDistance)
        {
            haveGuess = true;
            bestDistance = distance;
            transponder.SetTrackPosition(trackPosition);
            transponder.SetValid(false);
        }
    }
    transponder.SetValid(false);
    return crossed;
}

Matrix4 Racetrack::ComputeResetTransform(Transponder& transponder) const
{
    if (!IsValid())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__, "Expected to have valid track data.");
        return Matrix4::Identity();
    }
    const std::size_t segment = transponder.GetLastValidSegmentIndex();
    const std::size_t next = GetNextEdgeIndex(segment);
    const Vector3 first = Core::Midpoint(GetEdgePosition(segment, kLeft), GetEdgePosition(segment, kRight));
    const Vector3 second = Core::Midpoint(GetEdgePosition(next, kLeft), GetEdgePosition(next, kRight));
    const Vector3 middle = Core::Midpoint(first, second);
    // Points against the driving direction, as the third row of the matrix expects; right is the
    // level perpendicular, so back (0, 0, 1) gives right (1, 0, 0).
    const Vector3 back = Normalized(middle - second);
    const Vector3 right = Normalized(Vector3(back.z, 0.0f, -back.x));

    transponder.SetValid(true);
    transponder.SetWorldPosition(transponder.GetLastValidWorldPosition());
    // The middle of the segment in track space: segment 7 gives (0.5, 7.5).
    transponder.SetTrackPosition(Vector2(0.5f, static_cast<float>(segment) + 0.5f));
    transponder.SetFarAcross(0.5f);
    return Matrix4(right.x, right.y, right.z, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, back.x, back.y, back.z, 0.0f,
                   middle.x, middle.y + 1.0f, middle.z, 1.0f);
}

} // namespace Corsaline
