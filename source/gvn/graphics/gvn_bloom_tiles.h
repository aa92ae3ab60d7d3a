#pragma once

// Where bloom's blurs of its two largest levels have work: the picture cut into square tiles, and for each
// whether a texel within the full-size blur's reach of it can be bright. The blur of the bright part is zero
// wherever nothing within its reach is brighter than 1, so the tiles without such a texel are left at zero
// instead of blurred. The half-size level is taken down from the full-size blur, so its blur has work only
// near the tiles that do: within one tile of them (its reach is half a tile there). Found on the processor
// from the scene's colour read back as half floats. Main thread only.

#include "moravel/core/mv_types.h"

#include <cstddef>
#include <vector>

namespace Galvanor
{
namespace Graphics
{

class BloomTiles
{
public:
    static constexpr int kTileSide = 32;
    // The blur reads this many texels on each side of a pixel, along either axis.
    static constexpr int kBlurReach = 6;

    // The tiles of a picture of the size, from its texels: 4 half floats each (red, green, blue, alpha), row
    // after row. A texel counts as bright when a colour channel's magnitude is a hair below 1 or more (only
    // then can its brightness, a weighted mean of the channels, exceed 1); no number counts as bright.
    void Find(const Moravel::Core::uint16* texels, int width, int height);

    int GetColumns() const { return mColumns; }
    int GetRows() const { return mRows; }
    // At the full size (level 0) or at half of it (level 1).
    bool IsNeeded(int level, int column, int row) const
    {
        return 0 != mNeeded[level][static_cast<size_t>(row * mColumns + column)];
    }
    size_t GetNeededCount(int level) const { return mNeededCount[level]; }
    // The needed tiles of the level as two clockwise triangles each, x and y in clip coordinates (-1 to 1
    // across the picture), runs of neighbouring tiles in a row merged into one rectangle.
    const std::vector<float>& GetTriangles(int level) const { return mTriangles[level]; }

private:
    void MarkAround(int x, int y);
    void WidenByATile();
    void MakeTriangles(int level, int width, int height);

    int mColumns = 0;
    int mRows = 0;
    std::vector<unsigned char> mNeeded[2];
    size_t mNeededCount[2] = {0, 0};
    std::vector<float> mTriangles[2];
};

} // namespace Graphics
} // namespace Galvanor
