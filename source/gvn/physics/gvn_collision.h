#pragma once

// Geometric questions in double precision: closest points, intersections and overlap tests between
// points, lines, segments, rays, planes, triangles, polygons, boxes and spheres. Pure functions without
// state. Planes are a point and a normal; the normal is used as given, so only the distance answers
// need a unit normal. The finish line's crossing fraction comes from IntersectSegmentWithPlane.

#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

#include <vector>

namespace Galvanor
{
namespace Physics
{

using Vector2d = Moravel::Math::TypedVector2<double>;
using Vector3d = Moravel::Math::TypedVector3<double>;
using Matrix3d = Moravel::Math::TypedMatrix3<double>;

// Tolerances: the single-precision 1e-5 (as a double) for normalising and parallel tests, an exact 1e-5
// for degenerate segments, and the double machine epsilon.
constexpr double kSingleTolerance = static_cast<double>(1e-5f);
constexpr double kSegmentTolerance = 1e-5;
constexpr double kMachineEpsilon = 2.220446049250313e-16;

struct Triangle
{
    Triangle(const Vector3d& vertexA, const Vector3d& vertexB, const Vector3d& vertexC);

    // b for 1, c for 2, a for any other index.
    const Vector3d& GetVertex(int index) const;
    Vector3d& GetVertex(int index);

    Vector3d a;
    Vector3d b;
    Vector3d c;
    Vector3d ab;
    Vector3d ac;
    // ac x ab, not normalised: it points to the side from which a, b, c run clockwise.
    Vector3d normal;
    // Zero for a triangle whose normal is no longer than the tolerance.
    Vector3d unitNormal;
};

struct LineSegment
{
    LineSegment(const Vector3d& segmentStart, const Vector3d& segmentEnd);

    Vector3d start;
    Vector3d end;
    Vector3d delta;
    // Zero for a segment no longer than the tolerance.
    Vector3d direction;
    double length;
};

double CollisionTolerance();
Vector3d Midpoint(const Vector3d& a, const Vector3d& b);

Vector3d ClosestPointOnLine(const Vector3d& point, const Vector3d& lineA, const Vector3d& lineB);
// A segment of zero length answers its start.
Vector3d ClosestPointOnSegment(const Vector3d& point, const Vector3d& start, const Vector3d& end);
Vector3d ProjectPointOntoPlane(const Vector3d& point, const Vector3d& planePoint,
                               const Vector3d& planeNormal);
Vector3d ClosestPointOnPlane(const Vector3d& point, const Vector3d& planePoint, const Vector3d& planeNormal);
double SquaredDistanceToSegment(const Vector3d& point, const Vector3d& start, const Vector3d& end);
Vector3d ClosestPointOnTriangle(const Vector3d& point, const Vector3d& a, const Vector3d& b,
                                const Vector3d& c);

// Squared distances between the closest points, which go to the out-parameters.
double ClosestPointsOfSegmentAndPlane(const Vector3d& start, const Vector3d& end, const Vector3d& planePoint,
                                      const Vector3d& planeNormal, Vector3d& onSegment, Vector3d& onPlane);
// s and t are the parameters of the points on the first and the second segment.
double ClosestPointsOfSegments(const Vector3d& start1, const Vector3d& end1, const Vector3d& start2,
                               const Vector3d& end2, double& s, double& t, Vector3d& point1,
                               Vector3d& point2);
double ClosestPointsOfSegmentAndTriangle(const Vector3d& start, const Vector3d& end, const Vector3d& a,
                                         const Vector3d& b, const Vector3d& c, Vector3d& onSegment,
                                         Vector3d& onTriangle);

// The point where the line meets the plane, on either side of the start and whichever way the line
// points along the normal. A line parallel to the plane is reported and answers its start.
Vector3d IntersectLineWithPlane(const Vector3d& lineStart, const Vector3d& lineDirection,
                                const Vector3d& planePoint, const Vector3d& planeNormal);
// The same without a report: false, and the point untouched, for a parallel line.
bool IntersectLineWithPlane(const Vector3d& lineStart, const Vector3d& lineDirection,
                            const Vector3d& planePoint, const Vector3d& planeNormal, Vector3d& point);
// True when the segment meets the plane (ends included, either direction); t, the crossing's fraction of
// the segment, is written even when the answer is false. The point is written only on true.
bool IntersectSegmentWithPlane(const Vector3d& segmentStart, const Vector3d& segmentEnd,
                               const Vector3d& planePoint, const Vector3d& planeNormal, double& t,
                               Vector3d& point);
bool IntersectSegmentWithPlane(const Vector3d& segmentStart, const Vector3d& segmentEnd,
                               const Vector3d& planePoint, const Vector3d& planeNormal, Vector3d& point);

// Seen from above: only x and z are read, and only x and z of the outputs are written. The normal is
// the first segment's, turned a quarter to the left and divided by its three-dimensional length.
bool IntersectSegmentsXZ(const LineSegment& first, const LineSegment& second, Vector3d& point,
                         Vector3d& normal);
// The first edge of the closed polygon (last to first vertex, then in order) that the segment crosses.
bool IntersectSegmentWithPolygonXZ(const std::vector<Vector3d>& polygon, const Vector3d& start,
                                   const Vector3d& end, Vector3d& point, Vector3d& normal);

// Borders count as inside.
bool IsPointInTriangle(const Vector3d& point, const Vector3d& a, const Vector3d& b, const Vector3d& c);
// One-sided: only a ray or segment coming from the side the triangle's normal points to hits.
bool IntersectRayWithTriangle(const Vector3d& origin, const Vector3d& direction, const Triangle& triangle,
                              Vector3d& point, double& t);
bool IntersectRayWithTriangle(const Vector3d& origin, const Vector3d& direction, const Triangle& triangle,
                              Vector3d& point);
bool IntersectSegmentWithTriangle(const LineSegment& segment, const Triangle& triangle, Vector3d& point);

Vector3d ClosestPointOnBox(const Vector3d& point, const Vector3d& boxMin, const Vector3d& boxMax);
double SquaredDistanceToBox(const Vector3d& point, const Vector3d& boxMin, const Vector3d& boxMax);
Vector3d ClosestPointOnOrientedBox(const Vector3d& point, const Vector3d& boxCentre,
                                   const double halfExtents[3], const Vector3d axes[3]);

// (point - planePoint) . normal <= distance.
bool IsPointBehindPlane(const Vector3d& point, const Vector3d& planePoint, const Vector3d& planeNormal,
                        double distance);
// (point - planePoint) . normal > 0; note the plane point comes first.
bool IsPointInFrontOfPlane(const Vector3d& planePoint, const Vector3d& point, const Vector3d& planeNormal);
double DistanceToPlane(const Vector3d& point, const Vector3d& planePoint, const Vector3d& planeNormal);

// Touching counts as overlapping in every overlap test.
bool DoSpheresOverlap(const Vector3d& centreA, const Vector3d& centreB, double radiusA, double radiusB);
bool DoesSphereOverlapBox(const Vector3d& centre, const Vector3d& boxMin, const Vector3d& boxMax,
                          Vector3d* closest, double radius);
bool DoesSphereOverlapOrientedBox(const Vector3d& centre, const Vector3d& boxCentre,
                                  const double halfExtents[3], const Vector3d axes[3], Vector3d* closest,
                                  double radius);
bool DoesSegmentOverlapBox(const Vector3d& start, const Vector3d& end, const Vector3d& boxCentre,
                           const Vector3d& halfExtents);
// The rotation turns a point into the box's frame: component i of the result is row i times the point.
bool DoesSegmentOverlapOrientedBox(const Vector3d& start, const Vector3d& end, const Vector3d& boxCentre,
                                   const Vector3d& halfExtents, const Matrix3d& rotation);
// Note the point comes last.
bool IsPointInBox(const Vector3d& boxMin, const Vector3d& boxMax, const Vector3d& point);
// The box's footprint seen from above against the triangle, plus the triangle's corners inside the box.
bool DoesBoxOverlapTriangle(const Vector3d& boxMin, const Vector3d& boxMax,
                            const Vector3d triangleVertices[3]);

// Heron's formula; a degenerate triangle has area 0.
double TriangleArea2D(const Vector2d& a, const Vector2d& b, const Vector2d& c);
// Inside the quad a-b-c-d when the four triangles the point makes with its sides add up to no more than
// the quad's area (with a relative slack of 1e-7 for rounding). The Vector3d form reads x and z.
bool IsPointInQuad2D(const Vector2d& a, const Vector2d& b, const Vector2d& c, const Vector2d& d,
                     const Vector2d& point);
bool IsPointInQuad(const Vector3d& a, const Vector3d& b, const Vector3d& c, const Vector3d& d,
                   const Vector3d& point);

} // namespace Physics
} // namespace Galvanor
