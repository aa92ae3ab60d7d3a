/*
 * Tests the volume that is either a sphere or a box, for overlap, point containment and the
 * reports on bad sizes. Boxes are given by full width, height and depth around a center, so the
 * tests reason with half of each. Whether a touch counts depends on the query: two spheres that
 * touch are apart, boxes and box-sphere pairs that touch overlap, and a point on the surface is
 * outside. Invalid sizes are reported but kept, which gives volumes that count as neither kind.
 */
#include "ostrel/ot_bounding_volume.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Math::Vector3;
using Ostrel::Game::BoundingVolume;
using VantorraTest::ReportRecorder;

namespace
{

// The constructor with one size makes a sphere and leaves it at the origin, so the center is set
// afterwards.
BoundingVolume Sphere(const Vector3& center, float radius)
{
    BoundingVolume volume(radius);
    volume.SetCenter(center);
    return volume;
}

// The constructor with three sizes makes a box. The sizes are full lengths: a width of 2 reaches 1
// to either side of the center.
BoundingVolume Box(const Vector3& center, float width, float height, float depth)
{
    BoundingVolume volume(width, height, depth);
    volume.SetCenter(center);
    return volume;
}

TEST(OstrelBoundingVolume, OverlapTable)
{
    // Sphere against box measures from the sphere's center to the nearest point of the box. For
    // the corner rows, a center at 1.8 on all axes lies 0.8 outside on each, giving sqrt(1.92),
    // about 1.39, beyond the radius of 1. At 1.5 it is sqrt(0.75), about 0.87, which overlaps.
    const struct
    {
        const char* what;
        BoundingVolume first;
        BoundingVolume second;
        bool overlaps;
    } cases[] = {
        {"touching spheres are apart", Sphere({0, 0, 0}, 1), Sphere({2, 0, 0}, 1), false},
        {"spheres a little closer overlap", Sphere({0, 0, 0}, 1), Sphere({1.9f, 0, 0}, 1), true},
        {"unit boxes with touching faces overlap", Box({0, 0, 0}, 1, 1, 1), Box({1, 0, 0}, 1, 1, 1), true},
        {"unit boxes a little apart on x", Box({0, 0, 0}, 1, 1, 1), Box({1.01f, 0, 0}, 1, 1, 1), false},
        {"boxes apart on z alone", Box({0, 0, 0}, 1, 1, 1), Box({0, 0, 1.5f}, 1, 1, 1), false},
        {"tall box reaches a box above", Box({0, 0, 0}, 1, 4, 1), Box({0, 2.4f, 0}, 1, 1, 1), true},
        // Within reach on every axis and inside the half extent on z, but the true distance to the box
        // edge is sqrt(1.28), more than the radius.
        {"sphere off an edge, too far, box first", Box({0, 0, 0}, 2, 2, 2), Sphere({1.8f, 1.8f, 0}, 1),
         false},
        {"sphere off an edge, too far, sphere first", Sphere({1.8f, 1.8f, 0}, 1), Box({0, 0, 0}, 2, 2, 2),
         false},
        {"sphere off an edge, close enough", Box({0, 0, 0}, 2, 2, 2), Sphere({1.6f, 1.6f, 0.9f}, 1), true},
        {"sphere off an edge of a long box", Box({0, 0, 0}, 8, 2, 2), Sphere({3.5f, 1.8f, 1.8f}, 1), false},
        {"sphere off a corner, too far", Box({0, 0, 0}, 2, 2, 2), Sphere({1.8f, 1.8f, 1.8f}, 1), false},
        {"sphere off a corner, close enough", Box({0, 0, 0}, 2, 2, 2), Sphere({1.5f, 1.5f, 1.5f}, 1), true},
        {"sphere touching a face", Box({0, 0, 0}, 2, 2, 2), Sphere({2, 0, 0}, 1), true},
        {"sphere beyond a face", Sphere({2.1f, 0, 0}, 1), Box({0, 0, 0}, 2, 2, 2), false},
        {"sphere beyond a face on y", Box({0, 0, 0}, 2, 2, 2), Sphere({0, -2.5f, 0}, 1), false},
    };
    for (const auto& row : cases)
    {
        // The order of the operands is part of a case, because the first one's kind selects the
        // test. Mixed pairs therefore appear in both orders.
        EXPECT_EQ(row.overlaps, row.first.Intersects(row.second)) << row.what;
    }
}

TEST(OstrelBoundingVolume, AFlatBoxOverlapsNothingAsFirstOperandButIsABoxAsSecond)
{
    ReportRecorder reports;
    const BoundingVolume flat = Box({0, 0, 0}, 2, 2, 0);
    EXPECT_EQ(
        (std::vector<std::string>{"mvExternalError: Expected parameter depth(0.000) to be greater than 0.0"}),
        reports.Messages());
    EXPECT_FALSE(flat.IsBox());
    EXPECT_FALSE(flat.IsSphere());
    // Both centers coincide with the flat box, so only its missing kind can make these two results
    // false.
    EXPECT_FALSE(flat.Intersects(Box({0, 0, 0}, 1, 1, 1)));
    EXPECT_FALSE(flat.Intersects(Sphere({0, 0, 0}, 1)));
    // As the second operand it is tested as a box of no depth.
    EXPECT_TRUE(Sphere({0, 0, 0.5f}, 1).Intersects(flat));
    // With no depth, the gap on z is the full 1.5, more than the radius of 1.
    EXPECT_FALSE(Sphere({0, 0, 1.5f}, 1).Intersects(flat));
    // Half depths of 0.5 and 0 add up to exactly the distance of 0.5, and touching boxes overlap.
    EXPECT_TRUE(Box({0, 0, 0.5f}, 1, 1, 1).Intersects(flat));
}

TEST(OstrelBoundingVolume, ContainsPointIsStrict)
{
    // Spans 0 to 2 on x, 0 to 4 on y and 0 to 6 on z.
    const BoundingVolume box = Box({1, 2, 3}, 2, 4, 6);
    EXPECT_TRUE(box.ContainsPoint({1.99f, 3.99f, 5.99f}));
    EXPECT_FALSE(box.ContainsPoint({2, 2, 3})) << "on the face at x = 2";
    EXPECT_FALSE(box.ContainsPoint({1, 2, 0})) << "on the face at z = 0";
    EXPECT_FALSE(box.ContainsPoint({1, 4.5f, 3}));
    const BoundingVolume sphere = Sphere({0, 0, 0}, 1);
    // The point is sqrt(0.75), about 0.87, from the center.
    EXPECT_TRUE(sphere.ContainsPoint({0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(sphere.ContainsPoint({0, 1, 0})) << "on the surface";
}

TEST(OstrelBoundingVolume, KindsSizesAndTheirReports)
{
    ReportRecorder reports;
    const BoundingVolume sphere(2.5f);
    EXPECT_TRUE(sphere.IsSphere());
    EXPECT_FALSE(sphere.IsBox());
    EXPECT_EQ(2.5f, sphere.GetRadius());
    // A sphere has no height and answers -1 without a report, unlike a box asked for its radius.
    EXPECT_EQ(-1.0f, sphere.GetHeight());
    EXPECT_EQ(Vector3(0, 0, 0), sphere.GetCenter());

    const BoundingVolume box(1, 2, 3);
    EXPECT_TRUE(box.IsBox());
    EXPECT_EQ(1.0f, box.GetRadius()) << "the size field all the same";
    EXPECT_EQ((std::vector<std::string>{"mvExternalError: This bounding volume is not a sphere."}),
              reports.Messages());

    reports.Clear();
    const BoundingVolume badSphere(0.0f);
    // Each size is checked by itself, in the order width, height, depth. Only the height of 2
    // passes, so this box reports twice.
    const BoundingVolume badBox(-1.0f, 2.0f, 0.0f);
    EXPECT_EQ(
        (std::vector<std::string>{"mvExternalError: Expected parameter radius(0.000) to be greater than 0.0",
                                  "mvExternalError: Expected parameter width(-1.000) to be greater than 0.0",
                                  "mvExternalError: Expected parameter depth(0.000) to be greater than 0.0"}),
        reports.Messages());
    EXPECT_EQ(-1.0f, badBox.GetSize()) << "the volume keeps the value";
    EXPECT_EQ(0.0f, badSphere.GetSize());
}

} // namespace
