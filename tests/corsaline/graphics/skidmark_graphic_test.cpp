#include "corsaline/graphics/skidmark_graphic.h"
#include "gvn/core/gvn_mesh_manager.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "support/motion_helpers.h"
#include "support/shader_drawing.h"

#include <GL/glew.h>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace
{

using Corsaline::Graphics::SkidmarkGraphic;
using Corsaline::Graphics::SkidPoint;
using Galvanor::Core::MeshData;
using Galvanor::Core::theMeshManager;
using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::theShaderManager;
using Moravel::Math::Vector3;
using VantorraTest::ExpectVector;
using VantorraTest::PixelIs;

const Vector3 kUp(0, 1, 0);
const Vector3 kAhead(0, 0, -1);

// Marks are meshes drawn with the process-wide shader manager.
class SkidmarkTest : public VantorraTest::ShaderDrawingTest
{
protected:
    SkidmarkTest() { UseGlobalShaderManager(); }

    void SetUp() override
    {
        VantorraTest::ShaderDrawingTest::SetUp();
        if (!gvnImplementation::AreInternalShadersLoaded())
        {
            Galvanor::Graphics::LoadInternalShaders();
        }
        Galvanor::Graphics::CreateMeshGraphicsContext();
        mLiveMeshes = gvnImplementation::GetLiveMeshCount();
    }

    void TearDown() override
    {
        Galvanor::Graphics::DestroyMeshGraphicsContext();
        VantorraTest::ShaderDrawingTest::TearDown();
    }

    // The mesh after a render; null when the graphic has none.
    static const MeshData* Rendered(SkidmarkGraphic& marks)
    {
        marks.Render();
        return marks.GetMesh().IsValid() ? theMeshManager.GetMesh(marks.GetMesh()) : nullptr;
    }

    size_t mLiveMeshes = 0;
};

// On the screen: a mark 20 pixels wide heading down the screen from (50, 40), so it starts at (50, 60).
TEST_F(SkidmarkTest, AStartedMarkIsOneDarkQuadDrawnOverTheRoad)
{
    SkidmarkGraphic marks(20.0f);
    EXPECT_EQ(nullptr, Rendered(marks)) << "a new graphic has nothing to draw";

    const ShaderHandle shader = MakeShader(VantorraTest::kMaterialColorFragmentShader);
    // The caller's program would draw red; the marks bring their own.
    theShaderManager.SetShaderUniformVector4(shader, "uMaterialColor", 1, 0, 0, 1);
    theShaderManager.BindShader(shader);
    marks.StartSkidmark(Vector3(50, 40, 0), Vector3(0, 1, 0), Vector3(0, 0, -1));
    const MeshData* mesh = Rendered(marks);
    ASSERT_NE(nullptr, mesh);

    const Vector3 corners[] = {{40, 60, 0}, {60, 60, 0}, {40, 40, 0}, {60, 40, 0}};
    ASSERT_EQ(4u, mesh->vertices.size());
    for (size_t index = 0; index < 4; ++index)
    {
        const Galvanor::Core::MeshVertex& vertex = mesh->vertices[index];
        ExpectVector(corners[index], Galvanor::Core::GetVertexPosition(vertex));
        ExpectVector(Vector3(0, 0, -1), Galvanor::Core::GetVertexNormal(vertex));
        EXPECT_EQ(0xFF404040u, vertex.color);
        EXPECT_EQ(0.0f, vertex.u);
        EXPECT_EQ(0.0f, vertex.v);
    }
    EXPECT_EQ((std::vector<Moravel::Core::uint32>{0, 1, 3, 0, 3, 2}), mesh->indices);

    // The debug-line program takes the grey 0x40 to linear light: (64 / 255)^2.2 * 255 = 13.
    EXPECT_TRUE(PixelIs(Context(), 50, 50, 13, 13, 13));
    EXPECT_TRUE(PixelIs(Context(), 45, 43, 13, 13, 13));
    EXPECT_TRUE(PixelIs(Context(), 65, 50, 0, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 50, 35, 0, 0, 0));
    // The depth writes and the offset are for the marks alone.
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(GL_TRUE, depthMask);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_EQ(shader, theShaderManager.GetBoundShader());
    theShaderManager.BindShader(Galvanor::Graphics::InvalidShaderHandle());
}

TEST_F(SkidmarkTest, TheFirstPointOfAnEmptyGraphicStartsAMark)
{
    SkidmarkGraphic marks(0.1f);
    marks.AddSkidPoint(Vector3(1, 0, 2), kAhead, kUp);
    ASSERT_EQ(2u, marks.GetSkidPoints().size());
    const SkidPoint& first = marks.GetSkidPoints()[0];
    EXPECT_TRUE(first.startsMark);
    ExpectVector(Vector3(1, 0, 1.9f), first.position);
    // Ahead along -z with the road's normal up: the side points to the car's right.
    ExpectVector(Vector3(1, 0, 0), first.side);
    EXPECT_FALSE(marks.GetSkidPoints()[1].startsMark);
    ExpectVector(Vector3(1, 0, 2), marks.GetSkidPoints()[1].position);
}

// While the newest point is within two widths of the one before it and the heading barely turned, the
// newest point moves along; otherwise a point is added.
TEST_F(SkidmarkTest, CloseStepsMoveTheNewestPointAndTurnsOrDistanceAddOne)
{
    SkidmarkGraphic marks(0.1f);
    marks.StartSkidmark(Vector3(0, 0, 0), kAhead, kUp);
    const float turned = 0.35f; // about 20 degrees
    const struct
    {
        Vector3 position;
        Vector3 direction;
        size_t points;
    } steps[] = {
        {Vector3(0, 0, -0.05f), kAhead, 2},
        {Vector3(0, 0, -0.12f), kAhead, 2},
        {Vector3(0, 0, -0.25f), kAhead, 2},
        {Vector3(0, 0, -0.32f), kAhead, 2}, // the newest was 0.15 from the start point: still close
        {Vector3(0, 0, -0.36f), kAhead, 3}, // the newest was 0.22 away: a new point
        {Vector3(0, 0, -0.40f), kAhead, 3},
        {Vector3(0, 0, -0.42f), Vector3(std::sin(turned), 0, -std::cos(turned)), 4},
    };
    for (const auto& step : steps)
    {
        marks.AddSkidPoint(step.position, step.direction, kUp);
        EXPECT_EQ(step.points, marks.GetSkidPoints().size()) << step.position.z;
        ExpectVector(step.position, marks.GetSkidPoints().back().position);
    }
    ExpectVector(Vector3(0, 0, -0.32f), marks.GetSkidPoints()[1].position);
    ExpectVector(Vector3(0, 0, -0.40f), marks.GetSkidPoints()[2].position);
}

// A car sliding 100 units at 5 units per second lays its mark in points about two widths apart: the mark
// stays well under the point cap and keeps its start.
TEST_F(SkidmarkTest, ALongSlideKeepsItsStart)
{
    SkidmarkGraphic marks(0.1f);
    marks.StartSkidmark(Vector3(0, 0, 0), kAhead, kUp);
    for (int step = 1; step <= 2000; ++step)
    {
        marks.AddSkidPoint(Vector3(0, 0, -0.05f * static_cast<float>(step)), kAhead, kUp);
    }
    const auto& points = marks.GetSkidPoints();
    EXPECT_LT(points.size(), 600u);
    EXPECT_GT(points.size(), 300u);
    EXPECT_TRUE(points.front().startsMark);
    ExpectVector(Vector3(0, 0, -0.1f), points.front().position);
    ExpectVector(Vector3(0, 0, -100.0f), points.back().position);
    for (size_t index = 2; index < points.size(); ++index)
    {
        EXPECT_LE(std::fabs(points[index].position.z - points[index - 1].position.z), 0.2f + 0.05f + 1e-4f);
    }
}

TEST_F(SkidmarkTest, PastTheCapTheOldestPointGoesAndTheStripStartsAtTheNext)
{
    SkidmarkGraphic marks(0.1f);
    marks.StartSkidmark(Vector3(0, 0, 0), kAhead, kUp);
    // The first step only moves the newest point (it is 0.1 from the start point).
    for (int step = 1; step <= 999; ++step)
    {
        marks.AddSkidPoint(Vector3(0, 0, -static_cast<float>(step)), kAhead, kUp);
    }
    ASSERT_EQ(SkidmarkGraphic::kMaximumPoints, marks.GetSkidPoints().size());
    EXPECT_TRUE(marks.GetSkidPoints().front().startsMark);

    marks.AddSkidPoint(Vector3(0, 0, -1000), kAhead, kUp);
    ASSERT_EQ(SkidmarkGraphic::kMaximumPoints, marks.GetSkidPoints().size());
    EXPECT_FALSE(marks.GetSkidPoints().front().startsMark);
    ExpectVector(Vector3(0, 0, -1), marks.GetSkidPoints().front().position);
    const MeshData* mesh = Rendered(marks);
    ASSERT_NE(nullptr, mesh);
    ExpectVector(Vector3(0.05f, 0, -1), Galvanor::Core::GetVertexPosition(mesh->vertices[0]));
    EXPECT_EQ(2 * (SkidmarkGraphic::kMaximumPoints - 1), mesh->GetTriangleCount());

    // Starting a mark drops nothing.
    marks.StartSkidmark(Vector3(5, 0, 0), kAhead, kUp);
    EXPECT_EQ(SkidmarkGraphic::kMaximumPoints + 2, marks.GetSkidPoints().size());
}

TEST_F(SkidmarkTest, TwoMarksAreTwoStripsThatDoNotJoin)
{
    SkidmarkGraphic marks(0.1f);
    for (const float x : {0.0f, 3.0f})
    {
        marks.StartSkidmark(Vector3(x, 0, 0), kAhead, kUp);
        marks.AddSkidPoint(Vector3(x, 0, -1), kAhead, kUp);
        marks.AddSkidPoint(Vector3(x, 0, -2), kAhead, kUp);
    }
    ASSERT_EQ(6u, marks.GetSkidPoints().size());
    const MeshData* mesh = Rendered(marks);
    ASSERT_NE(nullptr, mesh);
    ASSERT_EQ(12u, mesh->vertices.size());
    // Two quads in each mark, each triangle within its own mark's six vertices.
    ASSERT_EQ(8u, mesh->GetTriangleCount());
    for (size_t triangle = 0; triangle < mesh->GetTriangleCount(); ++triangle)
    {
        std::set<Moravel::Core::uint32> marksUsed;
        for (size_t corner = 0; corner < 3; ++corner)
        {
            marksUsed.insert(mesh->indices[3 * triangle + corner] / 6);
        }
        EXPECT_EQ(1u, marksUsed.size()) << "triangle " << triangle;
    }
}

TEST_F(SkidmarkTest, WidthsClearingAndDegenerateSides)
{
    SkidmarkGraphic marks(0.1f);
    marks.StartSkidmark(Vector3(0, 0, 0), kAhead, kUp);
    marks.AddSkidPoint(Vector3(0, 0, -1), kAhead, kUp);
    marks.SetWidth(0.4f);
    marks.AddSkidPoint(Vector3(0, 0, -2), kAhead, kUp);
    ASSERT_EQ(3u, marks.GetSkidPoints().size());
    EXPECT_FLOAT_EQ(0.1f, marks.GetSkidPoints()[1].width);
    EXPECT_FLOAT_EQ(0.4f, marks.GetSkidPoints()[2].width);
    const MeshData* mesh = Rendered(marks);
    ASSERT_NE(nullptr, mesh);
    ExpectVector(Vector3(0.2f, 0, -2), Galvanor::Core::GetVertexPosition(mesh->vertices[4]));

    marks.ClearSkidmarks();
    EXPECT_TRUE(marks.GetSkidPoints().empty());
    EXPECT_EQ(nullptr, Rendered(marks));
    EXPECT_EQ(mLiveMeshes, gvnImplementation::GetLiveMeshCount()) << "the old mesh is released";

    // A heading along the normal has no side: a strip of no width, not an error.
    marks.StartSkidmark(Vector3(0, 0, 0), kUp, kUp);
    ExpectVector(Vector3(0, 0, 0), marks.GetSkidPoints()[0].side);
    mesh = Rendered(marks);
    ASSERT_NE(nullptr, mesh);
    ExpectVector(Galvanor::Core::GetVertexPosition(mesh->vertices[0]),
                 Galvanor::Core::GetVertexPosition(mesh->vertices[1]));
}

TEST_F(SkidmarkTest, AHiddenGraphicDrawsNothingUntilShown)
{
    SkidmarkGraphic marks(0.1f);
    EXPECT_TRUE(marks.IsVisible());
    marks.SetVisible(false);
    EXPECT_FALSE(marks.IsVisible());
    marks.StartSkidmark(Vector3(0, 0, 0), kAhead, kUp);
    marks.Render();
    EXPECT_FALSE(marks.GetMesh().IsValid());
    EXPECT_EQ(mLiveMeshes, gvnImplementation::GetLiveMeshCount());

    marks.SetVisible(true);
    EXPECT_NE(nullptr, Rendered(marks));
}

} // namespace
