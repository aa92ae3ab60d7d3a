#pragma once

// A box along the coordinate axes, and its bounds through an affine matrix.

#include "moravel/math/mv_matrix.h"

namespace Galvanor
{
namespace Graphics
{

struct AxisAlignedBox
{
    float minimum[3];
    float maximum[3];
};

// The smallest box along the axes that holds the box taken through the matrix (row vectors, p x M; the last
// column is taken as (0, 0, 0, 1)).
AxisAlignedBox TransformBox(const AxisAlignedBox& box, const Moravel::Math::Matrix4& matrix);

} // namespace Graphics
} // namespace Galvanor
