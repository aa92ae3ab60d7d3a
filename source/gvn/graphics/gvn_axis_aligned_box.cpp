#include "gvn/graphics/gvn_axis_aligned_box.h"

namespace Galvanor
{
namespace Graphics
{

// Each output axis is the translation plus, per input axis, the matrix entry times the input's range: the
// entry's sign decides which end of the range gives the smaller product.
AxisAlignedBox TransformBox(const AxisAlignedBox& box, const Moravel::Math::Matrix4& matrix)
{
    AxisAlignedBox result;
    for (int column = 0; column < 3; ++column)
    {
        float low = matrix(3, column);
        float high = low;
        for (int row = 0; row < 3; ++row)
        {
            const float entry = matrix(row, column);
            const float first = entry * box.minimum[row];
            const float second = entry * box.maximum[row];
            low += (first < second) ? first : second;
            high += (first < second) ? second : first;
        }
        result.minimum[column] = low;
        result.maximum[column] = high;
    }
    return result;
}

} // namespace Graphics
} // namespace Galvanor
