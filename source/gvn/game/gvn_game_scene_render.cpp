// The per-frame drawing of the 3D scene: lighting, the shadow and environment passes, the perspective pass,
// the effects and the resolve into the final target, and the composition onto the window.

#include "gvn/game/gvn_game_scene.h"
#include "gvn/game/gvn_game_scene_pipeline.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_billboard.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_particle_manager.h"
#include "gvn/graphics/gvn_render_queue.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>

namespace Galvanor
{
namespace Game
{

using gvnImplementation::GetInternalShader;
using gvnImplementation::InternalShader;
using Moravel::Core::Error::ReportError;
using Moravel::Graphics::RenderTarget;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;
using Moravel::Math::Matrix4;
namespace Renderer = mvImplementation::Renderer;

namespace
{

const float kDesignWidth = 1920.0f;
const float kDesignHeight = 1080.0f;
const Moravel::Core::uint32 kOpaqueWhite = 0xFFFFFFFF;
const int kEnvironmentUnit = 8;

const Moravel::Core::uint8 kMainShadowUnit = 4;
const Moravel::Core::uint8 kBillboardShadowUnit = 1;
// The resolve reads the bloom's level 0, which holds the whole bloom, here ("sMetalnessTexture").
const Moravel::Core::uint8 kBloomChainUnit = 1;

// With shadow maps the high-detail program (the occlusion variant while ambient occlusion runs), without
// them the low-detail one; a scene's own shader takes the place of the internal one.
const Graphics::ShaderHandle& MainPassShader(const GameScenePipeline& pipeline)
{
    if (pipeline.shadowMaps)
    {
        if (pipeline.highDetailShader.IsValid())
        {
            return pipeline.highDetailShader;
        }
        return GetInternalShader(pipeline.ambientOcclusionEnabled ? InternalShader::HighDetailAmbientOcclusion
                                                                  : InternalShader::HighDetail);
    }
    return pipeline.lowDetailShader.IsValid() ? pipeline.lowDetailShader
                                              : GetInternalShader(InternalShader::LowDetail);
}

// The farthest the lookup moves a point along its surface's normal.
float LargestNormalOffset(const Graphics::ShadowSettings& settings)
{
    float largest = 0.0f;
    for (const float offset : settings.normalOffset)
    {
        largest = std::max(largest, std::abs(offset));
    }
    return largest;
}

Matrix4 SceneProduct(const Matrix4& left, const Matrix4& right)
{
    Matrix4 product;
    Moravel::Math::MultiplyMatrices(&product, &left, &right);
    return product;
}

void SaveMatrices(GameScenePipeline& pipeline)
{
    pipeline.savedViewToProjection = Graphics::GetViewToProjection();
    pipeline.savedWorldToView = Graphics::GetWorldToView();
    pipeline.savedObjectToWorld = Graphics::GetObjectToWorld();
}

void RestoreMatrices(const GameScenePipeline& pipeline)
{
    Graphics::SetViewToProjection(pipeline.savedViewToProjection);
    Graphics::SetWorldToView(pipeline.savedWorldToView);
    Graphics::ApplyTransformUniforms(pipeline.savedObjectToWorld);
}

// One textured quad in the current 2D matrix, the image upside down (render targets keep their rows
// bottom first).
void DrawFlippedImage(const TextureHandle& texture, float left, float top, float right, float bottom, float leftU,
                      float topV, float rightU, float bottomV)
{
    theTextureManager.BindTexture(texture);
    Renderer::RenderQuad(Moravel::Math::Vector2{left, top}, Moravel::Math::Vector2{right, bottom}, kOpaqueWhite,
                         leftU, topV, rightU, bottomV);
}

} // namespace

void GameScene::OnRender()
{
    GameScenePipeline& pipeline = *mPipeline;
    if (!gvnImplementation::AreInternalShadersLoaded())
    {
        ReportError(__FILE__, __LINE__,
                    "gvnError: The Galvanor Engine Shaders have not been loaded. Call LoadInternalShaders().");
        return;
    }
    if (!pipeline.perspectiveTarget)
    {
        // Nothing to draw into before the first update.
        return;
    }
    pipeline.lighting.Apply();
    Graphics::theShaderManager.SetShaderUniform("sEnvironmentCubeTexture", kEnvironmentUnit);
    theTextureManager.BindTexture(TextureHandle::InvalidHandle(), 0);
    SaveMatrices(pipeline);

    Graphics::RenderEnvironmentMaps(pipeline.environmentMapList, pipeline.environmentMapSettings, nullptr);
    if (pipeline.shadowMaps)
    {
        pipeline.shadowMaps->Update(pipeline.shadowSettings, pipeline.camera.GetViewToProjection(),
                                    pipeline.camera.GetWorldToView(), pipeline.lighting);
        pipeline.shadowMaps->Render(pipeline.shadowSettings);
    }

    // Back to the program that was current before the passes, with the saved matrices.
    Graphics::theShaderManager.BindShader(Graphics::InvalidShaderHandle());
    RestoreMatrices(pipeline);

    BeginPerspectiveRender();
    OnRenderPerspective();
    EndPerspectiveRender();
    OnRenderFinal();
}

void GameScene::BeginPerspectiveRender()
{
    GameScenePipeline& pipeline = *mPipeline;
    glDisable(GL_BLEND);
    pipeline.perspectiveTarget->BindRenderTarget(0);
    pipeline.perspectiveTarget->ClearAttachments(Moravel::Graphics::Color(1.0f, 1.0f, 1.0f, 1.0f));
    if (pipeline.perspectiveActive)
    {
        ReportError(__FILE__, __LINE__, "Attempting to BeginPerspectiveRender, already setup!");
    }
    Graphics::theShaderManager.BindShader(GetInternalShader(InternalShader::Visualization));
    theTextureManager.BindTexture(TextureHandle::InvalidHandle(), 0);
    SaveMatrices(pipeline);
    Graphics::SetViewToProjection(pipeline.camera.GetViewToProjection());
    Graphics::SetWorldToView(pipeline.camera.GetWorldToView());
    pipeline.perspectiveActive = true;
}

void GameScene::EndPerspectiveRender()
{
    GameScenePipeline& pipeline = *mPipeline;
    if (!pipeline.perspectiveActive)
    {
        ReportError(__FILE__, __LINE__, "Attempting to EndPerspectiveRender, not currently setup!");
    }
    pipeline.perspectiveTarget->UnbindRenderTarget();
    if (pipeline.ambientOcclusionEnabled)
    {
        pipeline.ambientOcclusion->Render(*pipeline.perspectiveTarget);
    }
    // The bloom's addition onto the scene happens in the resolve, which reads the scene anyway.
    if (pipeline.hdrEnabled && pipeline.bloomEnabled)
    {
        pipeline.bloom->RenderChain(*pipeline.perspectiveTarget);
    }
    pipeline.resolvedOntoWindow = ResolvesOntoWindow();
    Resolve(pipeline.resolvedOntoWindow);
    glEnable(GL_DEPTH_TEST);
    Graphics::theShaderManager.BindShader(Graphics::InvalidShaderHandle());
    RestoreMatrices(pipeline);
    pipeline.perspectiveActive = false;
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

bool GameScene::IsFinalTargetRead() const
{
    return true;
}

bool GameScene::ResolvesOntoWindow() const
{
    const GameScenePipeline& pipeline = *mPipeline;
    const RenderTarget* image = pipeline.finalTarget.get();
    return gvnImplementation::AreInternalShadersLoaded() && pipeline.perspectiveTarget && nullptr != image &&
           !pipeline.finalTargetKept && !IsFinalTargetRead() &&
           image->GetWidth() == Moravel::Graphics::ScreenWidth() &&
           image->GetHeight() == Moravel::Graphics::ScreenHeight();
}

bool GameScene::CoversWindow() const
{
    return ResolvesOntoWindow();
}

// Onto the window (bound since the perspective target was unbound) the image is written whole, premultiplied
// by its alpha: what the composition's premultiplying sprite would leave over a cleared window. Texel for
// texel, as the window is the image's size.
void GameScene::Resolve(bool ontoWindow)
{
    GameScenePipeline& pipeline = *mPipeline;
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    if (!ontoWindow)
    {
        pipeline.finalTarget->BindRenderTarget(0);
    }
    // Tone mapping with the sky's camera white and exposure for the float image, a plain copy otherwise.
    const Graphics::ShaderHandle& resolve =
        GetInternalShader(pipeline.hdrEnabled ? InternalShader::PostEffects : InternalShader::SimpleCopy);
    Graphics::theShaderManager.BindShader(resolve);
    Graphics::theShaderManager.SetShaderUniform(resolve, "uPremultiplyAlpha", ontoWindow ? 1 : 0);
    RenderTarget* levelZero = pipeline.bloom->GetLevelTarget(0);
    const bool addBloom = pipeline.hdrEnabled && pipeline.bloomEnabled && levelZero != nullptr;
    if (pipeline.hdrEnabled)
    {
        Graphics::theShaderManager.SetShaderUniformFloat(resolve, "uBloomFactor",
                                                         addBloom ? Graphics::BloomEffects::kBloomFactor : 0.0f);
    }
    if (addBloom)
    {
        theTextureManager.BindTexture(levelZero->GetColorTexture(0), kBloomChainUnit);
    }
    theTextureManager.BindTexture(pipeline.perspectiveTarget->GetColorTexture(0), 0);
    Graphics::RenderMesh(Graphics::GetUnitQuadMesh());
    if (addBloom)
    {
        theTextureManager.BindTexture(TextureHandle::InvalidHandle(), kBloomChainUnit);
    }
    theTextureManager.BindTexture(TextureHandle::InvalidHandle(), 0);
    if (!ontoWindow)
    {
        pipeline.finalTarget->UnbindRenderTarget();
    }
}

void GameScene::RenderSceneGraphics()
{
    GameScenePipeline& pipeline = *mPipeline;
    Graphics::CascadedShadowMaps* shadows = pipeline.shadowMaps.get();
    Graphics::CubeRenderTarget* environment = pipeline.environmentMaps[0].get();
    Graphics::theShaderManager.BindShader(MainPassShader(pipeline));
    if (shadows != nullptr)
    {
        shadows->BindShadowMap(kMainShadowUnit, pipeline.shadowSettings);
    }
    if (environment != nullptr)
    {
        environment->BindColorTexture(true, kEnvironmentUnit);
    }
    const Matrix4 worldToView = SceneProduct(pipeline.camera.GetWorldToView(), pipeline.viewOffset);
    // What lies outside the view would be clipped whole: it is not drawn at all.
    const Matrix4 worldToClip = SceneProduct(worldToView, Graphics::GetViewToProjection());
    Graphics::RenderQueue& queue = Graphics::GetRenderQueue();
    queue.SetCullingVolumes(&worldToClip, 1);
    // The sky behind everything goes last: the depth test leaves it out wherever the world covers it.
    queue.SetBackgroundsLast(true);
    if (shadows != nullptr)
    {
        queue.SetShadowReach(&shadows->GetCasterGrid(), pipeline.shadowSettings.depthBias,
                             LargestNormalOffset(pipeline.shadowSettings));
    }
    queue.Render(worldToView, pipeline.perspectiveTarget.get(), 0, 1);
    queue.ClearShadowReach();
    queue.SetBackgroundsLast(false);
    queue.ClearCullingVolumes();
    if (pipeline.particlesEnabled)
    {
        Graphics::theShaderManager.BindShader(GetInternalShader(InternalShader::Particle));
        if (shadows == nullptr)
        {
            Graphics::ApplyTransformUniforms(Graphics::GetObjectToWorld());
            Graphics::BindNoShadowMap(kMainShadowUnit, pipeline.shadowSettings);
        }
        Graphics::theParticleManager.RenderParticles();
    }
    if (environment != nullptr)
    {
        environment->BindColorTexture(false, kEnvironmentUnit);
    }
    if (shadows != nullptr)
    {
        shadows->UnbindShadowMap(kMainShadowUnit);
    }

    Graphics::theShaderManager.PushShader(GetInternalShader(InternalShader::Billboard));
    BindShadowMaps(kBillboardShadowUnit);
    Graphics::RenderBillboards();
    Graphics::theShaderManager.PopShader();
}

void GameScene::OnRenderFinal()
{
    GameScenePipeline& pipeline = *mPipeline;
    // The 3D passes may have left another program and matrices: draw in a fresh 2D state.
    Renderer::Begin2D();
    const float screenWidth = static_cast<float>(Moravel::Graphics::ScreenWidth());
    const float screenHeight = static_cast<float>(Moravel::Graphics::ScreenHeight());
    if (!pipeline.resolvedOntoWindow && IsWindowColorLeft())
    {
        // The frame started for a resolve onto the window that did not come: the image goes over black.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!pipeline.resolvedOntoWindow)
    {
        DrawFlippedImage(pipeline.finalTarget->GetColorTexture(0), 0.0f, 0.0f, screenWidth, screenHeight,
                         0.0f, 1.0f, 1.0f, 0.0f);
    }
    RenderTarget* interface = pipeline.interfaceTarget.get();
    if (interface == nullptr)
    {
        OnRenderInterface();
        return;
    }
    // The top-left 1920 x 1080 of the interface target, scaled to the window height and centred.
    const float side = static_cast<float>(interface->GetWidth());
    const float height = static_cast<float>(interface->GetHeight());
    const float scale = screenHeight / kDesignHeight;
    const float left = screenWidth * 0.5f - kDesignWidth * 0.5f * scale;
    DrawFlippedImage(interface->GetColorTexture(0), left, 0.0f, left + kDesignWidth * scale, screenHeight, 0.0f,
                     1.0f, kDesignWidth / side, (height - kDesignHeight) / height);
}

Moravel::Math::Vector3 GameScene::WorldToScreen(const Moravel::Math::Vector3& worldPoint)
{
    return WorldToScreen(worldPoint, static_cast<float>(Moravel::Graphics::ScreenWidth()),
                         static_cast<float>(Moravel::Graphics::ScreenHeight()));
}

Moravel::Math::Vector3 GameScene::WorldToScreen(const Moravel::Math::Vector3& worldPoint, float screenWidth,
                                                float screenHeight)
{
    Graphics::Camera& camera = mPipeline->camera;
    const Matrix4 worldToProjection = SceneProduct(camera.GetWorldToView(), camera.GetViewToProjection());
    const float* m = worldToProjection.m;
    const float p[4] = {worldPoint.x, worldPoint.y, worldPoint.z, 1.0f};
    float clip[4];
    for (int column = 0; column < 4; ++column)
    {
        clip[column] = p[0] * m[column] + p[1] * m[4 + column] + p[2] * m[8 + column] + p[3] * m[12 + column];
    }
    return Moravel::Math::Vector3((clip[0] / clip[3] * 0.5f + 0.5f) * screenWidth,
                                  (-(clip[1] / clip[3]) * 0.5f + 0.5f) * screenHeight, clip[2]);
}

} // namespace Game
} // namespace Galvanor
