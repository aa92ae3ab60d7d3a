/*
 * Draws the cross-sections in list order, joining each to the one before it. It reads nothing but
 * the edge list, so a track that isn't locked yet can be drawn too.
 */
#include "corsaline/racetrack.h"
#include "gvn/graphics/gvn_visualization.h"

namespace Corsaline
{

using Moravel::Math::Vector3;

namespace
{

const Vector3 kLift(0.0f, 0.5f, 0.0f);
// Colours are packed with red above green above blue: 0xFFFF0000 gives the red racing line.
const Moravel::Core::uint32 kAcrossColor = 0xFF000000;
const Moravel::Core::uint32 kLeftColor = 0xFF0000FF;
const Moravel::Core::uint32 kRightColor = 0xFF00FF00;
const Moravel::Core::uint32 kRacingLineColor = 0xFFFF0000;

} // namespace

void Racetrack::DebugRender(Galvanor::Graphics::Visualization& visualization) const
{
    visualization.ClearVisuals(true);
    for (std::size_t index = 0; index < mEdges.size(); ++index)
    {
        const RacetrackEdge& edge = mEdges[index];
        // Edge 0 has no predecessor, so it takes the last edge; a lone edge joins to itself.
        const RacetrackEdge& previous = mEdges[0 == index ? mEdges.size() - 1 : index - 1];
        visualization.AddPersistentLine(edge.left + kLift, edge.right + kLift, kAcrossColor);
        visualization.AddPersistentLine(previous.left + kLift, edge.left + kLift, kLeftColor);
        visualization.AddPersistentLine(previous.right + kLift, edge.right + kLift, kRightColor);
        visualization.AddPersistentLine(previous.racingLine + kLift, edge.racingLine + kLift, kRacingLineColor);
    }
}

} // namespace Corsaline
