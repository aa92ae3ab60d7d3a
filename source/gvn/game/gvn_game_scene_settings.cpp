// The 3D scene's switches, shader choices and accessors.

#include "gvn/game/gvn_game_scene.h"
#include "gvn/game/gvn_game_scene_pipeline.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "moravel/core/mv_error_report.h"

namespace Galvanor
{
namespace Game
{

using gvnImplementation::GetInternalShader;
using gvnImplementation::InternalShader;
using Moravel::Core::Error::ReportError;

namespace
{

// Valid indices run from 0 to kEnvironmentMapCount - 1, and the unsigned type rules out negative
// ones. Callers must still return on false, because the check only reports and the array access
// after it has no guard of its own.
bool CheckMapIndex(std::size_t mapIndex)
{
    if (mapIndex >= Graphics::kEnvironmentMapCount)
    {
        ReportError(__FILE__, __LINE__, "gvnExternalError: mapIndex is out of range.");
        return false;
    }
    return true;
}

} // namespace

// Calling this while shadows are already on rebuilds the maps from the new settings, so pointers
// from an earlier GetShadowMaps no longer hold afterwards.
void GameScene::EnableShadows(const Graphics::ShadowSettings& settings)
{
    // The settings are stored before the maps are built because the constructor below reads the
    // pipeline's copy, and BindShadowMaps later passes that same copy with each bind.
    mPipeline->shadowSettings = settings;
    mPipeline->shadowsEnabled = true;
    // The old atlas goes first: the two are never held at once.
    mPipeline->shadowMaps.reset();
    mPipeline->shadowMaps.reset(new Graphics::CascadedShadowMaps(mPipeline->shadowSettings));
}

void GameScene::DisableShadows()
{
    mPipeline->shadowsEnabled = false;
    // Releasing the maps is what switches BindShadowMaps to its no-shadow branch, since it tests
    // this pointer and not shadowsEnabled.
    mPipeline->shadowMaps.reset();
}

void GameScene::BindShadowMaps(Moravel::Core::uint8 textureUnit)
{
    if (mPipeline->shadowMaps)
    {
        mPipeline->shadowMaps->BindShadowMap(textureUnit, mPipeline->shadowSettings);
    }
    else
    {
        // Without maps the unit is still given a binding through BindNoShadowMap, so a caller can
        // bind shadows the same way whether they are on or off.
        Graphics::BindNoShadowMap(textureUnit, mPipeline->shadowSettings);
    }
}

void GameScene::SetEnvironmentMap(std::size_t mapIndex, const Graphics::EnvironmentMapSettings& settings)
{
    if (!CheckMapIndex(mapIndex))
    {
        return;
    }
    GameScenePipeline& pipeline = *mPipeline;
    // The settings are stored before the size is looked at, so a size of 0 is recorded as well.
    pipeline.environmentMapSettings[mapIndex] = settings;
    if (settings.size == 0)
    {
        // Size 0 means no map. For index 0 this call reports an error and the existing map stays,
        // because that one cannot be disabled.
        DisableEnvironmentMap(mapIndex);
        return;
    }
    // The new map is created before reset frees the old one, so both exist for a moment, unlike
    // the shadow maps above.
    pipeline.environmentMaps[mapIndex].reset(Graphics::CreateEnvironmentMap(settings));
    // The list holds a plain pointer to the map owned by environmentMaps. It must be refreshed
    // after each reset, or it would point to a destroyed map.
    pipeline.environmentMapList[mapIndex] = pipeline.environmentMaps[mapIndex].get();
}

void GameScene::DisableEnvironmentMap(std::size_t mapIndex)
{
    if (!CheckMapIndex(mapIndex))
    {
        return;
    }
    GameScenePipeline& pipeline = *mPipeline;
    if (mapIndex == 0)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: mapIndex is 0, and that EnvironmentMap cannot be disabled.");
        // Map 0 stays allocated and listed; its updateEveryFrame setting is all that changes.
        pipeline.environmentMapSettings[0].updateEveryFrame = false;
        return;
    }
    // The owner and its entry in the plain pointer list are cleared together, so the list never
    // keeps a freed map.
    pipeline.environmentMaps[mapIndex].reset();
    pipeline.environmentMapList[mapIndex] = nullptr;
}

// An index that is valid but has no map leaves both the texture unit and the uniform as they were,
// without a report. With a map, the uniform is set to the unit for either value of bind.
void GameScene::BindEnvironmentMap(std::size_t mapIndex, bool bind, Moravel::Core::uint8 textureUnit)
{
    if (!CheckMapIndex(mapIndex))
    {
        return;
    }
    Graphics::CubeRenderTarget* map = mPipeline->environmentMaps[mapIndex].get();
    if (map != nullptr)
    {
        map->BindColorTexture(bind, textureUnit);
        Graphics::theShaderManager.SetShaderUniform("sEnvironmentCubeTexture", static_cast<int>(textureUnit));
    }
}

void GameScene::SetHighDetailShader(const Graphics::ShaderHandle& shader) { mPipeline->highDetailShader = shader; }

void GameScene::SetLowDetailShader(const Graphics::ShaderHandle& shader) { mPipeline->lowDetailShader = shader; }

// The pipeline keeps the handle exactly as given, even an invalid one, while the sky itself falls
// back to the internal Sky shader. Passing an invalid handle therefore restores the built-in look.
void GameScene::SetSkyShader(const Graphics::ShaderHandle& shader)
{
    GameScenePipeline& pipeline = *mPipeline;
    pipeline.skyShader = shader;
    pipeline.sky.SetShader(shader.IsValid() ? shader : GetInternalShader(InternalShader::Sky));
    // The sky's current settings are applied again once the new shader is in place, so that
    // changing the shader does not need a new SetSkySettings call.
    pipeline.sky.ApplySettings(pipeline.sky.GetSettings());
}

void GameScene::SetSkySettings(const Graphics::SkySettings& settings) { mPipeline->sky.ApplySettings(settings); }

void GameScene::HideSky() { mPipeline->sky.SetVisible(false); }

void GameScene::EnableHighDynamicRange()
{
    mPipeline->hdrEnabled = true;
    mPipeline->rebuildTargets = true;
    Graphics::theShaderManager.SetShaderUniform("uIsHighDynamicRange", 1);
}

// Bloom and ambient occlusion go off first, as both depend on high dynamic range. If it is already
// off, the targets are not marked for rebuilding, but the uniform is still sent.
void GameScene::DisableHighDynamicRange()
{
    GameScenePipeline& pipeline = *mPipeline;
    if (pipeline.hdrEnabled)
    {
        pipeline.bloomEnabled = false;
        DisableAmbientOcclusion();
        pipeline.hdrEnabled = false;
        pipeline.rebuildTargets = true;
    }
    Graphics::theShaderManager.SetShaderUniform("uIsHighDynamicRange", 0);
}

void GameScene::EnableBloom()
{
    if (!mPipeline->hdrEnabled)
    {
        ReportError(__FILE__, __LINE__,
                    "gvnError: Enabling Bloom effects requires High-Dynamic Range rendering to be enabled.");
    }
    mPipeline->bloomEnabled = true;
}

void GameScene::DisableBloom() { mPipeline->bloomEnabled = false; }

void GameScene::EnableAmbientOcclusion()
{
    GameScenePipeline& pipeline = *mPipeline;
    if (!pipeline.hdrEnabled)
    {
        ReportError(__FILE__, __LINE__,
                    "gvnError: Enabling AO effects requires High-Dynamic Range rendering to be enabled.");
    }
    if (!pipeline.ambientOcclusionEnabled)
    {
        // This replaces a shader set earlier with SetHighDetailShader; a custom one has to be set
        // after the switch. A repeated call while the effect is on does not get here and leaves
        // the custom shader alone.
        pipeline.highDetailShader = GetInternalShader(InternalShader::HighDetail);
        pipeline.ambientOcclusionEnabled = true;
        pipeline.rebuildTargets = true;
        Graphics::theShaderManager.SetShaderUniform("uIsAmbientOcclusionEnabled", 1);
    }
}

void GameScene::DisableAmbientOcclusion()
{
    GameScenePipeline& pipeline = *mPipeline;
    if (pipeline.ambientOcclusionEnabled)
    {
        // Switching off also puts the internal shader back, so a custom high-detail shader is lost
        // here too. DisableHighDynamicRange reaches this through its own call.
        pipeline.highDetailShader = GetInternalShader(InternalShader::HighDetail);
        pipeline.ambientOcclusionEnabled = false;
        pipeline.rebuildTargets = true;
        Graphics::theShaderManager.SetShaderUniform("uIsAmbientOcclusionEnabled", 0);
    }
}

void GameScene::EnableParticles() { mPipeline->particlesEnabled = true; }

void GameScene::DisableParticles() { mPipeline->particlesEnabled = false; }

void GameScene::SetSuperSampling(Moravel::Core::uint16 factor)
{
    // Factors 1 to 4 are kept and others become 1: 3 stays 3, while 0 and 8 both give 1.
    mPipeline->superSampling = (factor >= 1 && factor <= 4) ? factor : 1;
}

Graphics::Camera& GameScene::GetCamera() { return mPipeline->camera; }

const Graphics::Camera& GameScene::GetCamera() const { return mPipeline->camera; }

Graphics::SceneLighting& GameScene::GetLighting() { return mPipeline->lighting; }

const Graphics::SceneLighting& GameScene::GetLighting() const { return mPipeline->lighting; }

// Returns finalTarget, not the perspectiveTarget that GetPerspectiveTarget hands out. A missing
// target is reported here, whereas the other getter returns null silently.
Moravel::Graphics::RenderTarget* GameScene::GetPerspectiveSceneTarget()
{
    if (!mPipeline->finalTarget)
    {
        ReportError(__FILE__, __LINE__, "gvnError: There is no Perspective Scene Target to return.");
        return nullptr;
    }
    return mPipeline->finalTarget.get();
}

void GameScene::SetFinalTargetKept(bool kept)
{
    mPipeline->finalTargetKept = kept;
}

Moravel::Core::uint32 GameScene::GetFramesPerSecond() const { return mPipeline->framesPerSecond; }

void GameScene::SetViewOffsetTransform(const Moravel::Math::Matrix4& offset) { mPipeline->viewOffset = offset; }

Moravel::Graphics::RenderTarget* GameScene::GetPerspectiveTarget() const { return mPipeline->perspectiveTarget.get(); }

Moravel::Graphics::RenderTarget* GameScene::GetInterfaceTarget() const { return mPipeline->interfaceTarget.get(); }

const Graphics::ShaderHandle& GameScene::GetHighDetailShader() const { return mPipeline->highDetailShader; }

// Null after DisableShadows. The pipeline keeps ownership, and the next EnableShadows destroys the
// object returned here.
Graphics::CascadedShadowMaps* GameScene::GetShadowMaps() const { return mPipeline->shadowMaps.get(); }

// Null has two meanings: an index out of range, which is also reported, or a valid slot that holds
// no map.
Graphics::CubeRenderTarget* GameScene::GetEnvironmentMap(std::size_t mapIndex) const
{
    return CheckMapIndex(mapIndex) ? mPipeline->environmentMaps[mapIndex].get() : nullptr;
}

bool GameScene::IsHighDynamicRangeEnabled() const { return mPipeline->hdrEnabled; }

bool GameScene::IsBloomEnabled() const { return mPipeline->bloomEnabled; }

bool GameScene::IsAmbientOcclusionEnabled() const { return mPipeline->ambientOcclusionEnabled; }

bool GameScene::AreParticlesEnabled() const { return mPipeline->particlesEnabled; }

Moravel::Core::uint16 GameScene::GetSuperSampling() const { return mPipeline->superSampling; }

} // namespace Game
} // namespace Galvanor
