// Boxes, spheres, plane sides and flat quads of the collision geometry.

#include "gvn/physics/gvn_collision.h"
#include "gvn/physics/gvn_collision_helpers.h"

#include <algorithm>
#include <cmath>

namespace Galvanor
{
namespace Physics
{
namespace
{

using gvnImplementation::Collision::Dot;
using gvnImplementation::Collision::SquaredLength;

// Heights of the vertical probes through the box's footprint corners.
const double kProbeDepth = 10000.0;

// Relative slack of the quad test's area comparison.
const double kQuadAreaTolerance = 1e-7;

// Any axis other than 0 or 1 reads z, so callers must keep to 0, 1 and 2.
double Component(const Vector3d& value, int axis)
{
    return (0 == axis) ? value.x : (1 == axis) ? value.y : value.z;
}

} // namespace

// A point already inside the box comes back unchanged, which is why DoesSphereOverlapBox measures
// distance 0 for a centre within the box.
Vector3d ClosestPointOnBox(const Vector3d& point, const Vector3d& boxMin, const Vector3d& boxMax)
{
    const auto clamp = [](double value, double low, double high)
    {
        // The upper bound is applied last, so when low exceeds high the answer is high; std::clamp
        // would have undefined behaviour for such bounds.
        value = (value < low) ? low : value;
        return (value > high) ? high : value;
    };
    return Vector3d(clamp(point.x, boxMin.x, boxMax.x), clamp(point.y, boxMin.y, boxMax.y),
                    clamp(point.z, boxMin.z, boxMax.z));
}

// Adds up the squared overshoot of each axis on which the point lies outside the box. For a box
// from 0 to 1 on every axis, the point (3, 0.5, -2) gives 4 + 0 + 4 = 8; a point inside gives 0.
double SquaredDistanceToBox(const Vector3d& point, const Vector3d& boxMin, const Vector3d& boxMax)
{
    double sum = 0.0;
    for (int axis = 0; axis < 3; ++axis)
    {
        const double value = Component(point, axis);
        const double low = Component(boxMin, axis);
        const double high = Component(boxMax, axis);
        if (value < low)
        {
            sum += (value - low) * (value - low);
        }
        if (value > high)
        {
            sum += (value - high) * (value - high);
        }
    }
    return sum;
}

// Expresses the point in the box's own axes, limits each coordinate to the half extent and walks
// back from the centre. The axes must be perpendicular unit vectors, otherwise the dot products
// are not distances along them.
Vector3d ClosestPointOnOrientedBox(const Vector3d& point, const Vector3d& boxCentre,
                                   const double halfExtents[3], const Vector3d axes[3])
{
    const Vector3d offset = point - boxCentre;
    Vector3d result = boxCentre;
    for (int axis = 0; axis < 3; ++axis)
    {
        // std::clamp needs its lower bound no greater than its upper one, so the half extents must
        // not be negative.
        const double distance = std::clamp(Dot(offset, axes[axis]), -halfExtents[axis], halfExtents[axis]);
        result += axes[axis] * distance;
    }
    return result;
}

// The limit is compared with the raw dot product, so it scales with the normal's length: with the
// normal (0, 2, 0) a point 3 above the plane counts as 6.
bool IsPointBehindPlane(const Vector3d& point, const Vector3d& planePoint, const Vector3d& planeNormal,
                        double distance)
{
    return Dot(point - planePoint, planeNormal) <= distance;
}

// A point exactly on the plane is not in front; IsPointBehindPlane with distance 0 claims it
// instead.
bool IsPointInFrontOfPlane(const Vector3d& planePoint, const Vector3d& point, const Vector3d& planeNormal)
{
    return Dot(point - planePoint, planeNormal) > 0.0;
}

double DistanceToPlane(const Vector3d& point, const Vector3d& planePoint, const Vector3d& planeNormal)
{
    return std::abs(Dot(point - planePoint, planeNormal));
}

bool DoSpheresOverlap(const Vector3d& centreA, const Vector3d& centreB, double radiusA, double radiusB)
{
    const double reach = radiusA + radiusB;
    // Comparing squares avoids a root. The slack is absolute, so it matters only for small
    // spheres: from a squared reach of 4 upwards it is lost in rounding.
    return reach * reach + kMachineEpsilon >= SquaredLength(centreA - centreB);
}

bool DoesSphereOverlapBox(const Vector3d& centre, const Vector3d& boxMin, const Vector3d& boxMax,
                          Vector3d* closest, double radius)
{
    const Vector3d nearest = ClosestPointOnBox(centre, boxMin, boxMax);
    // The nearest point is optional and is written whether or not the sphere reaches it.
    if (nullptr != closest)
    {
        *closest = nearest;
    }
    return radius * radius >= SquaredLength(centre - nearest);
}

bool DoesSphereOverlapOrientedBox(const Vector3d& centre, const Vector3d& boxCentre,
                                  const double halfExtents[3], const Vector3d axes[3], Vector3d* closest,
                                  double radius)
{
    const Vector3d nearest = ClosestPointOnOrientedBox(centre, boxCentre, halfExtents, axes);
    if (nullptr != closest)
    {
        *closest = nearest;
    }
    return radius * radius >= SquaredLength(centre - nearest);
}

// Separating axes: the three box axes, then the three cross products of the segment with them.
bool DoesSegmentOverlapBox(const Vector3d& start, const Vector3d& end, const Vector3d& boxCentre,
                           const Vector3d& halfExtents)
{
    // Relative to the box centre, m is the segment's middle and h the half segment from there to
    // the start. Ends at (4, 0, 0) and (0, 2, 0) give m = (2, 1, 0) and h = (2, -1, 0).
    const Vector3d m = ((end - boxCentre) + (start - boxCentre)) * 0.5;
    const Vector3d h = (start - boxCentre) - m;
    const Vector3d& e = halfExtents;
    if (std::abs(m.x) > e.x + std::abs(h.x) || std::abs(m.y) > e.y + std::abs(h.y) ||
        std::abs(m.z) > e.z + std::abs(h.z))
    {
        return false;
    }
    // The comparisons are strict so that touching still overlaps. For a segment of zero length, or
    // one parallel to the axis in question, both sides are 0 and the test separates nothing.
    if (std::abs(m.y * h.z - m.z * h.y) > e.y * std::abs(h.z) + e.z * std::abs(h.y))
    {
        return false;
    }
    if (std::abs(m.z * h.x - m.x * h.z) > e.x * std::abs(h.z) + e.z * std::abs(h.x))
    {
        return false;
    }
    // With the m and h above and half extents of 1, the box axes find no gap, but here 4 exceeds 1
    // + 2, so the segment passes the box's corner without touching it.
    return !(std::abs(m.x * h.y - m.y * h.x) > e.x * std::abs(h.y) + e.y * std::abs(h.x));
}

// Turns the segment into the box's frame instead of turning the box, so the half extents are
// measured along the box's own axes.
bool DoesSegmentOverlapOrientedBox(const Vector3d& start, const Vector3d& end, const Vector3d& boxCentre,
                                   const Vector3d& halfExtents, const Matrix3d& rotation)
{
    const auto intoBoxFrame = [&](const Vector3d& point)
    {
        const Vector3d offset = point - boxCentre;
        Vector3d turned;
        Moravel::Math::TransformByMatrix3(&turned, &rotation, &offset);
        // The centre is added back because DoesSegmentOverlapBox subtracts it again.
        return boxCentre + turned;
    };
    return DoesSegmentOverlapBox(intoBoxFrame(start), intoBoxFrame(end), boxCentre, halfExtents);
}

bool IsPointInBox(const Vector3d& boxMin, const Vector3d& boxMax, const Vector3d& point)
{
    return boxMin.x <= point.x && point.x <= boxMax.x && boxMin.y <= point.y && point.y <= boxMax.y &&
           boxMin.z <= point.z && point.z <= boxMax.z;
}

// Runs three tests and stops at the first hit: vertical probes through the footprint's corners,
// the triangle's vertices inside the box, then footprint sides against triangle edges. Height is
// compared with the box only in the vertex test.
bool DoesBoxOverlapTriangle(const Vector3d& boxMin, const Vector3d& boxMax,
                            const Vector3d triangleVertices[3])
{
    const Triangle triangle(triangleVertices[0], triangleVertices[1], triangleVertices[2]);
    // The corners must stay in order around the footprint, since the edge loop below joins each
    // one to the next.
    const double cornersXZ[4][2] = {
        {boxMin.x, boxMin.z}, {boxMin.x, boxMax.z}, {boxMax.x, boxMax.z}, {boxMax.x, boxMin.z}};

    Vector3d point;
    for (const auto& corner : cornersXZ)
    {
        // The triangle test is one-sided, so the probe's upward direction decides which facing of
        // the triangle it can hit.
        const LineSegment probe(Vector3d(corner[0], -kProbeDepth, corner[1]),
                                Vector3d(corner[0], kProbeDepth, corner[1]));
        if (IntersectSegmentWithTriangle(probe, triangle, point))
        {
            return true;
        }
    }
    for (int vertex = 0; vertex < 3; ++vertex)
    {
        if (IsPointInBox(boxMin, boxMax, triangleVertices[vertex]))
        {
            return true;
        }
    }
    Vector3d normal;
    for (int side = 0; side < 4; ++side)
    {
        const double* from = cornersXZ[side];
        // The remainder closes the ring: side 3 runs from the last corner back to the first.
        const double* to = cornersXZ[(side + 1) % 4];
        // Height 0 is arbitrary, as the crossing test reads only x and z.
        const LineSegment footprintEdge(Vector3d(from[0], 0.0, from[1]), Vector3d(to[0], 0.0, to[1]));
        for (int edge = 0; edge < 3; ++edge)
        {
            const LineSegment triangleEdge(triangleVertices[edge], triangleVertices[(edge + 1) % 3]);
            if (IntersectSegmentsXZ(footprintEdge, triangleEdge, point, normal))
            {
                return true;
            }
        }
    }
    return false;
}

double TriangleArea2D(const Vector2d& a, const Vector2d& b, const Vector2d& c)
{
    const auto distance = [](const Vector2d& from, const Vector2d& to)
    { return std::sqrt(Moravel::Math::DotProduct(to - from, to - from)); };
    // For sides 3, 4 and 5, s is 6 and the product 3 * 6 * 2 * 1 = 36, giving area 6.
    const double l1 = distance(a, b);
    const double l2 = distance(a, c);
    const double l3 = distance(b, c);
    const double s = (l1 + l2 + l3) * 0.5;
    // Rounding can take a flat triangle's product just below zero.
    return std::sqrt(std::max(0.0, (s - l1) * s * (s - l2) * (s - l3)));
}

// The corners must follow one another around the quad. For the unit square, the outside point (2,
// 0.5) makes areas 0.25 + 0.5 + 0.25 + 1 = 2, more than the square's 1.
bool IsPointInQuad2D(const Vector2d& a, const Vector2d& b, const Vector2d& c, const Vector2d& d,
                     const Vector2d& point)
{
    const double around = TriangleArea2D(point, a, b) + TriangleArea2D(point, b, c) +
                          TriangleArea2D(point, c, d) + TriangleArea2D(point, d, a);
    // The four areas of an inside point add up to the quad's only up to rounding, which Heron's formula
    // makes as large as about 1e-8 of the area for points near a side.
    const double quad = TriangleArea2D(a, b, c) + TriangleArea2D(a, c, d);
    // The slack grows with the quad: an area of 100 admits sums up to 100.00001.
    return around <= quad * (1.0 + kQuadAreaTolerance);
}

bool IsPointInQuad(const Vector3d& a, const Vector3d& b, const Vector3d& c, const Vector3d& d,
                   const Vector3d& point)
{
    const auto flat = [](const Vector3d& value) { return Vector2d(value.x, value.z); };
    return IsPointInQuad2D(flat(a), flat(b), flat(c), flat(d), flat(point));
}

} // namespace Physics
} // namespace Galvanor
