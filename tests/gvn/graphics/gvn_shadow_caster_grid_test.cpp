#include "gvn/graphics/gvn_shadow_caster_grid.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Galvanor::Graphics::AxisAlignedBox;
using Galvanor::Graphics::ShadowCasterGrid;
using Galvanor::Graphics::TransformBox;
using Moravel::Math::Matrix4;

constexpr int kCells = ShadowCasterGrid::kCells;
// A cell's side in map units.
constexpr float kCell = 1.0f / static_cast<float>(kCells);

// Light view and world alike; cascade k's map: x and y scaled by 2^-k around the middle of the map (one
// world unit is a cell in cascade 0, cascade 3 shows eight times as much), depth z / 100 + 0.5 in all.
struct CascadeMaps
{
    CascadeMaps()
    {
        for (int cascade = 0; cascade < ShadowCasterGrid::kCascades; ++cascade)
        {
            const float scale = kCell / static_cast<float>(1 << cascade);
            maps[cascade] = Matrix4(scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 0.01f, 0, 0.5f, 0.5f, 0.5f, 1);
        }
    }
    Matrix4 maps[ShadowCasterGrid::kCascades];
};

AxisAlignedBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return AxisAlignedBox{{x0, y0, z0}, {x1, y1, z1}};
}

// Cascade 0's cell (column, row) holds world x from column - 32 to column - 31, likewise y.
float Depth(float z)
{
    return z * 0.01f + 0.5f - ShadowCasterGrid::kDepthMargin;
}

class ShadowCasterGridTest : public ::testing::Test
{
protected:
    void Begin(float reach)
    {
        const float reaches[ShadowCasterGrid::kCascades] = {reach, reach, reach, reach};
        mGrid.Begin(Matrix4::Identity(), mMaps.maps, reaches);
    }
    void Add(const AxisAlignedBox& box, const Matrix4& toWorld = Matrix4::Identity())
    {
        mGrid.AddCasters(&box, 1, toWorld);
    }

    CascadeMaps mMaps;
    ShadowCasterGrid mGrid;
};

TEST(AxisAlignedBoxTest, TheBoundsThroughAMatrixHoldEveryCornerOfTheBox)
{
    const AxisAlignedBox box = Box(-1.0f, 0.0f, 2.0f, 3.0f, 1.0f, 5.0f);
    // A quarter turn about y, a mirror in x and a scale, then a move.
    const Matrix4 matrix(0, 0, -2, 0, 0, 1, 0, 0, -1, 0, 0, 0, 10, 20, 30, 1);
    const AxisAlignedBox moved = TransformBox(box, matrix);
    const float expected[2][3] = {{5.0f, 20.0f, 24.0f}, {8.0f, 21.0f, 32.0f}};
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_FLOAT_EQ(expected[0][axis], moved.minimum[axis]) << "axis " << axis;
        EXPECT_FLOAT_EQ(expected[1][axis], moved.maximum[axis]) << "axis " << axis;
    }
}

TEST_F(ShadowCasterGridTest, ACasterGivesItsNearestDepthToTheCellsItCoversAndNoOthers)
{
    Begin(0.0f);
    // World x and y 0.25..0.75: inside cascade 0's cell (32, 32), at depths 3 to 7.
    Add(Box(0.25f, 0.25f, 3.0f, 0.75f, 0.75f, 7.0f));
    EXPECT_FLOAT_EQ(Depth(3.0f), mGrid.GetCell(0, 32, 32));
    for (const auto& cell : std::vector<std::pair<int, int>>{{31, 32}, {33, 32}, {32, 31}, {32, 33}, {0, 0}})
    {
        EXPECT_EQ(ShadowCasterGrid::kNoCaster, mGrid.GetCell(0, cell.first, cell.second))
            << cell.first << ", " << cell.second;
    }
    // Each cascade puts it at its own scale: still cell (32, 32), the middle.
    for (int cascade = 1; cascade < ShadowCasterGrid::kCascades; ++cascade)
    {
        EXPECT_FLOAT_EQ(Depth(3.0f), mGrid.GetCell(cascade, 32, 32)) << "cascade " << cascade;
        EXPECT_EQ(ShadowCasterGrid::kNoCaster, mGrid.GetCell(cascade, 31, 31)) << "cascade " << cascade;
    }
    // A new frame starts free of casters.
    Begin(0.0f);
    EXPECT_EQ(ShadowCasterGrid::kNoCaster, mGrid.GetCell(0, 32, 32));
}

// A frame that redraws some cascades only: the others keep what their quarters hold, the casters of the last
// frame that drew them, under the matrices they were drawn with; the casters and matrices of this frame go to
// the redrawn ones alone.
TEST_F(ShadowCasterGridTest, ACascadeNotRedrawnKeepsItsCellsAndItsMap)
{
    Begin(0.0f);
    Add(Box(0.25f, 0.25f, 3.0f, 0.75f, 0.75f, 7.0f));
    // The casters move two units along x, the maps one cell of cascade 0 along y; cascade 3 is not redrawn.
    CascadeMaps moved;
    for (Matrix4& map : moved.maps)
    {
        map.m[13] += kCell;
    }
    const float reaches[ShadowCasterGrid::kCascades] = {0.0f, 0.0f, 0.0f, 0.0f};
    const bool redrawn[ShadowCasterGrid::kCascades] = {true, true, true, false};
    mGrid.Begin(Matrix4::Identity(), moved.maps, reaches, redrawn);
    // The new caster is nearer the light: in cascade 3's old map it would fall in the old one's cell.
    Add(Box(2.25f, 0.25f, 1.0f, 2.75f, 0.75f, 7.0f));
    EXPECT_FLOAT_EQ(Depth(1.0f), mGrid.GetCell(0, 34, 33));
    EXPECT_EQ(ShadowCasterGrid::kNoCaster, mGrid.GetCell(0, 32, 32)) << "the old caster left cascade 0";
    EXPECT_FLOAT_EQ(Depth(3.0f), mGrid.GetCell(3, 32, 32)) << "cascade 3 holds the old caster, not the new one";
    EXPECT_EQ(ShadowCasterGrid::kNoCaster, mGrid.GetCell(3, 32, 33)) << "nor the new one under the new map";
    // A caster of unknown extent: every cell of every cascade is unknown, which is always safe.
    mGrid.AddUnboundedCaster();
    EXPECT_EQ(ShadowCasterGrid::kUnknown, mGrid.GetCell(0, 0, 0));
    EXPECT_EQ(ShadowCasterGrid::kUnknown, mGrid.GetCell(3, 32, 32));
}

TEST_F(ShadowCasterGridTest, ACellKeepsTheNearestOfTheCastersThatTouchIt)
{
    Begin(0.0f);
    Add(Box(0.1f, 0.1f, 6.0f, 0.4f, 0.4f, 9.0f));
    Add(Box(0.6f, 0.6f, -2.0f, 1.4f, 0.9f, 1.0f));
    Add(Box(0.3f, 0.5f, 4.0f, 0.5f, 0.6f, 5.0f));
    EXPECT_FLOAT_EQ(Depth(-2.0f), mGrid.GetCell(0, 32, 32));
    EXPECT_FLOAT_EQ(Depth(-2.0f), mGrid.GetCell(0, 33, 32)) << "the second reaches into the next cell";
    // The caster's transform places its box.
    const Matrix4 moved(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -5.0f, 0, -10.0f, 1);
    Add(Box(0.1f, 0.1f, 0.0f, 0.2f, 0.2f, 1.0f), moved);
    EXPECT_FLOAT_EQ(Depth(-10.0f), mGrid.GetCell(0, 27, 32));
}

// The lookup's reach widens every caster on all four sides: the cells within it of the caster's bounds take
// its depth, along both axes of the map.
TEST_F(ShadowCasterGridTest, TheReachOfTheLookupWidensEveryCasterOnAllFourSides)
{
    struct Case
    {
        float reach;
        int first;
        int last;
    };
    // The caster spans world x and y 0.25..0.75 (map 0.5 + 0.25 / 64 .. 0.5 + 0.75 / 64): cell (32, 32).
    // A reach of 1.3 cells takes it past the neighbouring cells on each side into the next ones.
    const Case cases[] = {
        {0.0f, 32, 32}, {0.2f * kCell, 32, 32}, {0.3f * kCell, 31, 33}, {1.3f * kCell, 30, 34}};
    for (const Case& test : cases)
    {
        Begin(test.reach);
        Add(Box(0.25f, 0.25f, 1.0f, 0.75f, 0.75f, 2.0f));
        for (int row = 27; row <= 37; ++row)
        {
            for (int column = 27; column <= 37; ++column)
            {
                const bool reached =
                    column >= test.first && column <= test.last && row >= test.first && row <= test.last;
                EXPECT_EQ(reached ? Depth(1.0f) : ShadowCasterGrid::kNoCaster, mGrid.GetCell(0, column, row))
                    << "reach " << test.reach / kCell << " cells, column " << column << ", row " << row;
            }
        }
    }
}

TEST_F(ShadowCasterGridTest, ACasterAcrossTheEdgeOfACascadeCoversItsCellsInsideAndNothingBeyond)
{
    Begin(0.0f);
    // Cascade 0 spans world -32..32: this box reaches from inside its last column far beyond it; in cascade 1
    // (world -64..64) it starts in column 47.
    Add(Box(31.5f, 0.25f, 2.0f, 86.0f, 0.75f, 3.0f));
    EXPECT_FLOAT_EQ(Depth(2.0f), mGrid.GetCell(0, kCells - 1, 32));
    EXPECT_EQ(ShadowCasterGrid::kNoCaster, mGrid.GetCell(0, kCells - 2, 32));
    EXPECT_FLOAT_EQ(Depth(2.0f), mGrid.GetCell(1, 47, 32));
    EXPECT_FLOAT_EQ(Depth(2.0f), mGrid.GetCell(1, kCells - 1, 32));
    EXPECT_EQ(ShadowCasterGrid::kNoCaster, mGrid.GetCell(1, 46, 32));
    // A caster wholly beyond the map leaves every cell of that cascade free.
    Begin(0.0f);
    Add(Box(-200.0f, -200.0f, 0.0f, -70.0f, -66.0f, 1.0f));
    for (int cascade = 0; cascade < 2; ++cascade)
    {
        for (int cell = 0; cell < kCells; ++cell)
        {
            EXPECT_EQ(ShadowCasterGrid::kNoCaster, mGrid.GetCell(cascade, cell, cell));
        }
    }
    EXPECT_FLOAT_EQ(Depth(0.0f), mGrid.GetCell(2, 0, 0)) << "cascade 2 spans world -128..128";
}

TEST_F(ShadowCasterGridTest, CastersOfUnknownExtentLeaveCellsUnknown)
{
    Begin(0.0f);
    mGrid.AddUnboundedCaster();
    EXPECT_EQ(ShadowCasterGrid::kUnknown, mGrid.GetCell(0, 32, 32));
    EXPECT_EQ(ShadowCasterGrid::kUnknown, mGrid.GetCell(3, 0, 63));
    // Bounds that are no numbers count as unknown in their cascade.
    Begin(0.0f);
    Add(Box(NAN, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(ShadowCasterGrid::kUnknown, mGrid.GetCell(0, 32, 32));
}

// A reach beyond the lookup's margin: a lookup from a cell that near an edge may read the next quarter of the
// atlas, so every cell within the excess of each of the four edges is unknown, and no cell further in.
TEST_F(ShadowCasterGridTest, AReachBeyondTheCascadeMarginLeavesABandAlongEachEdgeUnknown)
{
    struct Edge
    {
        const char* name;
        // The cell `depth` cells in from the edge, `along` cells along it.
        int (*column)(int depth, int along);
        int (*row)(int depth, int along);
    };
    const Edge edges[] = {
        {"left", [](int depth, int) { return depth; }, [](int, int along) { return along; }},
        {"right", [](int depth, int) { return kCells - 1 - depth; }, [](int, int along) { return along; }},
        {"bottom", [](int, int along) { return along; }, [](int depth, int) { return depth; }},
        {"top", [](int, int along) { return along; }, [](int depth, int) { return kCells - 1 - depth; }},
    };
    struct Band
    {
        float excess;
        int cells;
    };
    // The excess in cells, and the band it leaves unknown: every cell it reaches into.
    const Band bands[] = {{0.5f, 1}, {1.5f, 2}, {2.2f, 3}};
    for (const Band& band : bands)
    {
        Begin(ShadowCasterGrid::kCascadeEdgeMargin + band.excess * kCell);
        for (const Edge& edge : edges)
        {
            // Along the middle of the edge, clear of the bands across it.
            for (const int along : {band.cells, kCells / 2, kCells - 1 - band.cells})
            {
                for (int depth = 0; depth <= band.cells; ++depth)
                {
                    const float expected =
                        depth < band.cells ? ShadowCasterGrid::kUnknown : ShadowCasterGrid::kNoCaster;
                    EXPECT_EQ(expected, mGrid.GetCell(0, edge.column(depth, along), edge.row(depth, along)))
                        << edge.name << " edge, excess " << band.excess << " cells, " << depth
                        << " cells in, " << along << " along";
                }
            }
        }
        EXPECT_EQ(ShadowCasterGrid::kNoCaster, mGrid.GetCell(0, kCells / 2, kCells / 2));
    }
}

// A receiver is shadowed where a caster lies nearer the light in a cell under it, in a cascade the lookup can
// choose for it.
TEST_F(ShadowCasterGridTest, AReceiverMayBeShadowedOnlyUnderANearerCasterInACascadeItCanUse)
{
    const float bias[ShadowCasterGrid::kCascades] = {0.0f, 0.0f, 0.0f, 0.0f};
    Begin(0.0f);
    // A caster at depth 0 over world x and y 0..1.
    Add(Box(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f));
    struct Case
    {
        AxisAlignedBox receiver;
        bool shadowed;
        const char* what;
    };
    const Case cases[] = {
        {Box(0.2f, 0.2f, 4.0f, 0.8f, 0.8f, 5.0f), true, "below the caster"},
        {Box(0.2f, 0.2f, -4.0f, 0.8f, 0.8f, -3.0f), false, "nearer the light than the caster"},
        {Box(0.2f, 0.2f, -4.0f, 0.8f, 0.8f, 3.0f), true, "reaching below the caster"},
        {Box(3.2f, 0.2f, 4.0f, 3.8f, 0.8f, 5.0f), false, "beside it, in cascade 0"},
        // Inside cascade 0's map the caster's cell in cascade 3 (eight world units wide) is not read.
        {Box(5.2f, 0.2f, 4.0f, 5.8f, 0.8f, 5.0f), false,
         "in cascade 3's cell of the caster, but in cascade 0"},
        // Beyond cascade 2's map only cascade 3 is left, whose cell holds the caster.
        {Box(129.0f, 0.2f, 4.0f, 129.5f, 0.8f, 5.0f), false, "beyond the caster's cells in every cascade"},
        {Box(-100.0f, -100.0f, 4.0f, 100.0f, 100.0f, 5.0f), true, "across cascade edges down to cascade 3"},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.shadowed, mGrid.MayShadow(test.receiver, bias)) << test.what;
    }
    // The bias moves the receiver's depth towards the light: a receiver just below the caster is lit.
    const AxisAlignedBox justBelow = Box(0.2f, 0.2f, 0.05f, 0.8f, 0.8f, 0.1f);
    EXPECT_TRUE(mGrid.MayShadow(justBelow, bias));
    const float largeBias[ShadowCasterGrid::kCascades] = {0.002f, 0.002f, 0.002f, 0.002f};
    EXPECT_FALSE(mGrid.MayShadow(justBelow, largeBias));
    // Every receiver may be shadowed under a caster of unknown extent.
    mGrid.AddUnboundedCaster();
    EXPECT_TRUE(mGrid.MayShadow(cases[1].receiver, bias));
}

// A receiver that reaches past an edge of cascade 0's map has points for which the lookup takes cascade 1: a
// caster seen there only (beyond cascade 0's map) may shadow it, whichever edge it crosses. A receiver wholly
// inside cascade 0, next to the same caster, is answered by cascade 0 alone.
TEST_F(ShadowCasterGridTest, AReceiverAcrossAnEdgeOfTheFirstCascadeAsksTheNext)
{
    const float bias[ShadowCasterGrid::kCascades] = {0.0f, 0.0f, 0.0f, 0.0f};
    struct Edge
    {
        const char* name;
        // The axis across the edge and the side of the map's middle it lies on.
        int axis;
        float side;
    };
    const Edge edges[] = {{"left", 0, -1.0f}, {"right", 0, 1.0f}, {"bottom", 1, -1.0f}, {"top", 1, 1.0f}};
    // World units from the middle across the edge (cascade 0's map ends at 32, cascade 1's at 64).
    struct Span
    {
        float from;
        float to;
    };
    const Span caster = {32.5f, 33.0f};
    const Span across = {31.0f, 33.0f};
    const Span inside = {30.5f, 31.5f};
    // A box spanning `span` across the edge and -0.5..0.5 along it.
    const auto place = [](const Edge& edge, const Span& span, float z0, float z1)
    {
        const float a = edge.side * span.from;
        const float b = edge.side * span.to;
        AxisAlignedBox box = Box(-0.5f, -0.5f, z0, 0.5f, 0.5f, z1);
        box.minimum[edge.axis] = std::min(a, b);
        box.maximum[edge.axis] = std::max(a, b);
        return box;
    };
    for (const Edge& edge : edges)
    {
        Begin(0.0f);
        Add(place(edge, caster, 0.0f, 0.5f));
        EXPECT_TRUE(mGrid.MayShadow(place(edge, across, 4.0f, 5.0f), bias))
            << edge.name << " edge, across it";
        EXPECT_FALSE(mGrid.MayShadow(place(edge, inside, 4.0f, 5.0f), bias)) << edge.name << " edge, inside";
        // Without the caster nothing shadows the receiver across the edge in any cascade.
        Begin(0.0f);
        EXPECT_FALSE(mGrid.MayShadow(place(edge, across, 4.0f, 5.0f), bias))
            << edge.name << " edge, no caster";
    }
}

} // namespace
