#include "gvn/graphics/gvn_visualization.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

using Galvanor::Graphics::Visualization;
using Moravel::Graphics::Vertex3D;
using Moravel::Math::Vector2;
using Moravel::Math::Vector3;
using VantorraTest::FirstReportOf;

Vector3 At(const std::vector<Vertex3D>& vertices, size_t index)
{
    return Vector3(vertices[index].x, vertices[index].y, vertices[index].z);
}

void ExpectNear(const Vector3& expected, const Vector3& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

TEST(VisualizationTest, LinesCarryTheColourAsBytesRedGreenBlueAlpha)
{
    Visualization visualization;
    EXPECT_TRUE(visualization.IsEnabled());
    visualization.AddLine(Vector3(1, 2, 3), Vector3(4, 5, 6), 0x80112233);
    ASSERT_EQ(2u, visualization.GetLines().size());
    const Vertex3D& vertex = visualization.GetLines()[1];
    EXPECT_EQ(Vector3(4, 5, 6), At(visualization.GetLines(), 1));
    EXPECT_EQ(0x80332211u, vertex.color);
    EXPECT_EQ(0.0f, vertex.nx + vertex.ny + vertex.nz + vertex.u + vertex.v);
    EXPECT_TRUE(visualization.GetPersistentLines().empty());
}

TEST(VisualizationTest, PolylinesCloseOnRequestAndRefuseSinglePoints)
{
    Visualization visualization;
    const std::vector<Vector3> points{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0)};
    visualization.AddLines(points, 0xFFFFFFFF, false);
    EXPECT_EQ(4u, visualization.GetLines().size());
    visualization.AddPersistentLines(points, 0xFFFFFFFF, true);
    ASSERT_EQ(6u, visualization.GetPersistentLines().size());
    EXPECT_EQ(Vector3(1, 1, 0), At(visualization.GetPersistentLines(), 4));
    EXPECT_EQ(Vector3(0, 0, 0), At(visualization.GetPersistentLines(), 5));

    EXPECT_EQ("Expected pointList to contain at least 2 points to render a line.",
              FirstReportOf([&] { visualization.AddLines({Vector3(0, 0, 0)}, 0xFFFFFFFF, false); }));
    EXPECT_EQ("Expected pointList to contain at least 2 points to render a line.",
              FirstReportOf([&] { visualization.AddLines({}, 0xFFFFFFFF, true); }));
    EXPECT_EQ(4u, visualization.GetLines().size());
}

TEST(VisualizationTest, ArrowsHaveAShaftAndTwoBarbs)
{
    Visualization visualization;
    visualization.AddArrow(Vector3(0, 0, 0), Vector3(0, 0, -4), 0xFFFFFFFF, Vector3(0, 1, 0), 0.5f);
    const std::vector<Vertex3D>& lines = visualization.GetLines();
    ASSERT_EQ(6u, lines.size());
    ExpectNear(Vector3(0, 0, -4), At(lines, 1), "shaft tip");
    // Direction (0, 0, -1) x up (0, 1, 0) = (1, 0, 0), times the head size.
    ExpectNear(Vector3(0.5f, 0, -3.5f), At(lines, 3), "first barb");
    ExpectNear(Vector3(-0.5f, 0, -3.5f), At(lines, 5), "second barb");

    visualization.ClearVisuals(false);
    visualization.AddArrow(Vector3(2, 2, 2), Vector3(2, 2, 2), 0xFFFFFFFF, Vector3(0, 1, 0), 0.5f);
    for (size_t index = 0; index < visualization.GetLines().size(); ++index)
    {
        ExpectNear(Vector3(2, 2, 2), At(visualization.GetLines(), index), "collapsed onto the tip");
    }
}

TEST(VisualizationTest, StripsAreRibbonsAcrossTheUpVector)
{
    Visualization visualization;
    const std::vector<Vector3> points{Vector3(0, 0, 0), Vector3(0, 0, -2), Vector3(2, 0, -2)};
    visualization.AddStrip(points, 0xFFFFFFFF, false, Vector3(0, 1, 0), 2.0f);
    const std::vector<Vertex3D>& triangles = visualization.GetTriangles();
    ASSERT_EQ(12u, triangles.size());
    // First segment along -z: side (1, 0, 0); left start, left end, right end.
    ExpectNear(Vector3(-1, 0, 0), At(triangles, 0), "left start");
    ExpectNear(Vector3(-1, 0, -2), At(triangles, 1), "left end");
    ExpectNear(Vector3(1, 0, -2), At(triangles, 2), "right end");
    // The second segment starts where the first ended and runs along +x: side (0, 0, 1).
    ExpectNear(Vector3(-1, 0, -2), At(triangles, 6), "second left start");
    ExpectNear(Vector3(2, 0, -3), At(triangles, 7), "second left end");

    visualization.AddPersistentStrip(points, 0xFFFFFFFF, true, 2.0f);
    EXPECT_EQ(18u, visualization.GetPersistentTriangles().size()) << "closing adds two triangles";

    // Segments along up have no side: the triangles are degenerate.
    visualization.ClearVisuals(true);
    visualization.AddStrip({Vector3(0, 0, 0), Vector3(0, 3, 0)}, 0xFFFFFFFF, false, Vector3(0, 1, 0), 2.0f);
    ExpectNear(Vector3(0, 0, 0), At(visualization.GetTriangles(), 0), "no offset");
    EXPECT_EQ("Expected a strip to contain at least two points to render.",
              FirstReportOf([&] { visualization.AddPersistentStrip({Vector3()}, 0xFFFFFFFF, false, 1.0f); }));
    EXPECT_TRUE(visualization.GetPersistentTriangles().empty());
}

TEST(VisualizationTest, RectanglesShowFromBothSides)
{
    Visualization visualization;
    visualization.AddRectangle(Vector2(1, 2), 0xFFFFFFFF, 3, 4);
    const std::vector<Vertex3D>& triangles = visualization.GetTriangles();
    ASSERT_EQ(12u, triangles.size());
    ExpectNear(Vector3(4, 6, 0), At(triangles, 2), "first triangle ends at C");
    ExpectNear(Vector3(1, 6, 0), At(triangles, 10), "last triangle passes D");
    ExpectNear(Vector3(4, 2, 0), At(triangles, 8), "the reverse winding");
}

TEST(VisualizationTest, CirclesHaveTwentyFivePointsAroundTheirAxis)
{
    Visualization visualization;
    visualization.AddCircle(Vector3(1, 2, 3), 0xFFFFFFFF, 1, 2.0f);
    const std::vector<Vertex3D>& lines = visualization.GetLines();
    ASSERT_EQ(50u, lines.size());
    ExpectNear(Vector3(3, 2, 3), At(lines, 0), "starts at centre + axisB * radius");
    for (size_t index = 0; index < lines.size(); ++index)
    {
        EXPECT_EQ(2.0f, lines[index].y) << "axis 1 lies in the plane y = centre y";
    }
    ExpectNear(At(lines, 0), At(lines, 49), "closed");

    visualization.AddCircle(Vector3(), 0xFFFFFFFF, 3, 1.0f);
    EXPECT_EQ(50u, visualization.GetLines().size()) << "axis 3 adds nothing";
    visualization.AddPersistentCircles({Vector3(), Vector3(5, 0, 0)}, 0xFFFFFFFF, 2, 1.0f);
    EXPECT_EQ(100u, visualization.GetPersistentLines().size());

    visualization.ClearPersistentVisuals();
    EXPECT_TRUE(visualization.GetPersistentLines().empty());
    EXPECT_EQ(50u, visualization.GetLines().size());
}

} // namespace
