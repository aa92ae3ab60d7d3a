#pragma once

// A race course as an ordered list of cross-sections ("edges"): at each one the road's left and right
// borders, the limits of the run-off area on either side and a point of the racing line. Consecutive edges
// bound a segment; a circuit has one more segment from the last edge back to the first. Built edge by edge or
// loaded from a JSON file, then locked by FinalizeTrack, a track tells where a world point lies in track
// space: across the road (0 left border, 1 right border) and along it (segment index plus fraction).

#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Galvanor
{
namespace Graphics
{
class Visualization;
}
} // namespace Galvanor

namespace Corsaline
{

class Transponder;

struct RacetrackEdge
{
    Moravel::Math::Vector3 left;
    Moravel::Math::Vector3 farLeft;
    Moravel::Math::Vector3 right;
    Moravel::Math::Vector3 farRight;
    Moravel::Math::Vector3 center;
    Moravel::Math::Vector3 racingLine;
};

class Racetrack
{
public:
    enum EdgePoint
    {
        kLeft = 0,
        kCenter = 1,
        kRight = 2,
        kRacingLine = 3,
    };

    Racetrack();
    virtual ~Racetrack();

    void Clear();
    void AddEdge(const Moravel::Math::Vector3& farLeft, const Moravel::Math::Vector3& left,
                 const Moravel::Math::Vector3& racingLine, const Moravel::Math::Vector3& right,
                 const Moravel::Math::Vector3& farRight);
    void MakeCircuit();
    void FinalizeTrack();

    bool IsLocked() const { return mLocked; }
    bool IsCircuit() const { return mCircuit; }
    bool IsValid() const;
    std::size_t GetEdgeCount() const { return mEdges.size(); }
    // Edges - 1 on either kind of track (0 below two edges).
    std::size_t GetSegmentCount() const;

    const Moravel::Math::Vector3& GetEdgePosition(std::size_t edgeIndex, EdgePoint point) const;
    float GetEdgeWidth(std::size_t edgeIndex) const;
    std::size_t GetNextEdgeIndex(std::size_t edgeIndex) const;
    std::size_t GetPreviousEdgeIndex(std::size_t edgeIndex) const;
    Moravel::Math::Vector3 GetSegmentCenter(std::size_t segmentIndex) const;

    const Moravel::Math::Vector3& GetStartPosition() const { return mStartPosition; }
    const Moravel::Math::Vector3& GetStartDirection() const { return mStartDirection; }
    float GetStartWidth() const { return mStartWidth; }
    const std::string& GetName() const { return mName; }

    // The segment whose middle is nearest; the lowest index wins a tie.
    std::size_t FindClosestSegment(const Moravel::Math::Vector3& point) const;
    // (across, along) of the point; farAcross is 0 on the far-left limit and 1 on the far-right one.
    Moravel::Math::Vector2 ComputeTrackSpace(const Moravel::Math::Vector3& point, float& farAcross) const;
    // (across, along within the segment, 0 at its first edge and 1 at its second) of the point.
    Moravel::Math::Vector2 ComputeSegmentSpace(std::size_t segmentIndex, const Moravel::Math::Vector3& point,
                                               float& farAcross) const;

    // Replaces the edges with those of a JSON file; loading the path already loaded reads nothing.
    bool LoadFromFile(const std::string& path, bool asCircuit);

    void RestartTransponder(Transponder& transponder, const Moravel::Math::Vector3& position) const;
    // True when the move crossed the start line forward.
    bool UpdateTransponder(Transponder& transponder, const Moravel::Math::Vector3& newPosition) const;
    bool HasCrossedStartLine(const Transponder& transponder, const Moravel::Math::Vector3& newPosition) const;
    // Where to put a car that left the road: over the middle of its last valid segment, facing along it.
    Moravel::Math::Matrix4 ComputeResetTransform(Transponder& transponder) const;

    // Replaces everything the visualisation holds with the track as persistent lines half a unit above it:
    // each edge across in black, and from the edge before it the left border in blue, the right border in
    // green and the racing line in red (edge 0 joins the last edge on either kind of track).
    void DebugRender(Galvanor::Graphics::Visualization& visualization) const;

private:
    const RacetrackEdge& Edge(std::size_t edgeIndex) const;

    std::string mName;
    std::vector<RacetrackEdge> mEdges;
    Moravel::Math::Vector3 mStartPosition;
    Moravel::Math::Vector3 mStartDirection;
    float mStartWidth;
    bool mLocked;
    bool mCircuit;
};

// Starting-grid slots behind the start line of a circuit: rows of `columns` slots from left to right, each
// slot one spacing further back than the one before (a staggered grid).
class RacetrackGrid
{
public:
    RacetrackGrid(const Racetrack& racetrack, std::size_t columns, float spacingAcross, float spacingAlong);
    RacetrackGrid(const Moravel::Math::Matrix4& transform, std::size_t columns, float spacingAcross,
                  float spacingAlong);
    virtual ~RacetrackGrid();

    Moravel::Math::Matrix4 GetSlotTransform(std::size_t slotIndex) const;
    const Moravel::Math::Matrix4& GetTransform() const { return mTransform; }

private:
    float mSpacingAcross;
    float mSpacingAlong;
    std::size_t mColumns;
    Moravel::Math::Matrix4 mTransform;
};

} // namespace Corsaline
