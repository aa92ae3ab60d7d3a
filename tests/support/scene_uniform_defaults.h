#pragma once

// Puts back, on every live shader, the values the internal shader set gives the uniforms that the scene's
// passes change (sun light, shadow lookup, bloom levels), so a test that ran a pass leaves the shared shader
// manager as later tests expect it.

#include "gvn/graphics/gvn_internal_shaders.h"
#include "moravel/math/mv_matrix.h"

namespace VantorraTest
{

inline void RestoreSceneUniformDefaults()
{
    using Galvanor::Graphics::theShaderManager;
    const float sunDirection[4] = {-0.447766751f, 0.373415232f, 0.812444329f, 0.422158539f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    theShaderManager.SetShaderUniform("uSunLightDirection", sunDirection, 4);
    theShaderManager.SetShaderUniform("uSunLightColor", white, 4);
    theShaderManager.SetShaderUniform("uAmbientLightColor", white, 4);

    const Moravel::Math::Matrix4 identity = Moravel::Math::Matrix4::Identity();
    theShaderManager.SetShaderUniform("uSunCameraView", identity.GetData(), 16);
    theShaderManager.SetShaderUniform("sShadowTexture", 4);
    theShaderManager.SetShaderUniform("uShadowPoissonSamples", 8);
    // A pass that bound a shadow map (or none) fixed the lookup's build; later tests set the count above.
    theShaderManager.ResetShadowLookup();
    const float scales[4] = {1500.0f, 2000.0f, 2250.0f, 2500.0f};
    const float offsets[4] = {0.05f, 0.05f, 0.05f, 0.05f};
    const float bias[4] = {0.000137f, 0.000074f, 0.000305f, 0.001905f};
    theShaderManager.SetShaderUniform("uShadowPoissonScales", scales, 4);
    theShaderManager.SetShaderUniform("uShadowNormalOffset", offsets, 4);
    theShaderManager.SetShaderUniform("uShadowBias", bias, 4);
    theShaderManager.SetShaderUniform("uTotalViewportCount", 1);
    theShaderManager.SetShaderUniform("uCurrentViewportIndex", 0);

    const float noDirection[2] = {0.0f, 0.0f};
    theShaderManager.SetShaderUniform("uMipLevel", 0);
    theShaderManager.SetShaderUniform("uSurfaceMaps", 1);
    theShaderManager.SetShaderUniform("uBlurDirection", noDirection, 2);
}

} // namespace VantorraTest
