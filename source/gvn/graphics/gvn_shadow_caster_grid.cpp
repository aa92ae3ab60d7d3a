#include "gvn/graphics/gvn_shadow_caster_grid.h"

#include <algorithm>
#include <cmath>

namespace Galvanor
{
namespace Graphics
{

using Moravel::Math::Matrix4;

namespace
{

// The cell holding map coordinate x, kept inside the grid; far-off and non-finite values clamp.
int CellOf(float x)
{
    const float cells = static_cast<float>(ShadowCasterGrid::kCells);
    const float scaled = std::max(0.0f, std::min(cells - 1.0f, std::floor(x * cells)));
    return static_cast<int>(scaled);
}

// How far, in map units, the lookup's coordinates of a point may stray from the bounds found here.
const float kSelectionRounding = 1e-4f;

// First column, last column, first row, last row of no cell.
const int kNoneTaken[4] = {ShadowCasterGrid::kCells, -1, ShadowCasterGrid::kCells, -1};

bool IsOrdered(const AxisAlignedBox& box)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!(box.minimum[axis] <= box.maximum[axis]))
        {
            return false;
        }
    }
    return true;
}

} // namespace

ShadowCasterGrid::ShadowCasterGrid() : mCells(), mTaken(), mWorldToMap(), mReach(), mRedrawn{true, true, true, true}
{
    std::fill_n(&mCells[0][0][0], kCascades * kCells * kCells, kNoCaster);
    for (int* taken : mTaken)
    {
        std::copy(kNoneTaken, kNoneTaken + 4, taken);
    }
}

void ShadowCasterGrid::Begin(const Matrix4& worldToLightView, const Matrix4 lightViewToMap[kCascades],
                             const float reach[kCascades])
{
    const bool all[kCascades] = {true, true, true, true};
    Begin(worldToLightView, lightViewToMap, reach, all);
}

void ShadowCasterGrid::Begin(const Matrix4& worldToLightView, const Matrix4 lightViewToMap[kCascades],
                             const float reach[kCascades], const bool redrawn[kCascades])
{
    for (int cascade = 0; cascade < kCascades; ++cascade)
    {
        mRedrawn[cascade] = redrawn[cascade];
        if (!redrawn[cascade])
        {
            continue;
        }
        std::fill_n(&mCells[cascade][0][0], kCells * kCells, kNoCaster);
        std::copy(kNoneTaken, kNoneTaken + 4, mTaken[cascade]);
        Moravel::Math::MultiplyMatrices(&mWorldToMap[cascade], &worldToLightView, &lightViewToMap[cascade]);
        mReach[cascade] = reach[cascade];
        if (!(reach[cascade] >= 0.0f && reach[cascade] < 1.0f))
        {
            MarkEdgesUnknown(cascade, 1.0f);
        }
        else if (reach[cascade] > kCascadeEdgeMargin)
        {
            MarkEdgesUnknown(cascade, reach[cascade] - kCascadeEdgeMargin);
        }
    }
}

void ShadowCasterGrid::AddCasters(const AxisAlignedBox* boxes, std::size_t count, const Matrix4& boxesToWorld)
{
    for (int cascade = 0; cascade < kCascades; ++cascade)
    {
        if (!mRedrawn[cascade])
        {
            continue;
        }
        Matrix4 boxesToMap;
        Moravel::Math::MultiplyMatrices(&boxesToMap, &boxesToWorld, &mWorldToMap[cascade]);
        for (std::size_t index = 0; index < count; ++index)
        {
            Cover(cascade, TransformBox(boxes[index], boxesToMap));
        }
    }
}

void ShadowCasterGrid::AddUnboundedCaster()
{
    // Unknown is safe in every cascade, the ones not redrawn as well.
    std::fill_n(&mCells[0][0][0], kCascades * kCells * kCells, kUnknown);
    for (int cascade = 0; cascade < kCascades; ++cascade)
    {
        Take(cascade, 0, kCells - 1, 0, kCells - 1);
    }
}

void ShadowCasterGrid::Take(int cascade, int firstColumn, int lastColumn, int firstRow, int lastRow)
{
    int* taken = mTaken[cascade];
    taken[0] = std::min(taken[0], firstColumn);
    taken[1] = std::max(taken[1], lastColumn);
    taken[2] = std::min(taken[2], firstRow);
    taken[3] = std::max(taken[3], lastRow);
}

bool ShadowCasterGrid::MayShadow(const AxisAlignedBox& worldBox, const float depthBias[kCascades]) const
{
    for (int cascade = 0; cascade < kCascades; ++cascade)
    {
        const AxisAlignedBox mapBox = TransformBox(worldBox, mWorldToMap[cascade]);
        if (!IsOrdered(mapBox))
        {
            return true;
        }
        // Outside the map the lookup does not take this cascade.
        if (mapBox.maximum[0] < 0.0f || mapBox.minimum[0] >= 1.0f || mapBox.maximum[1] < 0.0f ||
            mapBox.minimum[1] >= 1.0f)
        {
            continue;
        }
        const float deepest = mapBox.maximum[2] - depthBias[cascade];
        const int* taken = mTaken[cascade];
        const int lastColumn = std::min(taken[1], CellOf(mapBox.maximum[0]));
        const int lastRow = std::min(taken[3], CellOf(mapBox.maximum[1]));
        for (int row = std::max(taken[2], CellOf(mapBox.minimum[1])); row <= lastRow; ++row)
        {
            for (int column = std::max(taken[0], CellOf(mapBox.minimum[0])); column <= lastColumn; ++column)
            {
                if (!(deepest <= mCells[cascade][row][column]))
                {
                    return true;
                }
            }
        }
        // The lookup takes the first cascade whose map holds the point inside its margin: when this one holds
        // the whole box, with room for the lookup's own rounding, no point of it reaches the later ones.
        const float low = kCascadeEdgeMargin + kSelectionRounding;
        const float high = 1.0f - kCascadeEdgeMargin - kSelectionRounding;
        if (mapBox.minimum[0] >= low && mapBox.maximum[0] <= high && mapBox.minimum[1] >= low &&
            mapBox.maximum[1] <= high)
        {
            return false;
        }
    }
    return false;
}

// The cells a lookup reading the box's texels can lie in: the box grown by the reach on each side.
void ShadowCasterGrid::Cover(int cascade, const AxisAlignedBox& mapBox)
{
    if (!IsOrdered(mapBox))
    {
        MarkEdgesUnknown(cascade, 1.0f);
        return;
    }
    const float reach = mReach[cascade];
    const float left = mapBox.minimum[0] - reach;
    const float right = mapBox.maximum[0] + reach;
    const float bottom = mapBox.minimum[1] - reach;
    const float top = mapBox.maximum[1] + reach;
    if (right < 0.0f || left >= 1.0f || top < 0.0f || bottom >= 1.0f)
    {
        return;
    }
    const float depth = mapBox.minimum[2] - kDepthMargin;
    const int lastColumn = CellOf(right);
    const int lastRow = CellOf(top);
    Take(cascade, CellOf(left), lastColumn, CellOf(bottom), lastRow);
    for (int row = CellOf(bottom); row <= lastRow; ++row)
    {
        float* cells = mCells[cascade][row];
        for (int column = CellOf(left); column <= lastColumn; ++column)
        {
            cells[column] = std::min(cells[column], depth);
        }
    }
}

// Every cell that comes within the width of an edge of the map; a width of 1 reaches every cell.
void ShadowCasterGrid::MarkEdgesUnknown(int cascade, float width)
{
    const int band = std::min(kCells, static_cast<int>(std::ceil(width * static_cast<float>(kCells))));
    for (int row = 0; row < kCells; ++row)
    {
        const bool edgeRow = row < band || row >= kCells - band;
        Take(cascade, 0, kCells - 1, row, row);
        for (int column = 0; column < kCells; ++column)
        {
            if (edgeRow || column < band || column >= kCells - band)
            {
                mCells[cascade][row][column] = kUnknown;
            }
        }
    }
}

} // namespace Graphics
} // namespace Galvanor
