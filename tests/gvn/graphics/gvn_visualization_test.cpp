/*
 * Checks how lines, arrows, strips, rectangles and circles become plain vertex lists, with two
 * vertices for a line segment and three for a triangle. Shapes for the moment and persistent ones
 * go to separate lists, which can be cleared separately. The tests compare vertex counts and
 * chosen positions, so they also pin down the order in which vertices are added. Polylines and
 * strips with fewer than two points are reported and add nothing.
 */
#include "gvn/graphics/gvn_visualization.h"
#include "support/report_recorder.h"
#include "support/vector_checks.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

using Galvanor::Graphics::Visualization;
using Moravel::Graphics::Vertex3D;
using Moravel::Math::Vector2;
using Moravel::Math::Vector3;
using VantorraTest::ExpectVector;
using VantorraTest::FirstReportOf;

// Takes the position alone. The index is not checked against the size, so the list must be long
// enough.
Vector3 VertexAt(const std::vector<Vertex3D>& vertices, size_t index)
{
    return Vector3(vertices[index].x, vertices[index].y, vertices[index].z);
}

TEST(VisualizationTest, LinesCarryTheColourAsBytesRedGreenBlueAlpha)
{
    Visualization visualization;
    EXPECT_TRUE(visualization.IsEnabled());
    visualization.AddLine(Vector3(1, 2, 3), Vector3(4, 5, 6), 0x80112233);
    ASSERT_EQ(2u, visualization.GetLines().size());
    const Vertex3D& vertex = visualization.GetLines()[1];
    EXPECT_EQ(Vector3(4, 5, 6), VertexAt(visualization.GetLines(), 1));
    // The argument holds alpha, red, green, blue from the top byte down. The vertex has red in the
    // lowest byte, so 0x11 and 0x33 change places while alpha 0x80 and green 0x22 stay.
    EXPECT_EQ(0x80332211u, vertex.color);
    EXPECT_EQ(0.0f, vertex.nx + vertex.ny + vertex.nz + vertex.u + vertex.v);
    EXPECT_TRUE(visualization.GetPersistentLines().empty());
}

TEST(VisualizationTest, PolylinesCloseOnRequestAndRefuseSinglePoints)
{
    Visualization visualization;
    const std::vector<Vector3> points{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0)};
    visualization.AddLines(points, 0xFFFFFFFF, false);
    // Three points make two open segments, four vertices. Closing adds a third segment from the
    // last point back to the first, at indices 4 and 5.
    EXPECT_EQ(4u, visualization.GetLines().size());
    visualization.AddPersistentLines(points, 0xFFFFFFFF, true);
    ASSERT_EQ(6u, visualization.GetPersistentLines().size());
    EXPECT_EQ(Vector3(1, 1, 0), VertexAt(visualization.GetPersistentLines(), 4));
    EXPECT_EQ(Vector3(0, 0, 0), VertexAt(visualization.GetPersistentLines(), 5));

    EXPECT_EQ("Expected pointList to contain at least 2 points to render a line.",
              FirstReportOf([&] { visualization.AddLines({Vector3(0, 0, 0)}, 0xFFFFFFFF, false); }));
    EXPECT_EQ("Expected pointList to contain at least 2 points to render a line.",
              FirstReportOf([&] { visualization.AddLines({}, 0xFFFFFFFF, true); }));
    // Still the four from before: a refused call leaves no partial line, even when it asks for
    // closing.
    EXPECT_EQ(4u, visualization.GetLines().size());
}

TEST(VisualizationTest, ArrowsHaveAShaftAndTwoBarbs)
{
    Visualization visualization;
    visualization.AddArrow(Vector3(0, 0, 0), Vector3(0, 0, -4), 0xFFFFFFFF, Vector3(0, 1, 0), 0.5f);
    const std::vector<Vertex3D>& lines = visualization.GetLines();
    ASSERT_EQ(6u, lines.size());
    ExpectVector(Vector3(0, 0, -4), VertexAt(lines, 1), 1e-5f, "shaft tip");
    // Direction (0, 0, -1) x up (0, 1, 0) = (1, 0, 0), times the head size.
    ExpectVector(Vector3(0.5f, 0, -3.5f), VertexAt(lines, 3), 1e-5f, "first barb");
    ExpectVector(Vector3(-0.5f, 0, -3.5f), VertexAt(lines, 5), 1e-5f, "second barb");

    // The first arrow has to go, since the loop below expects every vertex at (2, 2, 2).
    visualization.ClearVisuals(false);
    // Start and end coincide, so there is no direction to normalize. The barbs must fall onto the
    // tip instead of turning into NaN.
    visualization.AddArrow(Vector3(2, 2, 2), Vector3(2, 2, 2), 0xFFFFFFFF, Vector3(0, 1, 0), 0.5f);
    for (size_t index = 0; index < visualization.GetLines().size(); ++index)
    {
        ExpectVector(Vector3(2, 2, 2), VertexAt(visualization.GetLines(), index), 1e-5f,
                     "collapsed onto the tip");
    }
}

TEST(VisualizationTest, StripsAreRibbonsAcrossTheUpVector)
{
    Visualization visualization;
    const std::vector<Vector3> points{Vector3(0, 0, 0), Vector3(0, 0, -2), Vector3(2, 0, -2)};
    visualization.AddStrip(points, 0xFFFFFFFF, false, Vector3(0, 1, 0), 2.0f);
    const std::vector<Vertex3D>& triangles = visualization.GetTriangles();
    // Two segments of two triangles each. The width of 2 puts the edges one unit to either side of
    // the points.
    ASSERT_EQ(12u, triangles.size());
    // First segment along -z: side (1, 0, 0); left start, left end, right end.
    ExpectVector(Vector3(-1, 0, 0), VertexAt(triangles, 0), 1e-5f, "left start");
    ExpectVector(Vector3(-1, 0, -2), VertexAt(triangles, 1), 1e-5f, "left end");
    ExpectVector(Vector3(1, 0, -2), VertexAt(triangles, 2), 1e-5f, "right end");
    // The second segment starts where the first ended and runs along +x: side (0, 0, 1).
    ExpectVector(Vector3(-1, 0, -2), VertexAt(triangles, 6), 1e-5f, "second left start");
    ExpectVector(Vector3(2, 0, -3), VertexAt(triangles, 7), 1e-5f, "second left end");

    visualization.AddPersistentStrip(points, 0xFFFFFFFF, true, 2.0f);
    EXPECT_EQ(18u, visualization.GetPersistentTriangles().size()) << "closing adds two triangles";

    // Segments along up have no side: the triangles are degenerate.
    visualization.ClearVisuals(true);
    visualization.AddStrip({Vector3(0, 0, 0), Vector3(0, 3, 0)}, 0xFFFFFFFF, false, Vector3(0, 1, 0), 2.0f);
    ExpectVector(Vector3(0, 0, 0), VertexAt(visualization.GetTriangles(), 0), 1e-5f, "no offset");
    EXPECT_EQ("Expected a strip to contain at least two points to render.",
              FirstReportOf([&] { visualization.AddPersistentStrip({Vector3()}, 0xFFFFFFFF, false, 1.0f); }));
    // Empty for two reasons: the clear with true also dropped the 18 persistent vertices, and the
    // single point was refused.
    EXPECT_TRUE(visualization.GetPersistentTriangles().empty());
}

TEST(VisualizationTest, RectanglesShowFromBothSides)
{
    Visualization visualization;
    visualization.AddRectangle(Vector2(1, 2), 0xFFFFFFFF, 3, 4);
    const std::vector<Vertex3D>& triangles = visualization.GetTriangles();
    // The corners are A (1, 2), B (4, 2), C (4, 6) and D (1, 6) at z 0. Two triangles cover them,
    // and two more with opposite winding keep the rectangle visible under back-face culling.
    ASSERT_EQ(12u, triangles.size());
    ExpectVector(Vector3(4, 6, 0), VertexAt(triangles, 2), 1e-5f, "first triangle ends at C");
    ExpectVector(Vector3(1, 6, 0), VertexAt(triangles, 10), 1e-5f, "last triangle passes D");
    ExpectVector(Vector3(4, 2, 0), VertexAt(triangles, 8), 1e-5f, "the reverse winding");
}

TEST(VisualizationTest, CirclesHaveTwentyFivePointsAroundTheirAxis)
{
    Visualization visualization;
    visualization.AddCircle(Vector3(1, 2, 3), 0xFFFFFFFF, 1, 2.0f);
    const std::vector<Vertex3D>& lines = visualization.GetLines();
    // Twenty-five segments with two vertices each; the last one returns to the starting point.
    ASSERT_EQ(50u, lines.size());
    ExpectVector(Vector3(3, 2, 3), VertexAt(lines, 0), 1e-5f, "starts at centre + axisB * radius");
    for (size_t index = 0; index < lines.size(); ++index)
    {
        EXPECT_EQ(2.0f, lines[index].y) << "axis 1 lies in the plane y = centre y";
    }
    ExpectVector(VertexAt(lines, 0), VertexAt(lines, 49), 1e-5f, "closed");

    visualization.AddCircle(Vector3(), 0xFFFFFFFF, 3, 1.0f);
    EXPECT_EQ(50u, visualization.GetLines().size()) << "axis 3 adds nothing";
    // Two centres give two circles of 50 vertices, all in the persistent list.
    visualization.AddPersistentCircles({Vector3(), Vector3(5, 0, 0)}, 0xFFFFFFFF, 2, 1.0f);
    EXPECT_EQ(100u, visualization.GetPersistentLines().size());

    visualization.ClearPersistentVisuals();
    EXPECT_TRUE(visualization.GetPersistentLines().empty());
    // Clearing the persistent shapes leaves the first circle in the other list.
    EXPECT_EQ(50u, visualization.GetLines().size());
}

} // namespace
