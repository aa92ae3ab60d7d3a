#pragma once

// The engine's debug visualisation as the queue of Bullet's debug lines: lines go in as per-frame lines of
// an owned Visualization, which draws them with the engine's visualisation program.

#include "gvn/graphics/gvn_visualization.h"
#include "physics/bullet_visualizer.h"

namespace Physics
{

class VisualizationLineQueue : public DebugLineQueueInterface
{
public:
    VisualizationLineQueue() = default;
    ~VisualizationLineQueue() override;

    void AddLine(const Moravel::Math::Vector3& from, const Moravel::Math::Vector3& to,
                 Moravel::Core::uint32 color) override;
    void ClearVisuals(bool includePersistent) override;
    void Render() override;

    Galvanor::Graphics::Visualization& GetVisualization() { return mVisualization; }

private:
    Galvanor::Graphics::Visualization mVisualization;
};

} // namespace Physics
