/*
 * Checks shapes at two levels: vertex lists, bounds and packed colours are read straight from the
 * objects, while the drawing tests render into a test context and read pixels back.
 * ShapeDrawingTest runs its cases once per context profile, so both drawing paths must give the
 * same picture. Shapes are rendered between Begin2D and End2D, and pixels are read after End2D.
 * Screen size and active camera outlive a test, so the tests that change them set them again
 * before they end.
 */
#include "moravel/application/mv_screen_size.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_camera.h"
#include "moravel/graphics/mv_graphic_list.h"
#include "support/graphics_context_scope.h"
#include "support/report_recorder.h"
#include "support/test_gl_context.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

namespace Math = Moravel::Math;
using Math::Vector2;
using Moravel::Graphics::Black;
using Moravel::Graphics::Blue;
using Moravel::Graphics::BoxShape;
using Moravel::Graphics::Camera;
using Moravel::Graphics::Center;
using Moravel::Graphics::CircleShape;
using Moravel::Graphics::Color;
using Moravel::Graphics::FullScreenQuad;
using Moravel::Graphics::GraphicList;
using Moravel::Graphics::Green;
using Moravel::Graphics::HighIntensity;
using Moravel::Graphics::LineLoop;
using Moravel::Graphics::Lines;
using Moravel::Graphics::LineStrip;
using Moravel::Graphics::OutlinedBoxShape;
using Moravel::Graphics::OutlinedCircleShape;
using Moravel::Graphics::PolygonShape;
using Moravel::Graphics::PrimitiveType;
using Moravel::Graphics::Quad;
using Moravel::Graphics::Red;
using Moravel::Graphics::SetActiveCamera;
using Moravel::Graphics::TriangleFan;
using Moravel::Graphics::Triangles;
using Moravel::Graphics::TriangleStrip;
using Moravel::Graphics::Vertex2D;
using Moravel::Graphics::White;
using VantorraTest::GraphicsContextScope;
using VantorraTest::IsColor;
using VantorraTest::ReportRecorder;
using VantorraTest::TestGLContext;
namespace Renderer = mvImplementation::Renderer;

// The size check is fatal because the loop indexes both lists; it leaves this helper only, and the
// calling test goes on. The tolerance absorbs the rounding in circle points.
void ExpectPositions(const std::vector<Vector2>& expected, const std::vector<Vertex2D>& vertices)
{
    ASSERT_EQ(expected.size(), vertices.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(expected[i].x, vertices[i].x, 1e-4) << "vertex " << i;
        EXPECT_NEAR(expected[i].y, vertices[i].y, 1e-4) << "vertex " << i;
    }
}

TEST(PolygonShapeTest, BoundsFollowAddedVerticesOnly)
{
    PolygonShape shape;
    EXPECT_EQ(0, shape.GetPixelWidth());
    shape.AddVertex(Vector2{10, 5});
    shape.AddVertex(Vector2{-2, 8});
    // The vertices span x from -2 to 10 and y from 5 to 8, which gives 12 by 3.
    EXPECT_EQ(12, shape.GetPixelWidth());
    EXPECT_EQ(3, shape.GetPixelHeight());
    // Moving a vertex leaves the bounds as they were. Only RecomputeBounds takes in the new x, and
    // 10 - (-20) gives 30.
    shape.SetVertexPosition(1, Vector2{-20, 8});
    EXPECT_EQ(12, shape.GetPixelWidth());
    shape.RecomputeBounds();
    EXPECT_EQ(30, shape.GetPixelWidth());
    shape.ClearVertices();
    EXPECT_EQ(0, shape.GetPixelWidth());
    EXPECT_EQ(0, shape.GetPixelHeight());

    ReportRecorder reports;
    // The shape is empty here: recomputing has nothing to measure and index 3 does not exist. Both
    // calls report and return.
    shape.RecomputeBounds();
    shape.SetVertexPosition(3, Vector2{1, 1});
    ASSERT_EQ(2u, reports.Messages().size());
    EXPECT_EQ("There are not vertices in the shape, no bounds can be recomputed.", reports.Messages()[0]);
    EXPECT_EQ("mvExternalError: vertexIndex(3) is out of range for the vertices.", reports.Messages()[1]);
}

TEST(PolygonShapeTest, ColourIsBakedIntoVertices)
{
    PolygonShape shape;
    shape.AddVertex(Vector2{0, 0});
    // Recolours the vertex already there and sets the colour for the one added next.
    shape.SetColor(Color(Red));
    shape.AddVertex(Vector2{1, 1});
    // Vertices keep red in the lowest byte, while GetColorARGB has blue there, so the same red
    // reads 0xFF0000FF here and 0xFFFF0000 below.
    EXPECT_EQ(0xFF0000FFu, shape.GetVertices()[0].color);
    EXPECT_EQ(0xFF0000FFu, shape.GetVertices()[1].color);
    EXPECT_EQ(0xFFFF0000u, shape.GetColor().GetColorARGB());
}

TEST(PolygonShapeTest, BoxCircleAndOutlineVertexLists)
{
    BoxShape box(Color(Red), Vector2{5, 6}, 10, 5);
    EXPECT_EQ(TriangleStrip, box.GetPrimitiveType());
    // The corners are relative to the shape, so the position (5, 6) does not show up in them. With
    // y growing downwards the strip runs bottom left, top left, bottom right, top right.
    ExpectPositions({{0, 5}, {0, 0}, {10, 5}, {10, 0}}, box.GetVertices());
    EXPECT_EQ(5.0f, box.GetPosition().x);
    box.SetSize(20, 30);
    ExpectPositions({{0, 30}, {0, 0}, {20, 30}, {20, 0}}, box.GetVertices());
    EXPECT_EQ(20, box.GetPixelWidth());

    CircleShape circle(Color(Blue), Vector2{0, 0}, 4, 10);
    EXPECT_EQ(TriangleFan, circle.GetPrimitiveType());
    // The fan starts with the centre, then has the four rim points and the first rim point again
    // to close it: six vertices. They are shifted by the radius so that the bounds begin at (0,
    // 0).
    ExpectPositions({{10, 10}, {20, 10}, {10, 20}, {0, 10}, {10, 0}, {20, 10}}, circle.GetVertices());
    EXPECT_EQ(20, circle.GetPixelWidth());
    EXPECT_EQ(20, circle.GetPixelHeight());
    // A negative side count leaves just the centre vertex, which draws nothing.
    CircleShape noRim(Color(Blue), Vector2{0, 0}, -3, 10);
    EXPECT_EQ(1u, noRim.GetVertices().size());

    OutlinedBoxShape outlined(Color(Blue), Color(White), Vector2{0, 0}, 10, 5);
    // The outline goes round the box, because a line loop through the zigzag order of the fill
    // would draw the diagonals.
    ExpectPositions({{0, 5}, {10, 5}, {10, 0}, {0, 0}}, outlined.GetOutline().GetVertices());
    EXPECT_EQ(LineLoop, outlined.GetOutline().GetPrimitiveType());
    // Changes the fill alone; the outline keeps its white.
    outlined.SetColor(Color(Green));
    EXPECT_EQ(0xFF00FF00u, outlined.GetVertices()[0].color);
    EXPECT_EQ(0xFFFFFFFFu, outlined.GetOutline().GetVertices()[0].color);
    OutlinedBoxShape copy = outlined;
    // Clearing the copy empties its outline too, but the original keeps its four vertices: the two
    // do not share an outline.
    copy.ClearVertices();
    EXPECT_EQ(4u, outlined.GetOutline().GetVertices().size());
    EXPECT_TRUE(copy.GetOutline().GetVertices().empty());

    OutlinedCircleShape ring(Color(Blue), Color(White), Vector2{0, 0}, 8, 4);
    // Eight sides give 1 centre + 8 rim points + 1 closing point = 10 in the fill. The outline has
    // no centre, hence 9.
    EXPECT_EQ(10u, ring.GetVertices().size());
    EXPECT_EQ(9u, ring.GetOutline().GetVertices().size());
}

TEST(PolygonShapeTest, QuadCornersAndColour)
{
    Quad quad(Color(Red), Vector2{1, 2}, 10, 20);
    EXPECT_EQ(10, quad.GetPixelWidth());
    EXPECT_EQ(20, quad.GetPixelHeight());
    quad.SetColor(Color(Green));
    // A quad keeps its colours per corner, so GetColor stays white while the vertices turn green.
    EXPECT_EQ(0xFFFFFFFFu, quad.GetColor().GetColorARGB());
    EXPECT_EQ(0xFF00FF00u, quad.GetVertices()[3].color);
    quad.SetCornerColors(Color(Red), Color(Green), Color(Blue), Color(White));
    EXPECT_EQ(0xFF0000FFu, quad.GetVertices()[0].color);
    EXPECT_EQ(0xFFFF0000u, quad.GetVertices()[2].color);
    // Unlike a plain PolygonShape, a quad updates its bounds at once. The top right corner moves
    // to (15, -5), so x spans 0 to 15 and y spans -5 to 20.
    quad.SetVertexPosition(1, Vector2{15, -5});
    EXPECT_EQ(15.0f, quad.GetVertexPosition(1).x);
    EXPECT_EQ(15, quad.GetPixelWidth());
    EXPECT_EQ(25, quad.GetPixelHeight());
}

TEST(PolygonShapeTest, FullScreenQuadTakesTheScreenSizeAtConstruction)
{
    mvImplementation::SetScreenSize(1280, 720);
    FullScreenQuad quad{Color(Black)};
    // A later size change must not reach the quad, which keeps the 1280 by 720 it was built with.
    mvImplementation::SetScreenSize(640, 480);
    ExpectPositions({{0, 720}, {0, 0}, {1280, 720}, {1280, 0}}, quad.GetVertices());
    mvImplementation::SetScreenSize(1280, 720);
}

class ShapeDrawingTest : public ::testing::TestWithParam<TestGLContext::Profile>
{
protected:
    // Built from the test parameter before the test body runs, so the shapes are drawn in a
    // context of the wanted profile.
    GraphicsContextScope mScope{GetParam()};
    bool PixelIs(int x, int y, int red, int green, int blue)
    {
        return IsColor(mScope.Context().ReadPixel(x, y), red, green, blue);
    }
};

INSTANTIATE_TEST_SUITE_P(BothPaths, ShapeDrawingTest,
                         ::testing::Values(TestGLContext::Profile::Core32, TestGLContext::Profile::Legacy),
                         [](const auto& info) {
                             // Becomes the last part of the test name, so a failure tells which
                             // drawing path it came from.
                             return info.param == TestGLContext::Profile::Core32 ? "Shader" : "Legacy";
                         });

TEST_P(ShapeDrawingTest, ShapesDrawAtTheirPlaceInTheirColour)
{
    BoxShape box(Color(Red), Vector2{10, 10}, 30, 20);
    CircleShape circle(Color(Green), Vector2{100, 100}, 32, 20);
    // With the origin at the centre, the position (100, 100) is the middle of the circle, which
    // reaches from 80 to 120 both ways.
    circle.SetOrigin(Center, Vector2{0, 0});
    Quad quad(Color(White), Vector2{150, 10}, 40, 40);
    quad.SetCornerColors(Color(Red), Color(Green), Color(Blue), Color(White));
    Renderer::Begin2D();
    box.Render();
    circle.Render();
    quad.Render();
    Renderer::End2D();
    EXPECT_TRUE(PixelIs(10, 10, 255, 0, 0));
    // The box covers x 10 to 39 and y 10 to 29, so this is its last pixel, and (40, 30) lies just
    // outside.
    EXPECT_TRUE(PixelIs(39, 29, 255, 0, 0));
    EXPECT_TRUE(PixelIs(40, 30, 0, 0, 0));
    EXPECT_TRUE(PixelIs(100, 100, 0, 255, 0));
    EXPECT_TRUE(PixelIs(100, 85, 0, 255, 0));
    EXPECT_TRUE(PixelIs(84, 84, 0, 0, 0)); // outside the rim, inside the box
    // Colours blend between the corners, so even one pixel inside the corner is not pure; hence a
    // threshold rather than an exact colour.
    const VantorraTest::Pixel topLeft = mScope.Context().ReadPixel(151, 11);
    const VantorraTest::Pixel bottomLeft = mScope.Context().ReadPixel(151, 48);
    EXPECT_GT(topLeft.red, 200);
    EXPECT_GT(bottomLeft.blue, 200);
}

TEST_P(ShapeDrawingTest, ListDrawsEqualDepthsInInsertionOrder)
{
    GraphicList list;
    // The list position is added to that of its members: the red box at (0, 0) covers x 20 to 59
    // and y 10 to 49 on screen.
    list.SetPosition(20, 10);
    BoxShape* front = new BoxShape(Color(Blue), Vector2{60, 60}, 40, 40);
    // The other three boxes keep the default depth. This one is added first, so only its depth can
    // put it in front of the white box.
    front->SetDepth(0.5f);
    list.AddManagedGraphic(front);
    list.AddManagedGraphic(new BoxShape(Color(Red), Vector2{0, 0}, 40, 40));
    list.AddManagedGraphic(new BoxShape(Color(Green), Vector2{20, 20}, 40, 40));
    list.AddManagedGraphic(new BoxShape(Color(White), Vector2{50, 50}, 40, 40));
    Renderer::Begin2D();
    list.Render();
    Renderer::End2D();
    EXPECT_TRUE(PixelIs(25, 15, 255, 0, 0));
    EXPECT_TRUE(PixelIs(55, 45, 0, 255, 0)); // green was added after red at the same depth
    // Lies in both the green box, which ends at (79, 69), and the white one, which starts at (70,
    // 60); the later one shows.
    EXPECT_TRUE(PixelIs(75, 65, 255, 255, 255));
    EXPECT_TRUE(PixelIs(85, 75, 0, 0, 255)); // nearer depth wins although drawn first
}

TEST_P(ShapeDrawingTest, RotationAndScaleTurnAboutTheOrigin)
{
    BoxShape bar(Color(Blue), Vector2{100, 100}, 20, 4);
    // Scaling applies before the turn, giving a bar 4 wide and 40 high above (100, 100). The other
    // way round it would be 8 wide and 20 high and would not reach y = 61.
    bar.SetScale(2.0f, 1.0f);
    bar.SetRotation(90);
    Renderer::Begin2D();
    bar.Render();
    Renderer::End2D();
    // 40 px long after scaling, turned from pointing right to pointing up.
    EXPECT_TRUE(PixelIs(101, 61, 0, 0, 255));
    EXPECT_TRUE(PixelIs(101, 98, 0, 0, 255));
    EXPECT_TRUE(PixelIs(101, 58, 0, 0, 0));
    EXPECT_TRUE(PixelIs(110, 98, 0, 0, 0));
}

TEST_P(ShapeDrawingTest, OutlineStaysOnTheFillWhenTheCameraMovesOrShakes)
{
    OutlinedBoxShape box(Color(Blue), Color(White), Vector2{80, 80}, 40, 30);
    Camera camera;
    camera.SetPosition(Vector2{30, 20});
    camera.SetShake(HighIntensity, 1.0f);
    // The shake offset is worked out in Update, so this has to come before the shifted position is
    // read and before drawing.
    camera.Update(0.1f);
    SetActiveCamera(camera);
    const Vector2 shifted = camera.GetPositionWithShake();
    // Where the box should land on screen. Without a shake this is 80 - 30 = 50 and 80 - 20 = 60;
    // the shake moves fill and outline alike.
    const int left = static_cast<int>(std::floor(80 - shifted.x));
    const int top = static_cast<int>(std::floor(80 - shifted.y));
    Renderer::Begin2D();
    box.Render();
    Renderer::End2D();
    // The active camera is a local borrowed by reference, so it is replaced before it goes out of
    // scope.
    SetActiveCamera(nullptr);

    int whiteOnFillEdge = 0;
    int whiteElsewhere = 0;
    const std::vector<std::uint8_t> pixels = mScope.Context().ReadPixels();
    const int width = mScope.Context().Width();
    for (int y = 0; y < mScope.Context().Height(); ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const std::uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            // The blue fill and the black background both have little red and green, so what
            // remains is the white outline.
            if (p[0] < 200 || p[1] < 200)
            {
                continue;
            }
            // The 40 by 30 box with two pixels of slack on each side, to allow for how lines are
            // rasterised.
            const bool nearEdge = x >= left - 2 && x <= left + 42 && y >= top - 2 && y <= top + 32;
            ++(nearEdge ? whiteOnFillEdge : whiteElsewhere);
        }
    }
    // The outline is about 140 pixels long, so 60 shows that it was drawn without depending on
    // exact line coverage.
    EXPECT_GT(whiteOnFillEdge, 60);
    EXPECT_EQ(0, whiteElsewhere);
    EXPECT_TRUE(PixelIs(left + 20, top + 15, 0, 0, 255));
}

TEST(ShapeReportTest, VertexCountProblemsAreReportedAtEveryRenderAndStillDrawn)
{
    GraphicsContextScope scope;
    struct Row
    {
        PrimitiveType type;
        int vertices;
        std::vector<std::string> messages;
    };
    const std::string prefix = "mvExternalError: Expected at least ";
    // Too few vertices and a count that is not a multiple of 3 are separate checks: two vertices
    // as Triangles fail both, in this order. An empty shape reports nothing.
    const Row rows[] = {
        {Triangles, 4, {"mvExternalError: Expected vertices to contain a multiple of 3 for a PolygonContainer with "
                        "type Triangles"}},
        {Triangles, 2, {prefix + "3 vertices to be added to a PolygonContainer with type Triangles",
                        "mvExternalError: Expected vertices to contain a multiple of 3 for a PolygonContainer with "
                        "type Triangles"}},
        {TriangleStrip, 2, {prefix + "3 vertices to be added to a PolygonContainer with type TriangleStrip"}},
        {TriangleFan, 1, {prefix + "3 vertices to be added to a PolygonContainer with type TriangleFan"}},
        {Lines, 1, {prefix + "2 vertices to be added to a PolygonContainer with type Lines"}},
        {LineStrip, 1, {prefix + "2 vertices to be added to a PolygonContainer with type LineStrip"}},
        {LineLoop, 2, {prefix + "3 vertices to be added to a PolygonContainer with type LineLoop"}},
        {Triangles, 0, {}},
        {Triangles, 3, {}},
    };
    Renderer::Begin2D();
    for (const Row& row : rows)
    {
        PolygonShape shape;
        shape.SetPrimitiveType(row.type);
        for (int i = 0; i < row.vertices; ++i)
        {
            // A zigzag of (0, 20), (10, 0), (20, 20), (30, 0), so that any three neighbours form a
            // real triangle.
            shape.AddVertex(Vector2{static_cast<float>(10 * i), static_cast<float>(20 * ((i + 1) % 2))});
        }
        ReportRecorder reports;
        shape.Render();
        shape.Render();
        // The shape is rendered twice and the reports are not held back the second time, so the
        // row's messages are expected twice over.
        std::vector<std::string> expected = row.messages;
        expected.insert(expected.end(), row.messages.begin(), row.messages.end());
        EXPECT_EQ(expected, reports.Messages()) << "type " << row.type << " with " << row.vertices;
    }
    Renderer::End2D();
    // The 4-vertex triangle list still drew its first triangle.
    EXPECT_TRUE(IsColor(scope.Context().ReadPixel(10, 15), 255, 255, 255));
}

} // namespace
