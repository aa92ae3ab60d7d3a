/*
 * Turns a start line into a frame of axes and derives from it where each car stands. The frame is
 * settled once, at construction, from a circuit's last and first edges or from a matrix handed in.
 * A slot request then only adds an offset to the frame's position, so all slots share one
 * orientation.
 */
#include "corsaline/racetrack.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/math/mv_matrix.h"

#include <cmath>

namespace Corsaline
{

using Moravel::Math::Cross;
using Moravel::Math::Matrix4;
using Moravel::Math::Normalized;
using Moravel::Math::Row;
using Moravel::Math::Vector3;

namespace
{

// A grid needs a column to fill; none would leave every slot without a place.
std::size_t AtLeastOne(std::size_t columns)
{
    // Zero would also break the modulo in GetSlotTransform and wrap mColumns - 1 round to a huge
    // value.
    return columns > 0 ? columns : 1;
}

} // namespace

RacetrackGrid::RacetrackGrid(const Racetrack& racetrack, std::size_t columns, float spacingAcross,
                             float spacingAlong)
    : mSpacingAcross(spacingAcross), mSpacingAlong(spacingAlong), mColumns(AtLeastOne(columns))
{
    if (racetrack.GetEdgeCount() < 3)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Error: There are not enough edges on the racetrack.");
        return;
    }
    if (!racetrack.IsCircuit())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__, "Error: Not Yet Implemented.");
        return;
    }
    const Vector3& first = racetrack.GetEdgePosition(0, Racetrack::kCenter);
    const Vector3& last = racetrack.GetEdgePosition(racetrack.GetEdgeCount() - 1, Racetrack::kCenter);
    const Vector3 forward = Normalized(first - last);
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const Vector3 right = Normalized(Cross(forward, up));
    // Slot 0 is the leftmost, so the origin moves left by half the row's width: 3 columns 4 apart
    // shift it by 4, putting the slots at -4, 0 and 4 around the last edge's centre.
    const Vector3 position = last - right * (static_cast<float>(mColumns - 1) * mSpacingAcross * 0.5f);
    // Row 2 holds the backward direction, so positive steps along it lead away from the start
    // line.
    mTransform = Matrix4(right.x, right.y, right.z, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -forward.x, -forward.y,
                         -forward.z, 0.0f, position.x, position.y, position.z, 1.0f);
}

// The matrix is used as slot 0's place as it stands, with no centring of the row.
RacetrackGrid::RacetrackGrid(const Matrix4& transform, std::size_t columns, float spacingAcross,
                             float spacingAlong)
    : mSpacingAcross(spacingAcross), mSpacingAlong(spacingAlong), mColumns(AtLeastOne(columns)),
      mTransform(transform)
{
}

RacetrackGrid::~RacetrackGrid() = default;

Matrix4 RacetrackGrid::GetSlotTransform(std::size_t slotIndex) const
{
    const std::size_t column = slotIndex % mColumns;
    // The step back uses the whole slot index, not the row: with 2 columns, slot 3 stands in
    // column 1, three spacings back.
    const Vector3 offset = Row(mTransform, 0) * (static_cast<float>(column) * mSpacingAcross) +
                           Row(mTransform, 2) * (static_cast<float>(slotIndex) * mSpacingAlong);
    Matrix4 slot = mTransform;
    slot(3, 0) += offset.x;
    slot(3, 1) += offset.y;
    slot(3, 2) += offset.z;
    return slot;
}

} // namespace Corsaline
