/*
 * Turns a picture of half-float texels into two grids of needed tiles and the triangles that cover
 * them. Find sizes the grids, lets bright texels mark level 0, widens the finished level 0 into
 * level 1, then counts and triangulates both. The steps must run in that order, since each reads
 * members the earlier ones filled.
 */
#include "gvn/graphics/gvn_bloom_tiles.h"

#include <algorithm>

namespace Galvanor
{
namespace Graphics
{
namespace
{

// A half float's bits without the sign from which on its magnitude may reach 1: 0.99951, a hair below 1,
// so that a weighted mean rounded up cannot slip past; infinities and no-numbers lie above.
const Moravel::Core::uint16 kNearlyOne = 0x3BFF;
const Moravel::Core::uint16 kMagnitude = 0x7FFF;

// Compares bits as integers, which works because a half float's magnitude bits grow with its
// magnitude. With the sign masked off, -2 counts like 2; alpha is ignored.
bool MayBeBright(const Moravel::Core::uint16* texel)
{
    return (texel[0] & kMagnitude) >= kNearlyOne || (texel[1] & kMagnitude) >= kNearlyOne ||
           (texel[2] & kMagnitude) >= kNearlyOne;
}

} // namespace

void BloomTiles::Find(const Moravel::Core::uint16* texels, int width, int height)
{
    // Rounds up so that a partial tile counts: a width of 70 gives (70 + 31) / 32 = 3 columns, the
    // last 6 texels wide.
    mColumns = (std::max(width, 0) + kTileSide - 1) / kTileSide;
    mRows = (std::max(height, 0) + kTileSide - 1) / kTileSide;
    const size_t tiles = static_cast<size_t>(mColumns) * static_cast<size_t>(mRows);
    for (int level = 0; level < 2; ++level)
    {
        mNeeded[level].assign(tiles, 0);
        // Room for every tile as a rectangle of its own: a picture of the same size never allocates again.
        mTriangles[level].reserve(tiles * 12);
    }
    for (int y = 0; y < height; ++y)
    {
        const Moravel::Core::uint16* row = texels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x)
        {
            if (MayBeBright(row + 4 * x))
            {
                MarkAround(x, y);
            }
        }
    }
    WidenByATile();
    for (int level = 0; level < 2; ++level)
    {
        mNeededCount[level] =
            static_cast<size_t>(std::count(mNeeded[level].begin(), mNeeded[level].end(), 1));
        MakeTriangles(level, width, height);
    }
}

// Every tile with a pixel within the reach of the texel.
void BloomTiles::MarkAround(int x, int y)
{
    // For x = 33 the columns run from 27 / 32 = 0 to 39 / 32 = 1, so both are marked. The clamps
    // keep a reach past the picture's edge inside the grid.
    const int firstColumn = std::max(0, (x - kBlurReach) / kTileSide);
    const int lastColumn = std::min(mColumns - 1, (x + kBlurReach) / kTileSide);
    const int firstRow = std::max(0, (y - kBlurReach) / kTileSide);
    const int lastRow = std::min(mRows - 1, (y + kBlurReach) / kTileSide);
    for (int row = firstRow; row <= lastRow; ++row)
    {
        for (int column = firstColumn; column <= lastColumn; ++column)
        {
            mNeeded[0][static_cast<size_t>(row * mColumns + column)] = 1;
        }
    }
}

void BloomTiles::WidenByATile()
{
    for (int row = 0; row < mRows; ++row)
    {
        for (int column = 0; column < mColumns; ++column)
        {
            // Reads level 0 but writes level 1, so a widened tile does not widen its neighbours in
            // turn.
            bool near = false;
            for (int y = std::max(0, row - 1); y <= std::min(mRows - 1, row + 1) && !near; ++y)
            {
                for (int x = std::max(0, column - 1); x <= std::min(mColumns - 1, column + 1) && !near; ++x)
                {
                    near = IsNeeded(0, x, y);
                }
            }
            mNeeded[1][static_cast<size_t>(row * mColumns + column)] = near ? 1 : 0;
        }
    }
}

void BloomTiles::MakeTriangles(int level, int width, int height)
{
    std::vector<float>& triangles = mTriangles[level];
    triangles.clear();
    // Clamps a partial tile to the picture: at width 70 the third column ends at 70, not 96,
    // giving 1 instead of about 1.74.
    const auto clipX = [width](int x)
    { return 2.0f * static_cast<float>(std::min(x, width)) / width - 1.0f; };
    const auto clipY = [height](int y)
    { return 2.0f * static_cast<float>(std::min(y, height)) / height - 1.0f; };
    for (int row = 0; row < mRows; ++row)
    {
        for (int column = 0; column < mColumns;)
        {
            if (!IsNeeded(level, column, row))
            {
                ++column;
                continue;
            }
            // Stops one past the run: needed columns 2 to 4 give end = 5 and one rectangle from
            // texel 64 to 160.
            int end = column;
            while (end < mColumns && IsNeeded(level, end, row))
            {
                ++end;
            }
            const float left = clipX(column * kTileSide);
            const float right = clipX(end * kTileSide);
            const float bottom = clipY(row * kTileSide);
            const float top = clipY((row + 1) * kTileSide);
            // Clockwise: the renderer's front faces.
            triangles.insert(triangles.end(),
                             {left, bottom, left, top, right, top, left, bottom, right, top, right, bottom});
            column = end;
        }
    }
}

} // namespace Graphics
} // namespace Galvanor
