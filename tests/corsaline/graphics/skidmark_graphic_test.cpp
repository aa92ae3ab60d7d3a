#include "corsaline/graphics/skidmark_graphic.h"
#include "gvn/core/gvn_mesh_manager.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "support/buffer_call_counter.h"
#include "support/motion_helpers.h"
#include "support/shader_drawing.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace
{

using Corsaline::Graphics::SkidmarkGraphic;
using Corsaline::Graphics::SkidPoint;
using Galvanor::Core::MeshVertex;
using Galvanor::Graphics::QuadRing;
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

    // The corners of the quads a render drew, oldest quad first, as the ring's buffer holds them.
    static std::vector<MeshVertex> Rendered(SkidmarkGraphic& marks)
    {
        marks.Render();
        const QuadRing& quads = marks.GetQuads();
        std::vector<MeshVertex> corners(quads.GetCount() * QuadRing::kVerticesPerQuad);
        const size_t quadBytes = QuadRing::kVerticesPerQuad * sizeof(MeshVertex);
        glBindBuffer(GL_ARRAY_BUFFER, quads.GetVertexBuffer());
        for (Moravel::Core::uint32 age = quads.GetCount(); age-- > 0;)
        {
            const size_t quad = quads.GetCount() - 1 - age;
            glGetBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(quads.GetSlot(age) * quadBytes),
                               static_cast<GLsizeiptr>(quadBytes), &corners[quad * QuadRing::kVerticesPerQuad]);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return corners;
    }

    size_t mLiveMeshes = 0;
};

// On the screen: a mark 20 pixels wide heading down the screen from (50, 40), so it starts at (50, 60).
TEST_F(SkidmarkTest, AStartedMarkIsOneDarkQuadDrawnOverTheRoad)
{
    SkidmarkGraphic marks(20.0f);
    EXPECT_TRUE(Rendered(marks).empty()) << "a new graphic has nothing to draw";

    const ShaderHandle shader = MakeShader(VantorraTest::kMaterialColorFragmentShader);
    // The caller's program would draw red; the marks bring their own.
    theShaderManager.SetShaderUniformVector4(shader, "uMaterialColor", 1, 0, 0, 1);
    theShaderManager.BindShader(shader);
    marks.StartSkidmark(Vector3(50, 40, 0), Vector3(0, 1, 0), Vector3(0, 0, -1));
    const std::vector<MeshVertex> quad = Rendered(marks);

    // Corners 0, 1, 2 and 0, 2, 3 are the two triangles: the start point's edge, then the position's.
    const Vector3 corners[] = {{40, 60, 0}, {60, 60, 0}, {60, 40, 0}, {40, 40, 0}};
    ASSERT_EQ(4u, quad.size());
    for (size_t index = 0; index < 4; ++index)
    {
        const MeshVertex& vertex = quad[index];
        ExpectVector(corners[index], Galvanor::Core::GetVertexPosition(vertex));
        ExpectVector(Vector3(0, 0, -1), Galvanor::Core::GetVertexNormal(vertex));
        EXPECT_EQ(0xFF404040u, vertex.color);
        EXPECT_EQ(0.0f, vertex.u);
        EXPECT_EQ(0.0f, vertex.v);
    }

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
    ASSERT_EQ(2u, marks.GetSkidPoints().GetCount());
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
        EXPECT_EQ(step.points, marks.GetSkidPoints().GetCount()) << step.position.z;
        ExpectVector(step.position, marks.GetSkidPoints().Back().position);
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
    EXPECT_LT(points.GetCount(), 600u);
    EXPECT_GT(points.GetCount(), 300u);
    EXPECT_TRUE(points.Front().startsMark);
    ExpectVector(Vector3(0, 0, -0.1f), points.Front().position);
    ExpectVector(Vector3(0, 0, -100.0f), points.Back().position);
    for (size_t index = 2; index < points.GetCount(); ++index)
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
    ASSERT_EQ(SkidmarkGraphic::kMaximumPoints, marks.GetSkidPoints().GetCount());
    EXPECT_TRUE(marks.GetSkidPoints().Front().startsMark);

    marks.AddSkidPoint(Vector3(0, 0, -1000), kAhead, kUp);
    ASSERT_EQ(SkidmarkGraphic::kMaximumPoints, marks.GetSkidPoints().GetCount());
    EXPECT_FALSE(marks.GetSkidPoints().Front().startsMark);
    ExpectVector(Vector3(0, 0, -1), marks.GetSkidPoints().Front().position);
    const std::vector<MeshVertex> corners = Rendered(marks);
    ASSERT_FALSE(corners.empty());
    ExpectVector(Vector3(0.05f, 0, -1), Galvanor::Core::GetVertexPosition(corners[0]));
    ExpectVector(Vector3(0.05f, 0, -1000), Galvanor::Core::GetVertexPosition(corners.back()));
    EXPECT_EQ(4 * (SkidmarkGraphic::kMaximumPoints - 1), corners.size());

    // Starting a mark drops nothing.
    marks.StartSkidmark(Vector3(5, 0, 0), kAhead, kUp);
    EXPECT_EQ(SkidmarkGraphic::kMaximumPoints + 2, marks.GetSkidPoints().GetCount());
    EXPECT_EQ(SkidmarkGraphic::kMaximumPoints, marks.GetQuads().GetCount());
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
    ASSERT_EQ(6u, marks.GetSkidPoints().GetCount());
    const std::vector<MeshVertex> corners = Rendered(marks);
    // Two quads in each mark, each quad's corners on its own mark (x 0 or 3).
    ASSERT_EQ(16u, corners.size());
    for (size_t quad = 0; quad < 4; ++quad)
    {
        std::set<int> marksUsed;
        for (size_t corner = 0; corner < 4; ++corner)
        {
            marksUsed.insert(static_cast<int>(std::lround(corners[4 * quad + corner].x / 3.0f)));
        }
        EXPECT_EQ(std::set<int>{quad < 2 ? 0 : 1}, marksUsed) << "quad " << quad;
    }
}

TEST_F(SkidmarkTest, WidthsClearingAndDegenerateSides)
{
    SkidmarkGraphic marks(0.1f);
    marks.StartSkidmark(Vector3(0, 0, 0), kAhead, kUp);
    marks.AddSkidPoint(Vector3(0, 0, -1), kAhead, kUp);
    marks.SetWidth(0.4f);
    marks.AddSkidPoint(Vector3(0, 0, -2), kAhead, kUp);
    ASSERT_EQ(3u, marks.GetSkidPoints().GetCount());
    EXPECT_FLOAT_EQ(0.1f, marks.GetSkidPoints()[1].width);
    EXPECT_FLOAT_EQ(0.4f, marks.GetSkidPoints()[2].width);
    std::vector<MeshVertex> corners = Rendered(marks);
    ASSERT_EQ(8u, corners.size());
    // The second quad: the old width at its start, the new at its end.
    ExpectVector(Vector3(0.05f, 0, -1), Galvanor::Core::GetVertexPosition(corners[4]));
    ExpectVector(Vector3(0.2f, 0, -2), Galvanor::Core::GetVertexPosition(corners[7]));

    marks.ClearSkidmarks();
    EXPECT_TRUE(marks.GetSkidPoints().IsEmpty());
    EXPECT_TRUE(Rendered(marks).empty());
    EXPECT_EQ(mLiveMeshes, gvnImplementation::GetLiveMeshCount()) << "the marks make no meshes";

    // A heading along the normal has no side: a strip of no width, not an error.
    marks.StartSkidmark(Vector3(0, 0, 0), kUp, kUp);
    ExpectVector(Vector3(0, 0, 0), marks.GetSkidPoints()[0].side);
    corners = Rendered(marks);
    ASSERT_EQ(4u, corners.size());
    ExpectVector(Galvanor::Core::GetVertexPosition(corners[0]), Galvanor::Core::GetVertexPosition(corners[1]));
}

TEST_F(SkidmarkTest, AHiddenGraphicDrawsNothingUntilShown)
{
    SkidmarkGraphic marks(0.1f);
    EXPECT_TRUE(marks.IsVisible());
    marks.SetVisible(false);
    EXPECT_FALSE(marks.IsVisible());
    marks.StartSkidmark(Vector3(0, 0, 0), kAhead, kUp);
    marks.Render();
    EXPECT_EQ(1u, marks.GetQuads().GetWaitingCount()) << "nothing copied";
    EXPECT_EQ(mLiveMeshes, gvnImplementation::GetLiveMeshCount());

    marks.SetVisible(true);
    EXPECT_EQ(4u, Rendered(marks).size());
    EXPECT_EQ(0u, marks.GetQuads().GetWaitingCount());
}

// A car sliding for many frames, five steps a frame, a new mark now and then: its quads go into storage
// taken when the graphic was made. No frame makes, deletes, re-specifies or maps a buffer; each copies its
// few new quads with at most two sub-data writes (two only where the ring wraps).
TEST_F(SkidmarkTest, SkiddingFramesCopyQuadsIntoStorageTakenOnce)
{
    SkidmarkGraphic marks(0.1f);
    ASSERT_TRUE(marks.GetQuads().HasBuffers()) << "made with the graphic, while a context exists";
    VantorraTest::BufferCallCounter counter;
    float z = 0.0f;
    int mostWrites = 0;
    for (int frame = 0; frame < 400; ++frame)
    {
        for (int step = 0; step < 5; ++step)
        {
            z -= 0.25f;
            if (0 == (frame * 5 + step) % 97)
            {
                marks.StartSkidmark(Vector3(0, 0, z), kAhead, kUp);
            }
            else
            {
                marks.AddSkidPoint(Vector3(0, 0, z), kAhead, kUp);
            }
        }
        const int writesBefore = counter.Calls().written;
        marks.Render();
        mostWrites = std::max(mostWrites, counter.Calls().written - writesBefore);
    }
    EXPECT_EQ(0, counter.Calls().created);
    EXPECT_EQ(0, counter.Calls().deleted);
    EXPECT_EQ(0, counter.Calls().specified);
    EXPECT_EQ(0, counter.Calls().mapped);
    EXPECT_GE(counter.Calls().written, 400);
    EXPECT_LE(mostWrites, 2);
    // The quads the five steps touched, 144 bytes each, not the whole ring (a step after a start moves the
    // start's second point instead of adding one).
    EXPECT_LE(counter.Calls().writtenBytes, 400L * 5 * 144);
    EXPECT_GE(counter.Calls().writtenBytes, 400L * 4 * 144);
    // 2000 quads went through a ring of 1001: it wrapped, and the oldest went with their points.
    EXPECT_EQ(SkidmarkGraphic::kMaximumPoints, marks.GetSkidPoints().GetCount());
    EXPECT_LT(marks.GetQuads().GetCount(), SkidmarkGraphic::kMaximumPoints);
    // The oldest quad starts at the point before the oldest point joined to one.
    size_t joined = 1;
    while (marks.GetSkidPoints()[joined].startsMark)
    {
        ++joined;
    }
    const std::vector<MeshVertex> corners = Rendered(marks);
    ExpectVector(Vector3(0.05f, 0, marks.GetSkidPoints()[joined - 1].position.z),
                 Galvanor::Core::GetVertexPosition(corners[0]));
    ExpectVector(Vector3(0.05f, 0, z), Galvanor::Core::GetVertexPosition(corners.back()));
}

// Marks started over and over (a wheel sliding in bursts) past the cap: the list stays within its storage
// (each start would otherwise add two points for good), and the quads drawn are those of the points kept.
TEST_F(SkidmarkTest, MarksStartedOverAndOverKeepTheListWithinItsStorage)
{
    SkidmarkGraphic marks(0.1f);
    for (int burst = 0; burst < 3000; ++burst)
    {
        const float x = static_cast<float>(burst);
        marks.StartSkidmark(Vector3(x, 0, 0), kAhead, kUp);
        marks.AddSkidPoint(Vector3(x, 0, -1), kAhead, kUp);
    }
    const auto& points = marks.GetSkidPoints();
    EXPECT_LE(points.GetCount(), SkidmarkGraphic::kPointCapacity);
    EXPECT_GE(points.GetCount(), SkidmarkGraphic::kMaximumPoints - 1);
    ExpectVector(Vector3(2999, 0, -1), points.Back().position);
    size_t joined = 0;
    for (size_t index = 1; index < points.GetCount(); ++index)
    {
        joined += points[index].startsMark ? 0 : 1;
    }
    const std::vector<MeshVertex> corners = Rendered(marks);
    EXPECT_EQ(joined, marks.GetQuads().GetCount());
    ASSERT_EQ(4 * joined, corners.size());
    EXPECT_FLOAT_EQ(2999.05f, corners.back().x);
}

// Marks 4 pixels square on a grid of 6-pixel cells, one started in each cell: only the newest 501 fit in the
// list, and their quads lie on both sides of the ring's wrap (slots 699 to 1000, then 0 to 198). The
// cells of the marks dropped stay black; those kept are dark grey on both sides of the wrap, and again
// after the graphics context was lost and made anew.
TEST_F(SkidmarkTest, TheRingWrapsDrawingTheQuadsKeptOnBothSidesOfTheWrap)
{
    const int kColumns = 40;
    const int kMarks = 1200;
    auto cellX = [](int cell) { return 8 + 6 * (cell % kColumns); };
    auto cellY = [](int cell) { return 8 + 6 * (cell / kColumns); };
    SkidmarkGraphic marks(4.0f);
    for (int cell = 0; cell < kMarks; ++cell)
    {
        marks.StartSkidmark(Vector3(static_cast<float>(cellX(cell)), static_cast<float>(cellY(cell)), 0),
                            Vector3(0, 1, 0), Vector3(0, 0, -1));
        // The first frames draw as they go, so the ring holds quads in every slot before it wraps.
        if (cell % 50 == 0)
        {
            marks.Render();
        }
    }
    const QuadRing& quads = marks.GetQuads();
    ASSERT_EQ(501u, quads.GetCount());
    EXPECT_EQ(699u, quads.GetOldestSlot());
    EXPECT_EQ(198u, quads.GetSlot(0));

    const struct
    {
        int cell;
        bool drawn;
    } cells[] = {
        {0, false},   {698, false}, // dropped
        {699, true},  {850, true},  {1000, true}, // slots 699 to 1000
        {1001, true}, {1100, true}, {1199, true}, // slots 0 to 198
        {1200, false},              // never started
    };
    for (int context = 0; context < 2; ++context)
    {
        mScope.ClearScreen();
        marks.Render();
        for (const auto& cell : cells)
        {
            const int grey = cell.drawn ? 13 : 0;
            EXPECT_TRUE(PixelIs(Context(), cellX(cell.cell), cellY(cell.cell) + 2, grey, grey, grey))
                << "cell " << cell.cell << ", context " << context;
        }
        Galvanor::Graphics::DestroyQuadRingGraphicsContext();
        EXPECT_FALSE(quads.HasBuffers());
        Galvanor::Graphics::CreateQuadRingGraphicsContext();
        EXPECT_EQ(501u, quads.GetWaitingCount()) << "new storage waits for every quad";
    }
}

} // namespace
