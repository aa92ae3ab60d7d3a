#pragma once

// The shadow pass's casters as the caster grid takes them: every static batch and every node of the render
// queue that casts shadows, each by the bounds of its mesh's parts placed by its transform. A node whose
// vertices the shadow pass may move (an animated one, or one drawn with its own program) may cast anywhere.

#include "gvn/graphics/gvn_render_queue.h"
#include "gvn/graphics/gvn_shadow_caster_grid.h"

namespace Galvanor
{
namespace Graphics
{

// Adds the queue's casters to the grid.
void AddShadowCasters(const RenderQueue& queue, ShadowCasterGrid& grid);

} // namespace Graphics
} // namespace Galvanor
