/*
 * Converts between directions and link indices and finds the reverse of a direction, reporting
 * values outside the four known ones.
 */
#include "moravel/express/interface/mvx_interface_types.h"

#include "moravel/core/mv_error_report.h"

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

size_t DirectionToIndex(const Direction& direction)
{
    // The range check and the cast below depend on Up being the lowest and Right the highest
    // enumerator.
    if (direction < Up || direction > Right)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__, "mvxError: Invalid/unhandled direction!");
        return kDirectionCount;
    }
    return static_cast<size_t>(direction);
}

Direction IndexToDirection(const size_t& index)
{
    // The index is unsigned, so one upper bound is enough; 3 gives Right and 4 is refused.
    if (index >= kDirectionCount)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "mvxError: Invalid/unhandled direction index, must be <= %d.",
                                          static_cast<int>(kDirectionCount));
        return Up;
    }
    return static_cast<Direction>(index);
}

Direction GetOppositeDirection(const Direction& direction)
{
    switch (direction)
    {
    case Up:
        return Down;
    case Down:
        return Up;
    case Left:
        return Right;
    case Right:
        return Left;
    }
    // Each case returns, so only a value outside the enumeration gets here.
    Moravel::Core::Error::ReportError(__FILE__, __LINE__, "mvxError: Unhandled case for direction.");
    return Up;
}

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
