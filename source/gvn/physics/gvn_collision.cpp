/*
 * Answers closest-point, distance and intersection questions for points, lines, segments, planes
 * and triangles in double precision, keeping no state between calls. Distances are returned
 * squared. The tests that return bool give meaningful outputs only with true. Larger queries are
 * built from smaller ones: segment against triangle uses the segment pair, the plane projection
 * and the point-in-triangle test. Plane projections expect a unit normal, whereas the ray and
 * segment tests use the triangle's unnormalised normal and divide only once a hit is sure.
 */
#include "gvn/physics/gvn_collision.h"

#include "gvn/physics/gvn_collision_helpers.h"
#include "moravel/core/mv_error_report.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Galvanor
{
namespace Physics
{

using gvnImplementation::Collision::Clamp01;
using gvnImplementation::Collision::Dot;
using gvnImplementation::Collision::NormalizeOrZero;
using gvnImplementation::Collision::SegmentPlaneFraction;
using gvnImplementation::Collision::SquaredLength;
using Moravel::Math::Cross;

// The normal is ac x ab, not ab x ac: a (0,0,0), b (1,0,0), c (0,1,0) give (0,0,-1). Its direction
// decides from which side the ray and segment tests can hit. The initialisers build on each other,
// so ab and ac must be declared before normal, and normal before unitNormal.
Triangle::Triangle(const Vector3d& vertexA, const Vector3d& vertexB, const Vector3d& vertexC)
    : a(vertexA), b(vertexB), c(vertexC), ab(vertexB - vertexA), ac(vertexC - vertexA), normal(Cross(ac, ab)),
      unitNormal(NormalizeOrZero(normal))
{
}

const Vector3d& Triangle::GetVertex(int index) const
{
    return (1 == index) ? b : (2 == index) ? c : a;
}

// Writing through this reference changes the vertex alone; ab, ac and both normals keep their
// values from construction.
Vector3d& Triangle::GetVertex(int index)
{
    return (1 == index) ? b : (2 == index) ? c : a;
}

LineSegment::LineSegment(const Vector3d& segmentStart, const Vector3d& segmentEnd)
    : start(segmentStart), end(segmentEnd), delta(segmentEnd - segmentStart),
      direction(NormalizeOrZero(delta)), length(std::sqrt(Dot(delta, delta)))
{
}

double CollisionTolerance()
{
    return kSegmentTolerance;
}

Vector3d Midpoint(const Vector3d& a, const Vector3d& b)
{
    return a + (b - a) * 0.5;
}

Vector3d ClosestPointOnLine(const Vector3d& point, const Vector3d& lineA, const Vector3d& lineB)
{
    const Vector3d d = lineB - lineA;
    const double squaredLength = Dot(d, d);
    if (squaredLength < kMachineEpsilon)
    {
        return lineA;
    }
    // The factor is not clamped, so the result may lie beyond either point: (3,4,0) with the line
    // (0,0,0) to (2,0,0) gives 6 / 4 = 1.5 and (3,0,0).
    return lineA + d * (Dot(point - lineA, d) / squaredLength);
}

Vector3d ClosestPointOnSegment(const Vector3d& point, const Vector3d& start, const Vector3d& end)
{
    const Vector3d d = end - start;
    const double squaredLength = Dot(d, d);
    if (!(squaredLength > 0.0))
    {
        return start;
    }
    const double t = Dot(point - start, d) / squaredLength;
    if (t < 0.0)
    {
        return start;
    }
    if (t > 1.0)
    {
        return end;
    }
    return start + d * t;
}

Vector3d ProjectPointOntoPlane(const Vector3d& point, const Vector3d& planePoint, const Vector3d& planeNormal)
{
    // The normal must have unit length, since it enters twice: with (0,2,0) a point 3 above the
    // plane would move by 12 instead of 3.
    return point - planeNormal * Dot(point - planePoint, planeNormal);
}

Vector3d ClosestPointOnPlane(const Vector3d& point, const Vector3d& planePoint, const Vector3d& planeNormal)
{
    return point - planeNormal * (Dot(point, planeNormal) - Dot(planePoint, planeNormal));
}

double SquaredDistanceToSegment(const Vector3d& point, const Vector3d& start, const Vector3d& end)
{
    const Vector3d ab = end - start;
    const Vector3d ap = point - start;
    const double e = Dot(ap, ab);
    // Also takes a zero-length segment, where e is 0, so f is positive at the division below.
    if (e <= 0.0)
    {
        return Dot(ap, ap);
    }
    const double f = Dot(ab, ab);
    if (e >= f)
    {
        const Vector3d bp = point - end;
        return Dot(bp, bp);
    }
    // Pythagoras without a root: point (1,3,0) and segment (0,0,0) to (4,0,0) give 10 - 4 * 4 / 16
    // = 9.
    return Dot(ap, ap) - e * e / f;
}

// By feature regions: the nearest vertex, edge or the interior.
Vector3d ClosestPointOnTriangle(const Vector3d& p, const Vector3d& a, const Vector3d& b, const Vector3d& c)
{
    const Vector3d ab = b - a;
    const Vector3d ac = c - a;
    const double d1 = Dot(ab, p - a);
    const double d2 = Dot(ac, p - a);
    if (d1 <= 0.0 && d2 <= 0.0)
    {
        return a;
    }
    const double d3 = Dot(ab, p - b);
    const double d4 = Dot(ac, p - b);
    if (d3 >= 0.0 && d4 <= d3)
    {
        return b;
    }
    // vc, vb and va are the unscaled weights of c, b and a; one that is not positive puts p on or
    // beyond the edge opposite that vertex.
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
    {
        return a + ab * (d1 / (d1 - d3));
    }
    const double d5 = Dot(ab, p - c);
    const double d6 = Dot(ac, p - c);
    if (d6 >= 0.0 && d5 <= d6)
    {
        return c;
    }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
    {
        return a + ac * (d2 / (d2 - d6));
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0)
    {
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return b + (c - b) * w;
    }
    // a (0,0,0), b (4,0,0), c (0,4,0) and p (1,1,5) give va 128, vb 64 and vc 64, so k is 1/256
    // and the result (1,1,0).
    const double k = 1.0 / (va + vb + vc);
    return a + ab * (vb * k) + ac * (vc * k);
}

double ClosestPointsOfSegmentAndPlane(const Vector3d& start, const Vector3d& end, const Vector3d& planePoint,
                                      const Vector3d& planeNormal, Vector3d& onSegment, Vector3d& onPlane)
{
    const double t = SegmentPlaneFraction(start, end, planePoint, planeNormal);
    if (t >= 0.0 && t <= 1.0)
    {
        onSegment = start + (end - start) * t;
        onPlane = onSegment;
        return 0.0;
    }
    // No crossing was found within the segment, so the nearer endpoint is the answer; on a tie the
    // start wins.
    const Vector3d startOnPlane = ProjectPointOntoPlane(start, planePoint, planeNormal);
    const Vector3d endOnPlane = ProjectPointOntoPlane(end, planePoint, planeNormal);
    const double startDistance = SquaredLength(start - startOnPlane);
    const double endDistance = SquaredLength(end - endOnPlane);
    if (endDistance < startDistance)
    {
        onSegment = end;
        onPlane = endOnPlane;
        return endDistance;
    }
    onSegment = start;
    onPlane = startOnPlane;
    return startDistance;
}

// Finds s on the first segment, then derives t on the second; when t has to be clamped, s is
// computed again for that endpoint. A segment whose squared length is within kSegmentTolerance
// counts as a point with parameter 0.
double ClosestPointsOfSegments(const Vector3d& start1, const Vector3d& end1, const Vector3d& start2,
                               const Vector3d& end2, double& s, double& t, Vector3d& point1, Vector3d& point2)
{
    const Vector3d d1 = end1 - start1;
    const Vector3d d2 = end2 - start2;
    const Vector3d r = start1 - start2;
    const double a = Dot(d1, d1);
    const double e = Dot(d2, d2);
    const double f = Dot(d2, r);

    if (a <= kSegmentTolerance && e <= kSegmentTolerance)
    {
        s = 0.0;
        t = 0.0;
    }
    else if (a <= kSegmentTolerance)
    {
        s = 0.0;
        t = Clamp01(f / e);
    }
    else
    {
        const double c = Dot(d1, r);
        if (e <= kSegmentTolerance)
        {
            t = 0.0;
            s = Clamp01(-c / a);
        }
        else
        {
            const double b = Dot(d1, d2);
            const double denom = a * e - b * b;
            // Parallel segments take s = 0.
            s = (std::abs(denom) > kSingleTolerance) ? Clamp01((b * f - c * e) / denom) : 0.0;
            // tnom is t * e, so the range is checked before dividing. For (0,0,0)-(4,0,0) and
            // (6,1,0)-(6,5,0), s is 1.5 clamped to 1 and tnom is -4; t becomes 0, s is again 1,
            // and the squared distance is 4 + 1 = 5.
            const double tnom = b * s + f;
            if (tnom < 0.0)
            {
                t = 0.0;
                s = Clamp01(-c / a);
            }
            else if (tnom > e)
            {
                t = 1.0;
                s = Clamp01((b - c) / a);
            }
            else
            {
                t = tnom / e;
            }
        }
    }
    point1 = start1 + d1 * s;
    point2 = start2 + d2 * t;
    return SquaredLength(point1 - point2);
}

// Takes the smallest of up to five candidates: the segment against each of the three edges, then
// each endpoint against its projection onto the plane, if that falls inside the triangle.
double ClosestPointsOfSegmentAndTriangle(const Vector3d& start, const Vector3d& end, const Vector3d& a,
                                         const Vector3d& b, const Vector3d& c, Vector3d& onSegment,
                                         Vector3d& onTriangle)
{
    const Vector3d* edges[3][2] = {{&a, &b}, {&b, &c}, {&c, &a}};
    double best = 0.0;
    for (int edge = 0; edge < 3; ++edge)
    {
        double s = 0.0;
        double t = 0.0;
        Vector3d point1;
        Vector3d point2;
        const double distance =
            ClosestPointsOfSegments(start, end, *edges[edge][0], *edges[edge][1], s, t, point1, point2);
        // best has no meaning before the first edge, so that edge is taken without comparing.
        if (0 == edge || distance < best)
        {
            best = distance;
            onSegment = point1;
            onTriangle = point2;
        }
    }

    const Vector3d planeNormal = NormalizeOrZero(Cross(c - a, b - a));
    for (const Vector3d* endPoint : {&start, &end})
    {
        const Vector3d projected = ProjectPointOntoPlane(*endPoint, a, planeNormal);
        const double distance = SquaredLength(*endPoint - projected);
        if (distance < best && IsPointInTriangle(projected, a, b, c))
        {
            best = distance;
            onSegment = *endPoint;
            onTriangle = projected;
        }
    }
    return best;
}

Vector3d IntersectLineWithPlane(const Vector3d& lineStart, const Vector3d& lineDirection,
                                const Vector3d& planePoint, const Vector3d& planeNormal)
{
    Vector3d point;
    if (!IntersectLineWithPlane(lineStart, lineDirection, planePoint, planeNormal, point))
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__, "This edge case was not planned for, this is a crappy Core/Collision API!");
        return lineStart;
    }
    return point;
}

bool IntersectLineWithPlane(const Vector3d& lineStart, const Vector3d& lineDirection,
                            const Vector3d& planePoint, const Vector3d& planeNormal, Vector3d& point)
{
    // Either way along the normal meets the plane; only a line (nearly) parallel to it does not.
    const double denominator = Dot(lineDirection, planeNormal);
    // Negated so that NaN is refused too. The product carries the lengths of both vectors, so a
    // very short direction also counts as parallel.
    if (!(std::abs(denominator) >= kSingleTolerance))
    {
        return false;
    }
    const double t = Dot(planePoint - lineStart, planeNormal) / denominator;
    point = lineStart + lineDirection * t;
    return true;
}

bool IntersectSegmentWithPlane(const Vector3d& segmentStart, const Vector3d& segmentEnd,
                               const Vector3d& planePoint, const Vector3d& planeNormal, double& t,
                               Vector3d& point)
{
    // A parallel or zero-length segment gives an infinite or undefined t, which fails both comparisons.
    t = SegmentPlaneFraction(segmentStart, segmentEnd, planePoint, planeNormal);
    if (t >= 0.0 && t <= 1.0)
    {
        point = segmentStart + (segmentEnd - segmentStart) * t;
        return true;
    }
    return false;
}

bool IntersectSegmentWithPlane(const Vector3d& segmentStart, const Vector3d& segmentEnd,
                               const Vector3d& planePoint, const Vector3d& planeNormal, Vector3d& point)
{
    double t = 0.0;
    return IntersectSegmentWithPlane(segmentStart, segmentEnd, planePoint, planeNormal, t, point);
}

// Works on x and z alone: the y of point and normal is left as the caller had it. Parallel
// segments, even overlapping ones, count as a miss.
bool IntersectSegmentsXZ(const LineSegment& first, const LineSegment& second, Vector3d& point,
                         Vector3d& normal)
{
    const LineSegment& A = first;
    const LineSegment& B = second;
    const double dx = A.end.x - A.start.x;
    const double dz = A.end.z - A.start.z;
    const double bdx = B.end.x - B.start.x;
    const double bdz = B.end.z - B.start.z;
    const double denom = bdz * dx - bdx * dz;
    if (std::abs(denom) <= kSingleTolerance)
    {
        return false;
    }
    const double ua = (bdx * (A.start.z - B.start.z) - bdz * (A.start.x - B.start.x)) / denom;
    if (!(ua >= 0.0 && ua <= 1.0))
    {
        return false;
    }
    // ua and ub are the fractions along first and second. In x and z, (0,0)-(4,0) crossed by
    // (1,-1)-(1,3) gives denom 16, ua and ub 0.25, and the point (1,0).
    const double ub = ((A.start.z - B.start.z) * dx - (A.start.x - B.start.x) * dz) / denom;
    if (!(ub >= 0.0 && ub <= 1.0))
    {
        return false;
    }
    // The normal is the first segment's direction turned by a quarter: a level segment from (0,0)
    // to (3,4) has length 5 and gives (-0.8, 0.6).
    const double length = A.length;
    normal.x = (length <= kSingleTolerance) ? -dz : -dz / length;
    normal.z = (length <= kSingleTolerance) ? dx : dx / length;
    point.x = A.start.x + ua * dx;
    point.z = A.start.z + ua * dz;
    return true;
}

bool IntersectSegmentWithPolygonXZ(const std::vector<Vector3d>& polygon, const Vector3d& start,
                                   const Vector3d& end, Vector3d& point, Vector3d& normal)
{
    const LineSegment segment(start, end);
    for (std::size_t index = 0; index < polygon.size(); ++index)
    {
        // The closing edge, from the last point to the first, is tested first. An empty polygon
        // never enters the loop, so back() has an element to return.
        const Vector3d& from = (0 == index) ? polygon.back() : polygon[index - 1];
        const LineSegment edge(from, polygon[index]);
        // The segment is passed first, so the normal is perpendicular to it and not to the edge.
        // The first hit in edge order ends the search; it need not be the one nearest to start.
        if (IntersectSegmentsXZ(segment, edge, point, normal))
        {
            return true;
        }
    }
    return false;
}

// The point must already lie in the triangle's plane. Inside, the three cross products point the
// same way for either winding; a zero one, from a point on an edge, also passes.
bool IsPointInTriangle(const Vector3d& point, const Vector3d& a, const Vector3d& b, const Vector3d& c)
{
    const Vector3d pa = a - point;
    const Vector3d pb = b - point;
    const Vector3d pc = c - point;
    const Vector3d u = Cross(pb, pc);
    const Vector3d v = Cross(pc, pa);
    if (Dot(u, v) < 0.0)
    {
        return false;
    }
    const Vector3d w = Cross(pa, pb);
    return Dot(u, w) >= 0.0;
}

bool IntersectRayWithTriangle(const Vector3d& origin, const Vector3d& direction, const Triangle& triangle,
                              Vector3d& point, double& t)
{
    const Vector3d towards = -direction;
    const double d = Dot(towards, triangle.normal);
    // Only a ray running against the normal goes on, so the triangle is hit from one side; a
    // parallel ray gives 0.
    if (d <= 0.0)
    {
        return false;
    }
    const Vector3d fromA = origin - triangle.a;
    // Still multiplied by d here, and written on some misses as well; the division waits until the
    // hit is sure.
    t = Dot(fromA, triangle.normal);
    if (t < 0.0)
    {
        return false;
    }
    const Vector3d e = Cross(fromA, towards);
    const double v = Dot(e, triangle.ac);
    if (v < 0.0 || v > d)
    {
        return false;
    }
    const double m = Dot(e, triangle.ab);
    // v / d is the weight of b and -m / d that of c. With a (0,0,0), b (4,0,0), c (0,4,0), a ray
    // from (1,1,-2) along (0,0,1) gives d 16, v 4 and m -4, so both weights are 0.25 and t is 32 /
    // 16 = 2.
    if (m > 0.0 || v - m > d)
    {
        return false;
    }
    t = t / d;
    point = origin + direction * t;
    return true;
}

bool IntersectRayWithTriangle(const Vector3d& origin, const Vector3d& direction, const Triangle& triangle,
                              Vector3d& point)
{
    double t = 0.0;
    return IntersectRayWithTriangle(origin, direction, triangle, point, t);
}

bool IntersectSegmentWithTriangle(const LineSegment& segment, const Triangle& triangle, Vector3d& point)
{
    const Vector3d qp = segment.start - segment.end;
    const double d = Dot(qp, triangle.normal);
    if (d <= 0.0)
    {
        return false;
    }
    const Vector3d fromA = segment.start - triangle.a;
    const double t = Dot(fromA, triangle.normal);
    // qp spans the whole segment, so t / d is the fraction from start to end, and t > d means that
    // the segment stops before the plane. Swapping start and end flips the sign of d, which turns
    // a hit into a miss.
    if (t < 0.0 || t > d)
    {
        return false;
    }
    const Vector3d e = Cross(fromA, qp);
    const double v = Dot(e, triangle.ac);
    if (v < 0.0 || v > d)
    {
        return false;
    }
    const double m = Dot(e, triangle.ab);
    if (m > 0.0 || v - m > d)
    {
        return false;
    }
    // m is not positive here, so weightC is not negative. Blending the vertices puts the point in
    // the triangle's plane up to rounding.
    const double weightB = v / d;
    const double weightC = -m / d;
    point = triangle.a * (1.0 - weightB - weightC) + triangle.b * weightB + triangle.c * weightC;
    return true;
}

} // namespace Physics
} // namespace Galvanor
