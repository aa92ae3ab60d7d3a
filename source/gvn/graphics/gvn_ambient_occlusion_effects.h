#pragma once

// Screen-space ambient occlusion of the 3D scene: an occlusion factor computed from the scene's depth, blurred
// along surfaces, then the unoccluded ambient light (the lit programs' second output) times the factor squared
// added onto the scene colour. Main thread only.

#include "moravel/graphics/mv_render_target.h"

namespace Galvanor
{
namespace Graphics
{

class AmbientOcclusionEffects
{
public:
    // No working target yet: the first Render makes both.
    AmbientOcclusionEffects();
    virtual ~AmbientOcclusionEffects();
    AmbientOcclusionEffects(const AmbientOcclusionEffects&) = delete;
    AmbientOcclusionEffects& operator=(const AmbientOcclusionEffects&) = delete;

    // The scene target needs a depth texture and two colour textures (scene colour, ambient colour). The
    // working targets follow its size.
    void Render(Moravel::Graphics::RenderTarget& sceneTarget);

    // The occlusion and the blurred occlusion of the last Render (there must have been one).
    Moravel::Graphics::RenderTarget& GetOcclusionTarget();
    Moravel::Graphics::RenderTarget& GetBlurredTarget();

private:
    struct Data;
    Data* mData;
};

} // namespace Graphics
} // namespace Galvanor
