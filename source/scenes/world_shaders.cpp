#include "scenes/world_shaders.h"

#include "moravel/math/mv_matrix.h"

namespace Vantorra
{

Galvanor::Graphics::ShaderHandle theHighDetailShader;
Galvanor::Graphics::ShaderHandle theLowDetailShader;
Galvanor::Graphics::ShaderHandle theSkyShader;
Galvanor::Graphics::ShaderHandle theWaterEffectShader;

namespace
{

using Galvanor::Graphics::theShaderManager;

Galvanor::Graphics::ShaderHandle CreateFromFiles(const char* name)
{
    const std::string base = std::string("data/shaders/") + name + "_gl3_2";
    return theShaderManager.CreateShaderFromFiles(base + ".vert", base + ".frag", "");
}

// The per-frame values of the two lit programs get a start value, so that nothing drawn before a scene's
// first frame meets them unset: colour table on unit 9, probed for (an empty unit leaves colours ungraded),
// no haze, the car at the origin.
void SetFrameDefaults(const Galvanor::Graphics::ShaderHandle& handle)
{
    if (!handle.IsValid())
    {
        return;
    }
    theShaderManager.SetShaderUniform(handle, "sColorTableTexture", 9);
    theShaderManager.SetShaderUniform(handle, "uColorTableBound", 0);
    theShaderManager.SetShaderUniformFloat(handle, "uNearPlane", 0.1f);
    theShaderManager.SetShaderUniformFloat(handle, "uFarPlane", 1.0e6f);
    theShaderManager.SetShaderUniformVector3(handle, "uPlayerPositionWS", 0.0f, 0.0f, 0.0f);
}

void ReleaseWorldShader(Galvanor::Graphics::ShaderHandle& handle)
{
    if (handle.IsValid())
    {
        theShaderManager.DestroyShader(handle);
    }
    handle = Galvanor::Graphics::InvalidShaderHandle();
}

} // namespace

void CreateWorldShaders()
{
    // The fade and the colour table are there or not for a whole scene: the lit programs are built for them.
    theShaderManager.AddSwitchUniform("uUseOcclusionFade");
    theShaderManager.AddSwitchUniform("uColorTableBound");
    // The sea's program is built for the number of waves it runs through.
    theShaderManager.AddSwitchUniform("uWaveCount");
    theHighDetailShader = CreateFromFiles("high_detail");
    if (theHighDetailShader.IsValid())
    {
        theShaderManager.SetShaderUniform(theHighDetailShader, "uFrameCounterBeat", 0);
        theShaderManager.SetShaderUniform(theHighDetailShader, "uUseOcclusionFade", 0);
    }
    SetFrameDefaults(theHighDetailShader);

    theLowDetailShader = CreateFromFiles("low_detail");
    SetFrameDefaults(theLowDetailShader);
    if (theLowDetailShader.IsValid())
    {
        theShaderManager.SetShaderUniform(theLowDetailShader, "uFrameCounterBeat", 0);
        theShaderManager.SetShaderUniform(theLowDetailShader, "uUseOcclusionFade", 0);
    }
    theSkyShader = CreateFromFiles("sky");

    theWaterEffectShader = CreateFromFiles("water_effect");
    if (theWaterEffectShader.IsValid())
    {
        theShaderManager.SetShaderUniform(theWaterEffectShader, "sAlbedoTexture", 0);
        theShaderManager.SetShaderUniform(theWaterEffectShader, "uShadowLookupSkipped", 0);
        theShaderManager.SetShaderUniform(theWaterEffectShader, "uWaveCount", 4);
        theShaderManager.SetShaderUniformVector4(theWaterEffectShader, "uShadowNormalOffset", 0.05f, 0.05f, 0.05f,
                                                 0.05f);
        const Moravel::Math::Matrix4 identity;
        theShaderManager.SetShaderUniformMatrix(theWaterEffectShader, "uSunCameraView", identity.m, true);
    }
}

void DestroyWorldShaders()
{
    ReleaseWorldShader(theHighDetailShader);
    ReleaseWorldShader(theLowDetailShader);
    ReleaseWorldShader(theSkyShader);
    ReleaseWorldShader(theWaterEffectShader);
}

} // namespace Vantorra
