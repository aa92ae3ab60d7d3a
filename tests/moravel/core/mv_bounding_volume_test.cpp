/*
 * Covers BoundingVolume, a circle or a box chosen by its constructor, together with the free
 * overlap functions. Misuse does not stop a call: it is reported and the call goes on, so the
 * tests record the reports and compare them in order with the values returned. Containment,
 * overlap and collision resolving treat touching edges differently, and many cases sit on or just
 * beside an edge to hold that apart.
 */
#include "moravel/core/mv_bounding_volume.h"
#include "support/report_recorder.h"

#include <cstdio>
#include <gtest/gtest.h>

using Moravel::Math::Vector2;
using Moravel::Math::Unstable::BoundingVolume;
using VantorraTest::ReportRecorder;

namespace
{

using Messages = std::vector<std::string>;

const char* const kNotImplemented = "mvInternalError: This feature is not yet implemented.";

TEST(BoundingVolumeTest, KindsAndAccessors)
{
    ReportRecorder reports;
    const BoundingVolume circle(2.5f);
    EXPECT_TRUE(circle.IsCircle());
    EXPECT_FALSE(circle.IsBox());
    EXPECT_EQ(2.5f, circle.GetRadius());

    const BoundingVolume box(4.0f, 3.0f);
    EXPECT_TRUE(box.IsBox());
    EXPECT_FALSE(box.IsCircle());
    EXPECT_EQ(4.0f, box.GetWidth());
    EXPECT_EQ(3.0f, box.GetHeight());
    // Checked before the wrong accessors are called, so the reports below can come from those
    // calls alone.
    EXPECT_TRUE(reports.Messages().empty());

    // The wrong accessor reports and still returns the stored value.
    EXPECT_EQ(4.0f, box.GetRadius());
    // The box gave its width as a radius, and the circle gives its radius as a width. A circle has
    // no height and answers -1.
    EXPECT_EQ(2.5f, circle.GetWidth());
    EXPECT_EQ(-1.0f, circle.GetHeight());
    EXPECT_EQ((Messages{"mvExternalError: This bounding volume is not a circle.",
                        "mvExternalError: This bounding volume is not a box.",
                        "mvExternalError: This bounding volume is not a box."}),
              reports.Messages());
}

TEST(BoundingVolumeTest, NonPositiveSizesAreReportedAndStored)
{
    ReportRecorder reports;
    // The size is reported but neither corrected nor refused, so the negative radius can be read
    // back.
    const BoundingVolume circle(-1.5f);
    EXPECT_EQ(-1.5f, circle.GetRadius());
    const BoundingVolume flat(0.0f, -2.0f);
    // The reports show that this was built as a box, with both width and height checked; its
    // negative height then makes it count as a circle.
    EXPECT_TRUE(flat.IsCircle()) << "a box with no height is taken for a circle";
    EXPECT_EQ((Messages{"mvExternalError: Expected parameter radius(-1.500) to be greater than 0.0",
                        "mvExternalError: Expected parameter width(0.000) to be greater than 0.0",
                        "mvExternalError: Expected parameter height(-2.000) to be greater than 0.0"}),
              reports.Messages());
}

TEST(BoundingVolumeTest, ContainsPointIsStrict)
{
    const BoundingVolume circle(1.0f);
    const BoundingVolume box(2.0f, 4.0f);
    const Vector2 origin(0.0f, 0.0f);
    const Vector2 shifted(10.0f, -5.0f);

    struct Case
    {
        // Refers to the volumes declared above, which outlive the table.
        const BoundingVolume& volume;
        Vector2 centre;
        Vector2 point;
        bool expected;
    };
    // Points on the edge are outside. For the circle, 0.7^2 + 0.7^2 = 0.98 is inside and 0.71^2 +
    // 0.71^2 = 1.0082 is not. The box reaches 1 along x and 2 along y from its centre, so (10.5,
    // -3.5) is inside the shifted one, being (0.5, 1.5) away from its centre.
    const Case cases[] = {
        {circle, origin, Vector2(1.0f, 0.0f), false}, {circle, origin, Vector2(0.99f, 0.0f), true},
        {circle, origin, Vector2(0.7f, 0.7f), true},  {circle, origin, Vector2(0.71f, 0.71f), false},
        {box, origin, Vector2(1.0f, 0.0f), false},    {box, origin, Vector2(0.99f, 1.99f), true},
        {box, origin, Vector2(0.5f, 2.0f), false},    {box, shifted, Vector2(10.5f, -3.5f), true},
        {box, shifted, Vector2(0.5f, 0.5f), false},   {circle, shifted, Vector2(10.0f, -4.5f), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, c.volume.ContainsPoint(c.centre, c.point))
            << "point (" << c.point.x << ", " << c.point.y << ")";
    }
}

TEST(BoundingVolumeTest, ContainsPointWithRotation)
{
    // Reaches 2 along its long side and 0.5 along its short side. The points lie 1.8 from the
    // centre on one axis, so they are inside when the long side points their way.
    const BoundingVolume box(4.0f, 1.0f);
    const Vector2 centre(1.0f, 1.0f);
    // Unrotated, the long side lies along x.
    EXPECT_TRUE(box.ContainsPoint(centre, Vector2(2.8f, 1.0f), 0.0f));
    EXPECT_FALSE(box.ContainsPoint(centre, Vector2(1.0f, 2.8f), 0.0f));
    // A quarter turn puts it along y.
    EXPECT_FALSE(box.ContainsPoint(centre, Vector2(2.8f, 1.0f), 90.0f));
    EXPECT_TRUE(box.ContainsPoint(centre, Vector2(1.0f, 2.8f), 90.0f));
    // Along the diagonal at 45 degrees.
    EXPECT_TRUE(box.ContainsPoint(centre, Vector2(2.2f, 2.2f), 45.0f));
    // The point is about 1.7 from the centre along the diagonal. At 45 degrees that runs along the
    // long side, within 2; at -45 it runs across the short side, well beyond 0.5.
    EXPECT_FALSE(box.ContainsPoint(centre, Vector2(2.2f, 2.2f), -45.0f));

    const BoundingVolume circle(1.0f);
    // Turning a circle changes nothing, and its edge stays outside: the second point is exactly
    // one radius away.
    EXPECT_TRUE(circle.ContainsPoint(centre, Vector2(1.9f, 1.0f), 123.0f));
    EXPECT_FALSE(circle.ContainsPoint(centre, Vector2(2.0f, 1.0f), 123.0f));
}

TEST(BoundingVolumeTest, Intersects)
{
    const BoundingVolume circle(1.0f);
    const BoundingVolume box(2.0f, 2.0f);
    const Vector2 origin(0.0f, 0.0f);

    struct Case
    {
        const BoundingVolume& a;
        Vector2 centreA;
        const BoundingVolume& b;
        Vector2 centreB;
        bool expected;
    };
    // Circles need a real overlap, while a box counts touching as intersecting, against another
    // box or a circle. A box and a circle are compared from the point of the box nearest to the
    // circle's centre: for (1.8, 1.8) that is the corner (1, 1), 0.8 away on both axes. The
    // closing rows swap the two, as the order must not change the answer.
    const Case cases[] = {
        {circle, origin, circle, Vector2(2.0f, 0.0f), false}, // touching circles do not intersect
        {circle, origin, circle, Vector2(1.9f, 0.0f), true},
        {box, origin, box, Vector2(2.0f, 0.0f), true}, // touching boxes do
        {box, origin, box, Vector2(2.01f, 0.0f), false},
        {box, origin, box, Vector2(0.0f, -2.01f), false},
        {box, origin, box, Vector2(1.5f, 1.5f), true},
        {box, origin, circle, Vector2(2.0f, 0.0f), true},
        {box, origin, circle, Vector2(1.8f, 1.8f), false}, // near the corner, 0.8^2 + 0.8^2 > 1
        {box, origin, circle, Vector2(1.5f, 1.5f), true},  // 0.5^2 + 0.5^2 <= 1
        {box, origin, circle, Vector2(2.1f, 0.0f), false},
        {circle, Vector2(2.0f, 0.0f), box, origin, true}, // the same tests in the other order
        {circle, Vector2(1.8f, 1.8f), box, origin, false},
        {circle, Vector2(0.0f, 3.01f), box, origin, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, c.a.Intersects(c.centreA, c.b, c.centreB))
            << "A at (" << c.centreA.x << ", " << c.centreA.y << "), B at (" << c.centreB.x << ", "
            << c.centreB.y << ")";
    }
}

TEST(BoundingVolumeTest, FreeOverlapFunctions)
{
    using namespace Moravel::Math::Unstable;
    // The radii add up to 3, so a distance of 2.9 overlaps and a distance of 3 just touches, which
    // does not count.
    EXPECT_TRUE(CirclesIntersect(Vector2(0.0f, 0.0f), Vector2(0.0f, 2.9f), 1.0f, 2.0f));
    EXPECT_FALSE(CirclesIntersect(Vector2(0.0f, 0.0f), Vector2(0.0f, 3.0f), 1.0f, 2.0f));
    // The sizes here are half extents, unlike the full width and height a BoundingVolume takes: 1
    // + 2 spans the distance of 3 and touching counts, while 1 + 1.5 falls short.
    EXPECT_TRUE(BoxesIntersect(Vector2(0.0f, 0.0f), Vector2(3.0f, 0.0f), 1.0f, 1.0f, 2.0f, 1.0f));
    EXPECT_FALSE(BoxesIntersect(Vector2(0.0f, 0.0f), Vector2(3.0f, 0.0f), 1.0f, 1.0f, 1.5f, 1.0f));
    EXPECT_TRUE(CircleIntersectsBox(Vector2(0.0f, 0.0f), Vector2(0.0f, 2.0f), 1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(CircleIntersectsBox(Vector2(0.0f, 0.0f), Vector2(0.0f, 2.1f), 1.0f, 1.0f, 1.0f));
}

// Runs a resolve with standard output captured, so the printed translation can be checked.
std::string ResolveAndCapture(const BoundingVolume& volume, Vector2& centre, const BoundingVolume& other,
                              const Vector2& otherCentre)
{
    testing::internal::CaptureStdout();
    const bool resolved = volume.ResolveCollision(centre, other, otherCentre);
    // Moves any text still in the C stream's buffer out before the capture is read.
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(resolved);
    return printed;
}

TEST(BoundingVolumeTest, ResolveBoxAgainstBox)
{
    ReportRecorder reports;
    // Equal boxes overlap by 2 minus the distance between their centres on each axis, and the move
    // is made along the axis with the smaller overlap.
    const BoundingVolume box(2.0f, 2.0f);

    Vector2 centre(0.0f, 0.0f);
    // The overlap is 2 - 1.5 = 0.5 along x and 2 - 0.5 = 1.5 along y. The first box moves by the
    // smaller one, away from the other, and its centre is changed in place.
    EXPECT_EQ("mtd: -0.50, 0.00\n", ResolveAndCapture(box, centre, box, Vector2(1.5f, 0.5f)));
    EXPECT_EQ(Vector2(-0.5f, 0.0f), centre);

    // A tie moves along y.
    centre = Vector2(0.0f, 0.0f);
    EXPECT_EQ("mtd: 0.00, -0.50\n", ResolveAndCapture(box, centre, box, Vector2(1.5f, 1.5f)));
    EXPECT_EQ(Vector2(0.0f, -0.5f), centre);

    // Overlapping from the other side moves the positive way.
    centre = Vector2(0.0f, 0.0f);
    // The overlap along y is 2 - 1.75 = 0.25. The other box lies below, so the move goes up.
    EXPECT_EQ("mtd: 0.00, 0.25\n", ResolveAndCapture(box, centre, box, Vector2(0.0f, -1.75f)));
    EXPECT_EQ(Vector2(0.0f, 0.25f), centre);
    EXPECT_TRUE(reports.Messages().empty());

    // Separate boxes are reported; the move is still made.
    centre = Vector2(0.0f, 0.0f);
    // The helper still expects true here, so a caller learns of the missing overlap from the
    // report and not from the result.
    ResolveAndCapture(box, centre, box, Vector2(5.0f, 0.0f));
    EXPECT_EQ(Messages{"mvExternalError: The bounding volumes do not intersect."}, reports.Messages());
}

TEST(BoundingVolumeTest, ResolveCircleAgainstBox)
{
    ReportRecorder reports;
    const BoundingVolume circle(1.0f);
    const BoundingVolume box(2.0f, 2.0f);

    struct Case
    {
        Vector2 start;
        Vector2 expected;
    };
    // The circle is set one radius from the nearest point of the box, along the line from that
    // point to its centre. From (1.5, 0) the nearest point is (1, 0), so the centre goes to (2,
    // 0); from (0, -4) it is (0, -1), so the centre goes to (0, -2). For (1.6, 1.8) the offset
    // from the corner is (0.6, 0.8), which already has length 1.
    const Case cases[] = {
        {Vector2(1.5f, 0.0f), Vector2(2.0f, 0.0f)},
        {Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f)},   // centre inside the box: no direction, no move
        {Vector2(0.0f, -4.0f), Vector2(0.0f, -2.0f)}, // a circle away from the box is pulled to touch it
        {Vector2(1.6f, 1.8f), Vector2(1.6f, 1.8f)},   // already touching the corner from outside
    };
    for (const Case& c : cases)
    {
        Vector2 centre = c.start;
        EXPECT_TRUE(circle.ResolveCollision(centre, box, Vector2(0.0f, 0.0f)));
        // Compared with a tolerance, because scaling the offset to the radius can round.
        EXPECT_NEAR(c.expected.x, centre.x, 1e-5f);
        EXPECT_NEAR(c.expected.y, centre.y, 1e-5f);
    }
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(BoundingVolumeTest, UnsupportedResolvesAreReportedAndLeaveTheCentre)
{
    ReportRecorder reports;
    const BoundingVolume circle(1.0f);
    const BoundingVolume box(2.0f, 2.0f);
    Vector2 centre(0.5f, 0.0f);
    // The order of the two volumes matters: a circle can be resolved against a box, but a box
    // against a circle is reported, as is circle against circle. The result is true even then, so
    // the report is what marks the case.
    EXPECT_TRUE(circle.ResolveCollision(centre, circle, Vector2(0.0f, 0.0f)));
    EXPECT_TRUE(box.ResolveCollision(centre, circle, Vector2(0.0f, 0.0f)));
    EXPECT_EQ(Vector2(0.5f, 0.0f), centre);
    EXPECT_EQ((Messages{kNotImplemented, kNotImplemented}), reports.Messages());
}

} // namespace
