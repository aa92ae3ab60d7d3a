#pragma once

// The scene's light: one sun (a direction towards it and a colour) and one ambient colour. The 3D scene
// uploads it to every shader at the start of each frame; the cascaded shadows take the sun direction
// from it.

#include "moravel/graphics/mv_color.h"
#include "moravel/math/mv_vector.h"

namespace Galvanor
{
namespace Graphics
{

class SceneLighting
{
public:
    SceneLighting();
    ~SceneLighting() {}

    // "uSunLightDirection" (the direction normalised, w 0), "uSunLightColor" and "uAmbientLightColor" on
    // every live shader.
    void Apply() const;

    // From the origin towards the sun, any length.
    Moravel::Math::Vector3 sunDirection;
    Moravel::Graphics::Color sunColor;
    Moravel::Graphics::Color ambientColor;
};

} // namespace Graphics
} // namespace Galvanor
