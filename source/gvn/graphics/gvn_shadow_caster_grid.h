#pragma once

// Where the shadow atlas can hold a caster, cascade by cascade, coarsely: each cascade's map (its coordinates
// x and y from 0 to 1 across its quarter of the atlas) is cut into a grid of cells, and a cell holds the
// depth nearest the light that any caster can leave in the texels a lookup from inside the cell reads: the
// least depth of the casters whose bounds come within the lookup's reach of the cell (its taps' spread and
// the compare filter), a hair less. A point looked up from the cell whose depth (its bias taken off) is no
// more than that reads "lit" from every tap, since every texel it reads holds a depth at least its own; the
// lookup then need not sample the atlas. Built on the processor each frame from the casters' bounding boxes;
// large receivers ask it, part by part, whether a shadow can fall on them at all. Main thread only.

#include "gvn/graphics/gvn_axis_aligned_box.h"
#include "moravel/math/mv_matrix.h"

#include <cstddef>
#include <limits>

namespace Galvanor
{
namespace Graphics
{

class ShadowCasterGrid
{
public:
    static constexpr int kCascades = 4;
    // Cells along each side of a cascade's map.
    static constexpr int kCells = 64;
    // The value of a cell no caster reaches: every depth is lit.
    static constexpr float kNoCaster = std::numeric_limits<float>::max();
    // The value of a cell whose casters are unknown: every point there is looked up.
    static constexpr float kUnknown = -std::numeric_limits<float>::max();
    // How far inside its map a point must lie for the lookup to choose that cascade (the lookup's own
    // margin): a reach beyond it could read the next quarter of the atlas.
    static constexpr float kCascadeEdgeMargin = 0.005f;
    // Taken off every caster's depth: the atlas stores depths rounded to 24 bits and the rasteriser
    // interpolates them in its own order.
    static constexpr float kDepthMargin = 1e-5f;

    ShadowCasterGrid();

    // Starts a frame with every cell free of casters. worldToLightView takes the world into the light's view
    // and lightViewToMap from there to each cascade's map coordinates in x and y and its depth there in z
    // (row vectors); reach is how far, in map units, a lookup reads texels from its point. Near the map's
    // edges a reach beyond the lookup's margin leaves the cells unknown.
    void Begin(const Moravel::Math::Matrix4& worldToLightView,
               const Moravel::Math::Matrix4 lightViewToMap[kCascades], const float reach[kCascades]);
    // The same for the cascades redrawn this frame only: the others keep their cells, matrices and reach,
    // which tell what their quarters of the atlas still hold, and the casters added are not placed in them
    // (a caster of unknown extent still makes every cell unknown).
    void Begin(const Moravel::Math::Matrix4& worldToLightView,
               const Moravel::Math::Matrix4 lightViewToMap[kCascades], const float reach[kCascades],
               const bool redrawn[kCascades]);
    // Casters inside the boxes, which the matrix places in the world.
    void AddCasters(const AxisAlignedBox* boxes, std::size_t count,
                    const Moravel::Math::Matrix4& boxesToWorld);
    // A caster that may lie anywhere: every cell becomes unknown.
    void AddUnboundedCaster();

    // Whether a lookup from a point inside the world box, with a cascade's depth bias taken off, can read a
    // caster nearer the light than the point: true when a cell under the box holds a depth below the box's
    // deepest point in a cascade the lookup can choose for a point of the box (a cascade is not chosen for
    // points inside an earlier one's map).
    bool MayShadow(const AxisAlignedBox& worldBox, const float depthBias[kCascades]) const;

    // Column and row from 0 to kCells - 1; row 0 lies at map y 0.
    float GetCell(int cascade, int column, int row) const { return mCells[cascade][row][column]; }

private:
    void Cover(int cascade, const AxisAlignedBox& mapBox);
    void MarkEdgesUnknown(int cascade, float depth);
    void Take(int cascade, int firstColumn, int lastColumn, int firstRow, int lastRow);

    float mCells[kCascades][kCells][kCells];
    // Per cascade the first and last column and row of the cells that are not free of casters (first above
    // last while every cell is free): receivers outside them are answered at once.
    int mTaken[kCascades][4];
    Moravel::Math::Matrix4 mWorldToMap[kCascades];
    float mReach[kCascades];
    bool mRedrawn[kCascades];
};

} // namespace Graphics
} // namespace Galvanor
