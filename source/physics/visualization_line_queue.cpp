/*
 * Forwards each call unchanged to the owned Visualization, which is the only state here; nothing
 * is buffered, converted or checked on the way.
 */
#include "physics/visualization_line_queue.h"

namespace Physics
{

VisualizationLineQueue::~VisualizationLineQueue() {}

void VisualizationLineQueue::AddLine(const Moravel::Math::Vector3& from, const Moravel::Math::Vector3& to,
                                     Moravel::Core::uint32 color)
{
    mVisualization.AddLine(from, to, color);
}

void VisualizationLineQueue::ClearVisuals(bool includePersistent)
{
    mVisualization.ClearVisuals(includePersistent);
}

void VisualizationLineQueue::Render()
{
    mVisualization.Render();
}

} // namespace Physics
