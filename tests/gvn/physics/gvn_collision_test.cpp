/*
 * Runs the collision geometry functions on small shapes whose answers can be worked out by hand,
 * and compares the returned value and the out parameters with them. Where many inputs go through
 * one function, a table holds input and expected answer, and a loop replays each row with its
 * label in the failure message. Out parameters often start from a value that no answer can have,
 * so a missing write, or a write on a miss, shows up. Much of the input is degenerate or just
 * touching, because that is where a changed comparison alters the result. The tests share nothing
 * but constants and a comparison helper, so their order does not matter.
 */
#include "gvn/physics/gvn_collision.h"
#include "support/report_recorder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{

using Galvanor::Physics::ClosestPointOnBox;
using Galvanor::Physics::ClosestPointOnLine;
using Galvanor::Physics::ClosestPointOnOrientedBox;
using Galvanor::Physics::ClosestPointOnPlane;
using Galvanor::Physics::ClosestPointOnSegment;
using Galvanor::Physics::ClosestPointOnTriangle;
using Galvanor::Physics::ClosestPointsOfSegmentAndPlane;
using Galvanor::Physics::ClosestPointsOfSegmentAndTriangle;
using Galvanor::Physics::ClosestPointsOfSegments;
using Galvanor::Physics::CollisionTolerance;
using Galvanor::Physics::DistanceToPlane;
using Galvanor::Physics::DoesBoxOverlapTriangle;
using Galvanor::Physics::DoesSegmentOverlapBox;
using Galvanor::Physics::DoesSegmentOverlapOrientedBox;
using Galvanor::Physics::DoesSphereOverlapBox;
using Galvanor::Physics::DoesSphereOverlapOrientedBox;
using Galvanor::Physics::DoSpheresOverlap;
using Galvanor::Physics::IntersectLineWithPlane;
using Galvanor::Physics::IntersectRayWithTriangle;
using Galvanor::Physics::IntersectSegmentsXZ;
using Galvanor::Physics::IntersectSegmentWithPlane;
using Galvanor::Physics::IntersectSegmentWithPolygonXZ;
using Galvanor::Physics::IntersectSegmentWithTriangle;
using Galvanor::Physics::IsPointBehindPlane;
using Galvanor::Physics::IsPointInBox;
using Galvanor::Physics::IsPointInFrontOfPlane;
using Galvanor::Physics::IsPointInQuad;
using Galvanor::Physics::IsPointInQuad2D;
using Galvanor::Physics::IsPointInTriangle;
using Galvanor::Physics::kMachineEpsilon;
using Galvanor::Physics::kSingleTolerance;
using Galvanor::Physics::LineSegment;
using Galvanor::Physics::Matrix3d;
using Galvanor::Physics::Midpoint;
using Galvanor::Physics::ProjectPointOntoPlane;
using Galvanor::Physics::SquaredDistanceToBox;
using Galvanor::Physics::SquaredDistanceToSegment;
using Galvanor::Physics::Triangle;
using Galvanor::Physics::TriangleArea2D;
using Galvanor::Physics::Vector3d;
using VantorraTest::FirstReportOf;
using VantorraTest::ReportRecorder;

// Compared as a whole with the reported message, so rewording the report in the library means
// changing this text too.
const char* const kEdgeCase = "This edge case was not planned for, this is a crappy Core/Collision API!";
// Put into out parameters before a call. No expected point comes near it, so finding it afterwards
// proves that the call wrote nothing.
const Vector3d kUntouched(-99, -99, -99);
const Vector3d kUp(0, 1, 0);
const Vector3d kOrigin(0, 0, 0);

// The tolerance is absolute and applies to each component on its own. A failure does not end the
// test, so all three components are reported.
void ExpectNear(const Vector3d& expected, const Vector3d& actual, double tolerance = 1e-12)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

} // namespace

TEST(CollisionGeometry, Tolerances)
{
    EXPECT_EQ(1e-5, CollisionTolerance());
    // This is 1e-5 rounded to single precision and widened back to double, hence slightly smaller
    // than the double 1e-5 above it.
    EXPECT_DOUBLE_EQ(9.999999747378752e-6, kSingleTolerance);
    EXPECT_EQ(std::numeric_limits<double>::epsilon(), kMachineEpsilon);
}

// The fraction t runs from 0 at the segment's start to 1 at its end, both included in a hit. It is
// the start's distance to the plane along the normal divided by the segment's whole advance along
// it: from y = -1 to y = 3 with the plane at y = 0 that is 1 / 4 = 0.25. Scaling the normal scales
// both parts, which is why the unnormalised one gives the same 0.5.
TEST(CollisionGeometry, SegmentPlaneCrossingFractions)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* what;
        Vector3d start, end, planePoint, planeNormal;
        bool hit;
        // Expected on a miss as well. From y = 1 to y = 3 it is -1 / 2 = -0.5, before the start;
        // from -3 to -1 it is 3 / 2 = 1.5, past the end. A parallel segment one above the plane
        // divides -1 by 0 and gives minus infinity, and a point on the plane divides 0 by 0 and
        // gives NaN.
        double t;
    } cases[] = {
        {"ends on the plane", {0, 2, 0}, {0, 0, 0}, kOrigin, kUp, true, 1.0},
        {"starts on the plane", {0, 0, 0}, {0, -2, 0}, kOrigin, kUp, true, 0.0},
        {"crosses along the normal", {0, -1, 0}, {0, 3, 0}, kOrigin, kUp, true, 0.25},
        {"crosses against the normal", {0, 3, 0}, {0, -1, 0}, kOrigin, kUp, true, 0.75},
        {"wholly above", {0, 1, 0}, {0, 3, 0}, kOrigin, kUp, false, -0.5},
        {"stops short", {0, -3, 0}, {0, -1, 0}, kOrigin, kUp, false, 1.5},
        {"parallel", {0, 1, 0}, {5, 1, 0}, kOrigin, kUp, false, -std::numeric_limits<double>::infinity()},
        {"zero length on the plane", {1, 0, 1}, {1, 0, 1}, kOrigin, kUp, false, nan},
        // A finish plane facing -Z and a step that takes the car through it halfway.
        {"finish plane", {3, 0.5, 9.5}, {3, 0.5, 10.5}, {0, 0, 10}, {0, 0, -1}, true, 0.5},
        {"unnormalised normal", {3, 0.5, 9.5}, {3, 0.5, 10.5}, {0, 0, 10}, {0, 0, -2}, true, 0.5},
        {"tilted plane", {0, 0, 0}, {4, 0, 0}, {1, 1, 0}, {1, 1, 0}, true, 0.5},
        {"tilted plane out of reach", {0, 0, 0}, {4, 0, 0}, {1, 7, 0}, {1, 1, 0}, false, 2.0},
    };
    for (const auto& test : cases)
    {
        double t = -42.0;
        Vector3d point = kUntouched;
        EXPECT_EQ(test.hit, IntersectSegmentWithPlane(test.start, test.end, test.planePoint, test.planeNormal,
                                                      t, point))
            << test.what;
        // NaN is unequal to everything, itself included, so it needs its own check. The infinite
        // case can go through the ordinary comparison, since equal infinities match.
        if (std::isnan(test.t))
        {
            EXPECT_TRUE(std::isnan(t)) << test.what;
        }
        else
        {
            EXPECT_DOUBLE_EQ(test.t, t) << test.what;
        }
        if (test.hit)
        {
            ExpectNear(test.start + (test.end - test.start) * test.t, point);
        }
        else
        {
            // A miss still writes t, but must leave the point alone.
            EXPECT_EQ(kUntouched, point) << test.what;
        }
        // The overload without t has to agree with the longer one in its answer and its point,
        // including the untouched point on a miss.
        Vector3d quiet = kUntouched;
        EXPECT_EQ(test.hit,
                  IntersectSegmentWithPlane(test.start, test.end, test.planePoint, test.planeNormal, quiet))
            << test.what;
        EXPECT_EQ(point, quiet) << test.what;
    }
}

TEST(CollisionGeometry, LineMeetsPlaneFromEitherSide)
{
    // Behind the start, and pointing against the normal: both meet the plane without a report.
    ReportRecorder reports;
    // The line has no ends: starting 5 above the plane and heading up, it meets the plane at -5
    // times the direction.
    ExpectNear(Vector3d(0, 0, 0), IntersectLineWithPlane(Vector3d(0, 5, 0), Vector3d(0, 1, 0), kOrigin, kUp));
    ExpectNear(Vector3d(0, 0, 0),
               IntersectLineWithPlane(Vector3d(0, 10, 0), Vector3d(0, -1, 0), kOrigin, kUp));
    // The height must fall from 6 to 2 at -2 per step, so two steps: (1 - 2, 6 - 4, 5 - 4) = (-1,
    // 2, 1).
    ExpectNear(Vector3d(-1, 2, 1),
               IntersectLineWithPlane(Vector3d(1, 6, 5), Vector3d(-1, -2, -2), {0, 2, 0}, kUp));
    // An advance of 1e-5 along the normal still counts as meeting the plane, here after 200000
    // steps. Together with the 5e-6 used below, this brackets the limit for parallel lines.
    ExpectNear(Vector3d(2, 0, 0),
               IntersectLineWithPlane(Vector3d(0, 0, 0), Vector3d(1e-5, 0, 0), {2, 0, 0}, {1, 0, 0}));
    EXPECT_TRUE(reports.Messages().empty());

    // Only a line (nearly) parallel to the plane misses it: the reporting form reports and answers the start.
    const Vector3d start(1, 2, 3);
    const Vector3d flat(1, 5e-6, 0);
    // This report is caught by FirstReportOf and does not reach the outer recorder: after the
    // second reporting call below, the recorder is expected to hold one message, not two.
    EXPECT_EQ(kEdgeCase, FirstReportOf([&] { IntersectLineWithPlane(start, flat, kOrigin, kUp); }));
    EXPECT_EQ(start, IntersectLineWithPlane(start, flat, kOrigin, kUp));
    EXPECT_EQ(std::vector<std::string>{kEdgeCase}, reports.Messages());
    // The form with an out parameter says by its return value whether there is a crossing, and
    // keeps the caller's point when there is none.
    Vector3d point = kUntouched;
    EXPECT_FALSE(IntersectLineWithPlane(start, Vector3d(0, -5e-6, 1), kOrigin, kUp, point));
    EXPECT_EQ(kUntouched, point);
    EXPECT_TRUE(IntersectLineWithPlane(start, Vector3d(0, -1, 0), kOrigin, kUp, point));
    ExpectNear(Vector3d(1, 0, 3), point);
}

TEST(CollisionGeometry, TriangleAndSegmentRecords)
{
    // The normal is ac x ab, here (0, 0, 1) x (1, 0, 0) = (0, 1, 0). Swapping the factors would
    // turn it downwards and reverse which side the one-sided triangle tests accept.
    const Triangle triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    EXPECT_EQ(Vector3d(0, 1, 0), triangle.normal);
    EXPECT_EQ(Vector3d(0, 1, 0), triangle.unitNormal);
    EXPECT_EQ(&triangle.a, &triangle.GetVertex(0));
    EXPECT_EQ(&triangle.b, &triangle.GetVertex(1));
    EXPECT_EQ(&triangle.c, &triangle.GetVertex(2));
    // An index beyond the three vertices answers the first one.
    EXPECT_EQ(&triangle.a, &triangle.GetVertex(7));

    // The cross product of parallel sides is zero and has no length to divide by, so the unit
    // normal must come out as a default vector and not as NaN.
    const Triangle collinear({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(Vector3d(), collinear.unitNormal);

    // The offset is (0, 3, 4), so the length is 5 and the direction (0, 3/5, 4/5). A segment of no
    // length gets a default direction.
    const LineSegment segment({1, 0, 0}, {1, 3, 4});
    EXPECT_EQ(5.0, segment.length);
    ExpectNear(Vector3d(0, 0.6, 0.8), segment.direction);
    EXPECT_EQ(Vector3d(), LineSegment({1, 1, 1}, {1, 1, 1}).direction);
}

TEST(CollisionGeometry, ClosestPointsOnLinesSegmentsAndPlanes)
{
    ExpectNear(Vector3d(4, 0, 0), ClosestPointOnLine({4, 3, 0}, {0, 0, 0}, {1, 0, 0}));
    // Two equal points define no direction, and the answer is that point.
    EXPECT_EQ(Vector3d(2, 2, 2), ClosestPointOnLine({5, 0, 0}, {2, 2, 2}, {2, 2, 2}));

    const Vector3d start(0, 0, 0);
    const Vector3d end(2, 0, 0);
    // The projection is clamped to the segment: x = -1 lies at fraction -0.5 and gives the start,
    // x = 3 at 1.5 and gives the end. The squared distances below follow from it, 1 + 1 = 2 beyond
    // either end and 1 beside the middle.
    EXPECT_EQ(start, ClosestPointOnSegment({-1, 1, 0}, start, end));
    EXPECT_EQ(end, ClosestPointOnSegment({3, 1, 0}, start, end));
    ExpectNear(Vector3d(1.5, 0, 0), ClosestPointOnSegment({1.5, 1, 0}, start, end));
    EXPECT_EQ(start, ClosestPointOnSegment({1, 1, 1}, start, start));
    EXPECT_DOUBLE_EQ(2.0, SquaredDistanceToSegment({-1, 1, 0}, start, end));
    EXPECT_DOUBLE_EQ(2.0, SquaredDistanceToSegment({3, 1, 0}, start, end));
    EXPECT_DOUBLE_EQ(1.0, SquaredDistanceToSegment({1.5, 1, 0}, start, end));

    ExpectNear(Vector3d(3, 2, 5), ProjectPointOntoPlane({3, 7, 5}, {0, 2, 0}, kUp));
    ExpectNear(Vector3d(3, 2, 5), ClosestPointOnPlane({3, -7, 5}, {0, 2, 0}, kUp));
    // The last argument widens the plane towards its front: a point 0.5 above still counts as
    // behind with a tolerance of 0.5, one 0.6 above does not.
    EXPECT_TRUE(IsPointBehindPlane({0, 2.5, 0}, {0, 2, 0}, kUp, 0.5));
    EXPECT_FALSE(IsPointBehindPlane({0, 2.6, 0}, {0, 2, 0}, kUp, 0.5));
    // The second vector lies 0.1 further along the normal than the first, which gives true. With
    // both equal the answer is false, so lying on the plane is not being in front of it.
    EXPECT_TRUE(IsPointInFrontOfPlane({0, 2, 0}, {0, 2.1, 0}, kUp));
    EXPECT_FALSE(IsPointInFrontOfPlane({0, 2, 0}, {0, 2, 0}, kUp));
    EXPECT_DOUBLE_EQ(3.0, DistanceToPlane({0, -1, 0}, {0, 2, 0}, kUp));
    ExpectNear(Vector3d(1, 2, 3), Midpoint({0, 0, 0}, {2, 4, 6}));

    Vector3d onSegment;
    Vector3d onPlane;
    EXPECT_EQ(0.0, ClosestPointsOfSegmentAndPlane({0, -1, 0}, {0, 3, 0}, kOrigin, kUp, onSegment, onPlane));
    ExpectNear(kOrigin, onSegment);
    // Both ends are above the plane, so the lower one, at height 1, is nearest and its projection
    // is the point on the plane.
    EXPECT_DOUBLE_EQ(1.0,
                     ClosestPointsOfSegmentAndPlane({0, 3, 0}, {1, 1, 0}, kOrigin, kUp, onSegment, onPlane));
    EXPECT_EQ(Vector3d(1, 1, 0), onSegment);
    EXPECT_EQ(Vector3d(1, 0, 0), onPlane);
}

TEST(CollisionGeometry, ClosestPointsOfTwoSegments)
{
    const struct
    {
        const char* what;
        Vector3d start1, end1, start2, end2;
        // s and t are the fractions along the first and second segment, and the distance is
        // squared: the two points are 3 and 4 apart, which gives 25. For parallel overlapping
        // segments every s from 0.5 to 1 is equally near; the table fixes the pair at the second
        // segment's start, so another tie-break would fail here.
        double s, t, squaredDistance;
    } cases[] = {
        {"two points", {1, 0, 0}, {1, 0, 0}, {4, 4, 0}, {4, 4, 0}, 0.0, 0.0, 25.0},
        {"a point and a segment", {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {4, 0, 0}, 0.0, 0.25, 1.0},
        {"a segment and a point", {0, 0, 0}, {4, 0, 0}, {3, 2, 0}, {3, 2, 0}, 0.75, 0.0, 4.0},
        {"crossing", {0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, 0.5, 0.5, 1.0},
        {"parallel overlapping", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}, 0.5, 0.0, 1.0},
        {"parallel apart", {0, 0, 0}, {2, 0, 0}, {-3, 1, 0}, {-1, 1, 0}, 0.0, 1.0, 2.0},
        {"ends nearest", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 3, 0}, 1.0, 0.0, 2.0},
    };
    for (const auto& test : cases)
    {
        // Outside the 0 to 1 range of a fraction, so an output left unwritten in a degenerate case
        // is noticed.
        double s = -1.0;
        double t = -1.0;
        Vector3d point1;
        Vector3d point2;
        const double distance =
            ClosestPointsOfSegments(test.start1, test.end1, test.start2, test.end2, s, t, point1, point2);
        EXPECT_DOUBLE_EQ(test.s, s) << test.what;
        EXPECT_DOUBLE_EQ(test.t, t) << test.what;
        EXPECT_DOUBLE_EQ(test.squaredDistance, distance) << test.what;
        ExpectNear(test.start1 + (test.end1 - test.start1) * test.s, point1);
    }
}

TEST(CollisionGeometry, Triangles)
{
    const Vector3d a(0, 0, 0);
    const Vector3d b(2, 0, 0);
    const Vector3d c(0, 0, 2);
    const struct
    {
        // One point for each region around the triangle: beyond the three corners, beyond the
        // three edges, and over the face. For (2, 1, 2) the nearest edge is b to c, where x + z =
        // 2, and the foot on it is (1, 0, 1).
        Vector3d point, closest;
    } regions[] = {
        {{-1, 5, -1}, a},
        {{3, 1, -1}, b},
        {{-1, 0, 3}, c},
        {{1, 4, -2}, {1, 0, 0}},
        {{-3, 0, 1}, {0, 0, 1}},
        {{2, 1, 2}, {1, 0, 1}},
        {{0.5, -3, 0.5}, {0.5, 0, 0.5}},
    };
    for (const auto& region : regions)
    {
        ExpectNear(region.closest, ClosestPointOnTriangle(region.point, a, b, c));
    }

    EXPECT_TRUE(IsPointInTriangle({0.5, 0, 0.5}, a, b, c));
    // On the edge where x + z = 2, which belongs to the triangle; the next point has a sum of 3
    // and is outside.
    EXPECT_TRUE(IsPointInTriangle({1, 0, 1}, a, b, c));
    EXPECT_FALSE(IsPointInTriangle({1.5, 0, 1.5}, a, b, c));

    // Normal ac x ab points up: only what comes from above hits.
    const Triangle triangle(a, b, c);
    Vector3d point;
    double t = 0.0;
    // The direction is not normalised, and t counts in its lengths: 4 down at 2 per unit gives 2.
    ASSERT_TRUE(IntersectRayWithTriangle({0.5, 4, 0.25}, {0, -2, 0}, triangle, point, t));
    EXPECT_DOUBLE_EQ(2.0, t);
    ExpectNear(Vector3d(0.5, 0, 0.25), point);
    // These three miss for different reasons: coming from behind the face, heading away from it,
    // and passing beside it with x + z = 3.
    EXPECT_FALSE(IntersectRayWithTriangle({0.5, -4, 0.25}, {0, 2, 0}, triangle, point));
    EXPECT_FALSE(IntersectRayWithTriangle({0.5, 4, 0.25}, {0, 2, 0}, triangle, point));
    EXPECT_FALSE(IntersectRayWithTriangle({1.5, 4, 1.5}, {0, -1, 0}, triangle, point));

    ASSERT_TRUE(IntersectSegmentWithTriangle(LineSegment({0.6, 1, 0.2}, {0.6, -1, 0.2}), triangle, point));
    ExpectNear(Vector3d(0.6, 0, 0.2), point);
    // The same segment reversed is refused, so the order of the end points matters. The next one
    // faces the right way but stops 1 above the face.
    EXPECT_FALSE(IntersectSegmentWithTriangle(LineSegment({0.6, -1, 0.2}, {0.6, 1, 0.2}), triangle, point));
    EXPECT_FALSE(IntersectSegmentWithTriangle(LineSegment({0.6, 3, 0.2}, {0.6, 1, 0.2}), triangle, point));

    // Above the inside, the segment's lower end projects onto the face; beside it, an edge is nearest.
    Vector3d onSegment;
    Vector3d onTriangle;
    EXPECT_DOUBLE_EQ(
        1.0, ClosestPointsOfSegmentAndTriangle({0.5, 3, 0.5}, {0.5, 1, 0.5}, a, b, c, onSegment, onTriangle));
    EXPECT_EQ(Vector3d(0.5, 1, 0.5), onSegment);
    ExpectNear(Vector3d(0.5, 0, 0.5), onTriangle);
    // The result is a squared distance: the segment stands 2 away from the edge a to b.
    EXPECT_DOUBLE_EQ(
        4.0, ClosestPointsOfSegmentAndTriangle({1, 0, -2}, {1, 5, -2}, a, b, c, onSegment, onTriangle));
    ExpectNear(Vector3d(1, 0, 0), onTriangle);
}

TEST(CollisionGeometry, CrossingsSeenFromAbove)
{
    Vector3d point = kUntouched;
    Vector3d normal = kUntouched;
    // The first segment runs along +x: its normal is (-dz, dx) over its full length, here +z.
    const LineSegment along({0, 3, 0}, {4, 3, 0});
    // Heights are ignored: at the crossing one segment is at y = 3 and the other at y = 1. Only x
    // and z are written, so y keeps whatever the caller had in it.
    ASSERT_TRUE(IntersectSegmentsXZ(along, LineSegment({1, -5, -1}, {1, 7, 1}), point, normal));
    EXPECT_DOUBLE_EQ(1.0, point.x);
    EXPECT_DOUBLE_EQ(0.0, point.z);
    EXPECT_DOUBLE_EQ(-99.0, point.y);
    EXPECT_DOUBLE_EQ(0.0, normal.x);
    EXPECT_DOUBLE_EQ(1.0, normal.z);
    EXPECT_DOUBLE_EQ(-99.0, normal.y);
    EXPECT_FALSE(IntersectSegmentsXZ(along, LineSegment({0, 0, 1}, {4, 0, 1}), point, normal));
    EXPECT_FALSE(IntersectSegmentsXZ(along, LineSegment({5, 0, -1}, {5, 0, 1}), point, normal));

    const std::vector<Vector3d> square = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    EXPECT_FALSE(IntersectSegmentWithPolygonXZ({}, {1, 0, 1}, {5, 0, 1}, point, normal));
    // Only the outline counts. A segment wholly inside crosses no edge and is no hit.
    EXPECT_FALSE(IntersectSegmentWithPolygonXZ(square, {0.5, 0, 0.5}, {1.5, 0, 1.5}, point, normal));
    // Edges are tried from the closing one (last to first vertex) on: it is found before the right side.
    ASSERT_TRUE(IntersectSegmentWithPolygonXZ(square, {-1, 0, 1}, {3, 0, 1}, point, normal));
    EXPECT_DOUBLE_EQ(0.0, point.x);
    EXPECT_DOUBLE_EQ(1.0, point.z);
    // Starting inside, it never reaches the closing edge at x = 0, so the right side at x = 2 is
    // the one found.
    ASSERT_TRUE(IntersectSegmentWithPolygonXZ(square, {1, 0, 1}, {3, 0, 1}, point, normal));
    EXPECT_DOUBLE_EQ(2.0, point.x);
}

TEST(CollisionGeometry, BoxesAndSpheres)
{
    const Vector3d low(-1, -1, -1);
    const Vector3d high(1, 2, 3);
    // Each coordinate is clamped to its own range: 5 to 1, 0 stays, -4 to -1. The squared distance
    // below comes from the remaining 4 and 3.
    EXPECT_EQ(Vector3d(1, 0, -1), ClosestPointOnBox({5, 0, -4}, low, high));
    EXPECT_DOUBLE_EQ(16.0 + 9.0, SquaredDistanceToBox({5, 0, -4}, low, high));
    EXPECT_EQ(0.0, SquaredDistanceToBox({0, 0, 0}, low, high));
    EXPECT_TRUE(IsPointInBox(low, high, high));
    EXPECT_FALSE(IsPointInBox(low, high, {0, 2.01, 0}));

    // Touching counts as overlapping.
    EXPECT_TRUE(DoSpheresOverlap({0, 0, 0}, {3, 0, 0}, 1.0, 2.0));
    EXPECT_FALSE(DoSpheresOverlap({0, 0, 0}, {3.001, 0, 0}, 1.0, 2.0));
    Vector3d closest;
    EXPECT_TRUE(DoesSphereOverlapBox({3, 0, 0}, low, high, &closest, 2.0));
    EXPECT_EQ(Vector3d(1, 0, 0), closest);
    // The closest point is optional, and null is accepted for it.
    EXPECT_FALSE(DoesSphereOverlapBox({3, 0, 0}, low, high, nullptr, 1.9));

    // A box turned 90 degrees about y: its first axis runs along z.
    const double halfExtents[3] = {2, 1, 0.5};
    const Vector3d axes[3] = {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}};
    // The offset from the centre is (4, 5, 9). Along the axes that is 9, 5 and -4, clamped by the
    // half extents to 2, 1 and -0.5. Going back along the axes gives 10 + 0.5, 1 and 2.
    ExpectNear(Vector3d(10.5, 1, 2), ClosestPointOnOrientedBox({14, 5, 9}, {10, 0, 0}, halfExtents, axes));
    EXPECT_TRUE(DoesSphereOverlapOrientedBox({10, 0, 3}, {10, 0, 0}, halfExtents, axes, &closest, 1.0));
    ExpectNear(Vector3d(10, 0, 2), closest);
    EXPECT_FALSE(DoesSphereOverlapOrientedBox({12, 0, 0}, {10, 0, 0}, halfExtents, axes, nullptr, 1.0));

    const Vector3d centre(0, 0, 0);
    // These functions take a centre and half extents, not the two corners used above: the box runs
    // from -1 to 1, so a segment at x = 1 touches and one at 1.1 misses.
    const Vector3d extents(1, 1, 1);
    EXPECT_TRUE(DoesSegmentOverlapBox({-5, 0.5, 0.5}, {5, 0.5, 0.5}, centre, extents));
    EXPECT_TRUE(DoesSegmentOverlapBox({1, 3, 0}, {1, -3, 0}, centre, extents));
    EXPECT_FALSE(DoesSegmentOverlapBox({1.1, 3, 0}, {1.1, -3, 0}, centre, extents));
    // Through the box's edge (1, 1, z) only: touching.
    EXPECT_TRUE(DoesSegmentOverlapBox({2, 0, 0}, {0, 2, 0}, centre, extents));
    EXPECT_FALSE(DoesSegmentOverlapBox({2.5, 0, 0}, {0, 2.5, 0}, centre, extents));
    // Turning the segment by 45 degrees about z brings it from beside the box into it.
    const double r = std::sqrt(0.5);
    const Matrix3d turn(r, -r, 0, r, r, 0, 0, 0, 1);
    EXPECT_FALSE(DoesSegmentOverlapBox({1.2, -0.2, -5}, {1.2, -0.2, 5}, centre, extents));
    // Whichever way it turns, 45 degrees takes (1.2, -0.2) to coordinates of about 0.99 and 0.71
    // in size, both within the extent of 1.
    EXPECT_TRUE(DoesSegmentOverlapOrientedBox({1.2, -0.2, -5}, {1.2, -0.2, 5}, centre, extents, turn));
}

TEST(CollisionGeometry, BoxAgainstTriangle)
{
    const Vector3d low(0, 0, 0);
    const Vector3d high(1, 1, 1);
    const struct
    {
        const char* what;
        Vector3d vertices[3];
        // Overlap here goes by the footprint seen from above, not by shared volume: triangles at
        // heights 50 and 7 count although the box ends at 1. The third one spans only x = 0.5 to
        // 0.7, so no corner of the box lies under it and its crossing edges must decide.
        bool overlaps;
    } cases[] = {
        // Normal pointing down: the vertical probes through the footprint find it, whatever its height.
        {"probe hits a high roof", {{-5, 50, -5}, {5, 50, 5}, {5, 50, -5}}, true},
        {"a corner inside the box", {{0.5, 0.5, 0.5}, {9, 9, 9}, {9, 0, 9}}, true},
        {"edges cross the footprint", {{0.5, 7, -1}, {0.6, 7, 2}, {0.7, 7, -1}}, true},
        {"far away", {{5, 0, 5}, {6, 0, 5}, {5, 0, 6}}, false},
    };
    for (const auto& test : cases)
    {
        EXPECT_EQ(test.overlaps, DoesBoxOverlapTriangle(low, high, test.vertices)) << test.what;
    }
}

TEST(CollisionGeometry, FlatAreasAndQuads)
{
    EXPECT_DOUBLE_EQ(6.0, TriangleArea2D({0, 0}, {4, 0}, {0, 3}));
    // Rounding may leave a small remainder for collinear points, hence a tolerance much wider than
    // that of ExpectNear.
    EXPECT_NEAR(0.0, TriangleArea2D({0, 0}, {1, 1}, {3, 3}), 1e-7);

    const Vector3d a(0.3, 9, 0.1);
    const Vector3d b(5.7, 9, 0.9);
    const Vector3d c(6.1, 9, 4.3);
    const Vector3d d(-0.2, 9, 3.7);
    // Points spread over the quad, its sides and corners included: rounding must not push one out.
    for (double u = 0.0; u <= 1.0; u += 0.125)
    {
        // The step of 0.125 is exact in binary, so both loops reach 1.0 and include the far sides
        // and corners.
        for (double v = 0.0; v <= 1.0; v += 0.125)
        {
            // The four weights add up to 1: u = v = 0 gives a, and u = 0.5 with v = 0 gives the
            // middle of a and b, (3, 9, 0.5).
            const Vector3d point =
                a * ((1 - u) * (1 - v)) + b * (u * (1 - v)) + c * (u * v) + d * ((1 - u) * v);
            EXPECT_TRUE(IsPointInQuad(a, b, c, d, point)) << u << " " << v;
        }
    }
    EXPECT_FALSE(IsPointInQuad(a, b, c, d, {-0.3, 0, 0.1}));
    // At x = 3 the side from d to c runs at z of about 4.005, so this point is only just outside.
    EXPECT_FALSE(IsPointInQuad(a, b, c, d, {3, 0, 4.1}));
    EXPECT_TRUE(IsPointInQuad2D({0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.3, 0.6}));
}
