/*
 * Uploads the scene's sun and ambient light through the shader manager by uniform name. Apply
 * reads the public fields on each call, so a changed field reaches the shaders only with the next
 * Apply.
 */
#include "gvn/graphics/gvn_scene_lighting.h"

#include "gvn/graphics/gvn_shader_manager.h"

namespace Galvanor
{
namespace Graphics
{
namespace
{

void SetColorOnEveryShader(const char* name, const Moravel::Graphics::Color& color)
{
    const float values[4] = {color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha()};
    theShaderManager.SetShaderUniform(name, values, 4);
}

} // namespace

SceneLighting::SceneLighting()
    : sunDirection(0.0f, 0.55f, 0.45f), sunColor(1.0f, 1.0f, 1.0f, 0.75f),
      ambientColor(1.0f, 0.051f, 0.051f, 0.04f)
{
}

void SceneLighting::Apply() const
{
    // Normalising into a local copy leaves sunDirection at the length its owner gave it.
    Moravel::Math::Vector3 direction;
    Moravel::Math::Normalize(&direction, &sunDirection);
    const float sun[4] = {direction.x, direction.y, direction.z, 0.0f};
    theShaderManager.SetShaderUniform("uSunLightDirection", sun, 4);
    SetColorOnEveryShader("uSunLightColor", sunColor);
    SetColorOnEveryShader("uAmbientLightColor", ambientColor);
}

} // namespace Graphics
} // namespace Galvanor
