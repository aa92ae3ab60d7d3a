/*
 * Builds a track from a sequence of cross-sections, each holding border, outer border and racing
 * line points, and converts world positions into a place across and along it. Edges are added in
 * driving order, optionally closed into a circuit, and then finalized, which derives the start
 * data and locks the track; LoadFromFile runs that whole sequence from JSON. Segment i spans edge
 * i and the next one, and the circuit flag decides whether the last edge connects to the first.
 * FindClosestSegment and ComputeTrackSpace need a finalized track with at least two edges.
 */
#include "corsaline/racetrack.h"

#include "corsaline/corsaline_core.h"
#include "corsaline/transponder.h"
#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_json_file.h"
#include "moravel/math/mv_vector.h"

#include <cmath>

namespace Corsaline
{

using Moravel::Math::Cross;
using Moravel::Math::Length;
using Moravel::Math::Normalized;
using Moravel::Math::Vector2;
using Moravel::Math::Vector3;

namespace
{

// Drops the height, so that the track space is measured in the xz plane and slopes do not affect
// it.
Vector3 Flat(const Vector3& value)
{
    return Vector3(value.x, 0.0f, value.z);
}

// Where the point lies from a (0) to b (1) measured along a - b; 0 for a degenerate pair.
float Fraction(const Vector3& point, const Vector3& a, const Vector3& b)
{
    // The projection is not clamped: from (0, 0, 0) to (10, 0, 0), x = 2.5 gives 25 / 100 = 0.25
    // and x = -5 gives -0.5.
    const Vector3 span = b - a;
    const float squared = Moravel::Math::DotProduct(span, span);
    return squared <= 0.0f ? 0.0f : Moravel::Math::DotProduct(point - a, span) / squared;
}

// Which side of the edge from left to right the point lies on (positive past it, seen along the course).
float Side(const Vector3& left, const Vector3& right, const Vector3& point)
{
    // With left (-5, 0, 0), right (5, 0, 0) and a course towards -z, the point (0, 0, -1) gives
    // -10 * -1 = 10. The size grows with the edge's width, so callers use the sign alone.
    return (left.x - right.x) * (point.z - left.z) - (point.x - left.x) * (left.z - right.z);
}

bool ReadPosition(const Moravel::Core::DynamicStructure& element, Vector3& position)
{
    // One branch creates a temporary, which makes the whole conditional a temporary; binding it to
    // a const reference keeps it alive until the function ends.
    const Moravel::Core::DynamicStructure& value =
        element.IsStructure() ? element.GetMember("position") : Moravel::Core::DynamicStructure();
    if (!value.IsArray() || value.GetArraySize() != 3)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Expected position to be an array of 3 components.");
        return false;
    }
    // Written only after the checks, so a failed read leaves the caller's vector as it was.
    position = Vector3(value.GetArrayValue(0).GetFloat(true), value.GetArrayValue(1).GetFloat(true),
                       value.GetArrayValue(2).GetFloat(true));
    return true;
}

// The order matters: LoadFromFile stores the points by index in this array and picks them by
// number when it calls AddEdge.
const char* const kEdgeArrays[] = {"left_edge", "right_edge", "racing_line", "far_left_edge",
                                   "far_right_edge"};

} // namespace

Racetrack::Racetrack() : mStartWidth(0.0f), mLocked(false), mCircuit(false) {}

Racetrack::~Racetrack() = default;

// Also the only way to unlock a finalized track. Emptying mName makes the next LoadFromFile read
// its file again, even for the same path.
void Racetrack::Clear()
{
    mName.clear();
    mEdges.clear();
    mStartPosition = Vector3();
    mStartDirection = Vector3();
    mStartWidth = 0.0f;
    mLocked = false;
    mCircuit = false;
}

void Racetrack::AddEdge(const Vector3& farLeft, const Vector3& left, const Vector3& racingLine,
                        const Vector3& right, const Vector3& farRight)
{
    if (mLocked)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Error: Cannot modify the racetrack as the object is locked, use "
                                          "Clear() to clear and unlock the track.");
        return;
    }
    RacetrackEdge edge;
    edge.left = left;
    edge.farLeft = farLeft;
    edge.right = right;
    edge.farRight = farRight;
    // The centre is halfway between the inner borders and does not depend on the racing line; the
    // start position and the closest-segment search build on it.
    edge.center = Core::Midpoint(left, right);
    edge.racingLine = racingLine;
    mEdges.push_back(edge);
}

void Racetrack::MakeCircuit()
{
    if (mLocked)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Error: Cannot make modifications to the locked track.");
    }
    if (mEdges.size() <= 4)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__, "Error: There are likely not enough segments to be a complete circuit.");
    }
    // No closing edge is added; the flag alone joins the last edge to the first. A track of four
    // edges or fewer is reported but still becomes a circuit.
    mCircuit = true;
}

void Racetrack::FinalizeTrack()
{
    if (mEdges.empty())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__, "Expected to have valid track data.");
        // Returns without locking, so IsValid stays false for an empty track.
        return;
    }
    mStartPosition = mEdges[0].center;
    // The start direction runs from the first centre to the second. With a single edge the index
    // wraps to 0 and the difference is zero, which LoadFromFile avoids by requiring two edges.
    const Vector3& next = GetEdgePosition(GetNextEdgeIndex(0), kCenter);
    mStartDirection = Normalized(next - mStartPosition);
    mStartWidth = Length(mEdges[0].left - mEdges[0].right);
    mLocked = true;
}

bool Racetrack::IsValid() const
{
    return mEdges.size() >= 2 && mLocked;
}

std::size_t Racetrack::GetSegmentCount() const
{
    // The closing segment of a circuit is not counted. The size test keeps the unsigned
    // subtraction from wrapping around on an empty track.
    return mEdges.size() < 2 ? 0 : mEdges.size() - 1;
}

const Vector3& Racetrack::GetEdgePosition(std::size_t edgeIndex, EdgePoint point) const
{
    // The function returns a reference, so the failure paths need an object that outlives the
    // call. References to real edges hold only until AddEdge or Clear changes the vector.
    static const Vector3 kNowhere;
    if (edgeIndex >= mEdges.size())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Error: edgeIndex is out of range, expected less-than %d",
                                          static_cast<int>(mEdges.size()));
        return kNowhere;
    }
    const RacetrackEdge& edge = mEdges[edgeIndex];
    switch (point)
    {
    case kLeft:
        return edge.left;
    case kCenter:
        return edge.center;
    case kRight:
        return edge.right;
    case kRacingLine:
        return edge.racingLine;
    }
    return kNowhere;
}

float Racetrack::GetEdgeWidth(std::size_t edgeIndex) const
{
    return Length(GetEdgePosition(edgeIndex, kLeft) - GetEdgePosition(edgeIndex, kRight));
}

std::size_t Racetrack::GetNextEdgeIndex(std::size_t edgeIndex) const
{
    // Guards the modulo below against a division by zero.
    if (mEdges.empty())
    {
        return 0;
    }
    if (edgeIndex + 1 >= mEdges.size() && !mCircuit)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Error: Accessing beyond last segment edge of end-to-end track.");
    }
    // With 10 edges, index 9 gives 10 % 10 = 0. An open track reports this step but receives the
    // same wrapped index.
    return (edgeIndex + 1) % mEdges.size();
}

std::size_t Racetrack::GetPreviousEdgeIndex(std::size_t edgeIndex) const
{
    if (edgeIndex > 0)
    {
        return edgeIndex - 1;
    }
    if (!mCircuit)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Error: Accessing before first segment edge of end-to-end track.");
    }
    // Index 0 wraps to the last edge, 9 of 10; the empty case is kept apart because 0 - 1 would
    // wrap to a huge unsigned value.
    return mEdges.empty() ? 0 : mEdges.size() - 1;
}

Vector3 Racetrack::GetSegmentCenter(std::size_t segmentIndex) const
{
    return Core::Midpoint(GetEdgePosition(segmentIndex, kCenter),
                          GetEdgePosition(GetNextEdgeIndex(segmentIndex), kCenter));
}

std::size_t Racetrack::FindClosestSegment(const Vector3& point) const
{
    if (!IsValid())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__, "Expected to have valid track data.");
        return 0;
    }
    // A circuit has one more segment, from the last edge back to the first. Trying it on an open
    // track would make GetNextEdgeIndex report an error.
    const std::size_t candidates = mCircuit ? mEdges.size() : mEdges.size() - 1;
    std::size_t closest = 0;
    float closestDistance = 0.0f;
    for (std::size_t segment = 0; segment < candidates; ++segment)
    {
        // Distance to the centre, height included, is only an estimate of the containing segment.
        // With straight segments of length 10 and 40, the centres lie at 5 and 30, so a point at
        // 12 picks the first although it lies in the second; ComputeTrackSpace then moves on by
        // one.
        const float distance = Length(GetSegmentCenter(segment) - point);
        // The first segment seeds the minimum, and the strict comparison keeps the lower index on
        // a tie.
        if (0 == segment || distance < closestDistance)
        {
            closest = segment;
            closestDistance = distance;
        }
    }
    return closest;
}

// Returns x as 0 at the left border and 1 at the right, and y as 0..1 between the two edges.
// Outside them y carries a distance instead of a fraction, which tells the caller which neighbour
// to try. The modulo needs at least one edge, which the caller's validity check ensures.
Vector2 Racetrack::ComputeSegmentSpace(std::size_t segmentIndex, const Vector3& point, float& farAcross) const
{
    const RacetrackEdge& edge = mEdges[segmentIndex % mEdges.size()];
    const RacetrackEdge& next = mEdges[GetNextEdgeIndex(segmentIndex % mEdges.size())];

    // Both vectors are flat, so the normal is vertical. A course towards -z with its left border
    // at -x gives (0, 0, -10) x (10, 0, 0) = (0, -100, 0), normalized to y = -1, which passes the
    // test below.
    const Vector3 normal = Normalized(Cross(Flat(next.left - edge.left), Flat(edge.right - edge.left)));
    Vector3 flatPoint(point.x, 0.0f, point.z);
    if (normal.y < -0.5f)
    {
        flatPoint = Core::IntersectLineWithPlane(point, Vector3(0.0f, -1.0f, 0.0f), Flat(edge.left), normal);
    }
    else
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__, "This edge case was not planned for, this is a crappy Core/Collision API!");
    }

    const Vector3 farLeft = Core::ClosestPointOnLine(flatPoint, Flat(edge.farLeft), Flat(next.farLeft));
    const Vector3 farRight = Core::ClosestPointOnLine(flatPoint, Flat(edge.farRight), Flat(next.farRight));
    const Vector3 left = Core::ClosestPointOnLine(flatPoint, Flat(edge.left), Flat(next.left));
    const Vector3 right = Core::ClosestPointOnLine(flatPoint, Flat(edge.right), Flat(next.right));
    const Vector3 onEdge = Core::ClosestPointOnLine(flatPoint, Flat(edge.right), Flat(edge.left));
    const Vector3 onNext = Core::ClosestPointOnLine(flatPoint, Flat(next.right), Flat(next.left));

    // Measuring between the closest points on the two borders lets the scale follow the track's
    // width. With borders at x = -5 and 5, a point at x = 2.5 gives 75 / 100 = 0.75.
    const float across = Fraction(flatPoint, left, right);
    float along = Fraction(flatPoint, onEdge, onNext);
    // The side tests decide whether the point is outside, whatever the fraction says. Two units
    // past the next edge gives 1 + 2 = 3, and two units before the first gives -2.
    if (Side(Flat(next.left), Flat(next.right), flatPoint) > 0.0f)
    {
        along = 1.0f + Length(flatPoint - onNext);
    }
    else if (Side(Flat(edge.left), Flat(edge.right), flatPoint) < 0.0f)
    {
        along = -Length(flatPoint - onEdge);
    }
    farAcross = Fraction(flatPoint, farLeft, farRight);
    return Vector2(across, along);
}

Vector2 Racetrack::ComputeTrackSpace(const Vector3& point, float& farAcross) const
{
    if (!IsValid())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__, "Expected to have valid track data.");
        // farAcross is left unwritten here, so callers should not read it after this result.
        return Vector2(-1.0f, -1.0f);
    }
    const std::size_t edgeCount = mEdges.size();
    std::size_t segment = FindClosestSegment(point);
    Vector2 position = ComputeSegmentSpace(segment, point, farAcross);
    bool outside = false;
    if (position.y < 0.0f)
    {
        if (mCircuit || segment > 0)
        {
            // The neighbour is tried just once; on a circuit, segment 0 steps back to the closing
            // segment, which starts at the last edge.
            segment = 0 == segment ? edgeCount - 1 : segment - 1;
            position = ComputeSegmentSpace(segment, point, farAcross);
        }
        else
        {
            outside = true;
        }
    }
    else if (position.y > 1.0f)
    {
        // The last segment of an open track is edgeCount - 2: with 10 edges, 8 + 2 >= 10 stops the
        // step forward.
        if (!mCircuit && segment + 2 >= edgeCount)
        {
            outside = true;
        }
        else
        {
            segment = GetNextEdgeIndex(segment);
            position = ComputeSegmentSpace(segment, point, farAcross);
        }
    }
    // Reached with a bad value when the neighbour does not contain the point either; the result is
    // reported but still returned.
    if (outside || position.y < 0.0f || position.y > 1.0f)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "ComputeTrackSpace(%.5f, %.5f) car was not in the closest segment.",
                                          static_cast<double>(position.x), static_cast<double>(position.y));
    }
    // The whole part is the segment and the rest the place within it: segment 3 at 0.25 gives
    // 3.25. This holds only for points inside the segment, since outside it y contains a distance.
    return Vector2(position.x, static_cast<float>(segment) + position.y);
}

bool Racetrack::LoadFromFile(const std::string& path, bool asCircuit)
{
    // A path that is already loaded is not read again, and the track in memory stays as it is.
    if (!mName.empty() && path == mName)
    {
        return true;
    }
    // Unlocks the track so that AddEdge accepts points; the former track is gone even if the load
    // then fails.
    Clear();
    const Moravel::Core::DynamicStructure data = Moravel::Core::LoadJsonFile(path);
    if (!data.IsStructure())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Failed to load racetrack data from file: \"%s\".", path.c_str());
        return false;
    }
    for (const char* name : kEdgeArrays)
    {
        if (!data.HasMember(name) || !data.GetMember(name).IsArray())
        {
            Moravel::Core::Error::ReportError(
                __FILE__, __LINE__,
                "Failed to find array for left_edge, far_left_edge, right_edge, "
                "far_right_edge, or racing_line paths.");
            return false;
        }
    }
    const std::size_t count = data.GetMember("left_edge").GetArraySize();
    // Element i of each array belongs to the same cross-section, so differing lengths would leave
    // edges incomplete.
    for (const char* name : kEdgeArrays)
    {
        if (data.GetMember(name).GetArraySize() != count)
        {
            Moravel::Core::Error::ReportError(
                __FILE__, __LINE__,
                "Failed to load edge paths, the sizes do not match. This is expected to match.");
            return false;
        }
    }
    mEdges.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        Vector3 points[5];
        for (std::size_t member = 0; member < 5; ++member)
        {
            if (!ReadPosition(data.GetMember(kEdgeArrays[member]).GetArrayValue(i), points[member]))
            {
                // Drops the edges added so far, so a bad point does not leave half a track behind.
                Clear();
                return false;
            }
        }
        // Reorders from kEdgeArrays (left, right, racing line, far left, far right) to AddEdge's
        // order across the track, from far left to far right.
        AddEdge(points[3], points[0], points[2], points[1], points[4]);
    }
    if (mEdges.size() < 2)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__, "Failed to load valid data.");
        Clear();
        return false;
    }
    if (asCircuit)
    {
        // Has to come before FinalizeTrack, because MakeCircuit reports an error on a locked
        // track.
        MakeCircuit();
    }
    FinalizeTrack();
    // Set only on success, so a failed load leaves the name empty and the same path can be tried
    // again.
    mName = path;
    return true;
}

} // namespace Corsaline
