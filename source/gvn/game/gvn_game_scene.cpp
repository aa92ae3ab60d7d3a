/*
 * Manages the state a 3D scene keeps between frames and drives its update; the drawing code works
 * on the same pipeline record. Opening resets the frame counters and the camera and shows the sky,
 * the next update creates the big targets, and closing frees them. An update first advances the
 * particles and brings targets and shadow maps in line with the switches and the window, then runs
 * the framework's scene update and the animations. The interface target, if the scene uses one, is
 * drawn last and so shows the state this update left.
 */
#include "gvn/game/gvn_game_scene.h"

#include "gvn/game/gvn_game_scene_pipeline.h"
#include "gvn/graphics/gvn_animation_manager.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_particle_manager.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/core/mv_error_report.h"
#include "gvn/core/gvn_mesh_manager.h"
#include "gvn/graphics/gvn_material.h"
#include "moravel/graphics/implementation/mvi_renderer.h"

#include <GL/glew.h>

#include <algorithm>

namespace Galvanor
{
namespace Game
{

using gvnImplementation::GetInternalShader;
using gvnImplementation::InternalShader;
using Moravel::Core::Error::ReportError;
using Moravel::Graphics::RenderTarget;
using Moravel::Graphics::TextureFormat;
namespace Renderer = mvImplementation::Renderer;

namespace
{

// Must stay at least 1920: the composition shows the top-left 1920 x 1080 of this target and works
// out its texture coordinates from the target's actual size.
const Moravel::Graphics::PixelSpace kInterfaceTargetSide = 2048;
// Lower limit for each side before super sampling, so a window reported as 0 x 0 still gets
// targets of a usable size.
const Moravel::Graphics::PixelSpace kSmallestTargetSide = 100;

} // namespace

// Creates none of the big targets; rebuildTargets starts true for the first update. The empty
// initialiser of environmentMapList makes its entries null, so maps 1 to 7 are absent until they
// are set.
GameScenePipeline::GameScenePipeline(const float& fieldOfView, bool createInterfaceTarget, float nearPlane,
                                     float farPlane)
    : usesInterfaceTarget(createInterfaceTarget), shadowsEnabled(true), bloom(new Graphics::BloomEffects),
      ambientOcclusion(new Graphics::AmbientOcclusionEffects), environmentMapList(),
      sky(Graphics::SkySettings(), GetInternalShader(InternalShader::Sky), Graphics::GetUnitQuadMesh()),
      highDetailShader(Graphics::InvalidShaderHandle()), lowDetailShader(Graphics::InvalidShaderHandle()),
      skyShader(Graphics::InvalidShaderHandle()), camera(fieldOfView, nearPlane, farPlane),
      viewOffset(Moravel::Math::Matrix4::Identity()), savedViewToProjection(Moravel::Math::Matrix4::Identity()),
      savedWorldToView(Moravel::Math::Matrix4::Identity()), savedObjectToWorld(Moravel::Math::Matrix4::Identity()),
      perspectiveActive(false), particlesEnabled(true), hdrEnabled(true), bloomEnabled(true),
      ambientOcclusionEnabled(true), rebuildTargets(true), resolvedOntoWindow(false), finalTargetKept(false),
      fpsTime(0.0f), fpsFrames(0), framesPerSecond(0), superSampling(1)
{
    environmentMapSettings[0].size = 256;
    environmentMapSettings[0].updateEveryFrame = true;
    environmentMaps[0].reset(Graphics::CreateEnvironmentMap(environmentMapSettings[0]));
    // The list only borrows the pointer: code that replaces or frees a map must update its entry
    // too, or the environment pass would use a deleted map.
    environmentMapList[0] = environmentMaps[0].get();
    // Stays hidden until OnOpen, so a scene that is created but not yet opened does not show its
    // sky.
    sky.SetVisible(false);
}

GameScenePipeline::~GameScenePipeline() {}

GameScene::GameScene(const float& fieldOfView, bool createInterfaceTarget, float nearPlane, float farPlane)
    : mPipeline(new GameScenePipeline(fieldOfView, createInterfaceTarget, nearPlane, farPlane))
{
}

GameScene::~GameScene() { delete mPipeline; }

void GameScene::OnOpen()
{
    Moravel::Game::GameScene::OnOpen();
    GameScenePipeline& pipeline = *mPipeline;
    pipeline.fpsTime = 0.0f;
    pipeline.fpsFrames = 0;
    pipeline.framesPerSecond = 0;
    // Every opening overwrites the camera's placement, so a derived scene has to place its own
    // camera after calling this version.
    pipeline.camera.LookAt(Moravel::Math::Vector3(0.0f, 0.0f, 0.0f), Moravel::Math::Vector3(10.0f, 10.0f, 10.0f),
                           Moravel::Math::Vector3(0.0f, 1.0f, 0.0f));
    pipeline.sky.SetVisible(true);
}

void GameScene::OnClose()
{
    mPipeline->sky.SetVisible(false);
    Moravel::Game::GameScene::OnClose();
    // Comes after the framework's close, so code running there still finds the targets.
    ReleaseTargets();
}

// What only an open scene draws with; the next update after opening builds it again.
void GameScene::ReleaseTargets()
{
    GameScenePipeline& pipeline = *mPipeline;
    // The shadow settings stay in the record, so reopening builds the maps from the same values.
    pipeline.shadowMaps.reset();
    pipeline.interfaceTarget.reset();
    pipeline.perspectiveTarget.reset();
    pipeline.finalTarget.reset();
    pipeline.rebuildTargets = true;
}

void GameScene::OnSimulate() { Moravel::Game::GameScene::OnSimulate(); }

void GameScene::OnUpdate(float deltaTime)
{
    UpdatePipeline(deltaTime);
    Moravel::Game::GameScene::OnUpdate(deltaTime);
    Graphics::theAnimationManager.Update(deltaTime);
    // With a target, OnRenderInterface runs here during the update; without one, OnRenderFinal
    // calls it while rendering.
    if (mPipeline->interfaceTarget)
    {
        RenderInterfaceTarget();
    }
}

void GameScene::UpdatePipeline(float deltaTime)
{
    GameScenePipeline& pipeline = *mPipeline;
    if (pipeline.particlesEnabled)
    {
        Graphics::theParticleManager.UpdateParticles(deltaTime);
    }
    RebuildTargetsWhenNeeded();
    if (pipeline.shadowsEnabled && !pipeline.shadowMaps)
    {
        pipeline.shadowMaps.reset(new Graphics::CascadedShadowMaps(pipeline.shadowSettings));
    }
    if (pipeline.usesInterfaceTarget && !pipeline.interfaceTarget)
    {
        pipeline.interfaceTarget.reset(new RenderTarget(kInterfaceTargetSide, kInterfaceTargetSide,
                                                        Moravel::Graphics::ColorARGB8,
                                                        Moravel::Graphics::Depth24));
    }
    pipeline.fpsTime += deltaTime;
    ++pipeline.fpsFrames;
    // The remainder carries over: 0.99 s plus a frame of 0.02 s gives 1.01 s, the count is
    // published and 0.01 s goes towards the next second.
    if (pipeline.fpsTime > 1.0f)
    {
        pipeline.framesPerSecond = pipeline.fpsFrames;
        pipeline.fpsFrames = 0;
        pipeline.fpsTime -= 1.0f;
    }
}

void GameScene::RebuildTargetsWhenNeeded()
{
    GameScenePipeline& pipeline = *mPipeline;
    // A side of 1280 at factor 2 gives 2560; a side of 0 is raised to 100 first and gives 200.
    const auto wanted = [&pipeline](Moravel::Graphics::PixelSpace screen) {
        return static_cast<Moravel::Graphics::PixelSpace>(std::max(screen, kSmallestTargetSide) *
                                                          pipeline.superSampling);
    };
    const Moravel::Graphics::PixelSpace width = wanted(Moravel::Graphics::ScreenWidth());
    const Moravel::Graphics::PixelSpace height = wanted(Moravel::Graphics::ScreenHeight());
    RenderTarget* current = pipeline.perspectiveTarget.get();
    // Comparing sizes on each update catches window and super sampling changes without an event;
    // the flag is for changes that leave the size alone, such as another colour format.
    if (!pipeline.rebuildTargets && current != nullptr && current->GetWidth() == width &&
        current->GetHeight() == height)
    {
        return;
    }
    // Held in a local until both targets exist, so old and new ones briefly take up memory
    // together.
    std::unique_ptr<RenderTarget> perspective;
    if (!pipeline.hdrEnabled)
    {
        perspective.reset(new RenderTarget(width, height, Moravel::Graphics::ColorARGB8, Moravel::Graphics::Depth24));
    }
    else if (pipeline.ambientOcclusionEnabled)
    {
        // The second colour output holds the unoccluded ambient light for the occlusion pass.
        const std::vector<TextureFormat> formats = {Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::ColorRGBA16F};
        perspective.reset(new RenderTarget(width, height, formats, Moravel::Graphics::Depth24));
    }
    else
    {
        perspective.reset(new RenderTarget(width, height, Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::Depth24));
    }
    // Eight bits a channel do even with high dynamic range, because the resolve tone-maps the
    // image before it is stored here.
    std::unique_ptr<RenderTarget> final(
        new RenderTarget(width, height, Moravel::Graphics::ColorARGB8, Moravel::Graphics::Depth24));
    // The old targets go only now that the new ones exist.
    pipeline.perspectiveTarget = std::move(perspective);
    pipeline.finalTarget = std::move(final);
    pipeline.rebuildTargets = false;
}

void GameScene::RenderInterfaceTarget()
{
    RenderTarget* target = mPipeline->interfaceTarget.get();
    if (target == nullptr)
    {
        ReportError(__FILE__, __LINE__, "gvnInternalError: Cannot render to interface without an interface target.");
        return;
    }
    target->BindRenderTarget(0);
    target->ClearRenderTarget(Moravel::Graphics::Color(1.0f, 1.0f, 1.0f, 1.0f));
    Renderer::Begin2D();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Pixels the interface leaves untouched keep alpha 0, which lets the 3D image show through
    // when the target is blended over it.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    OnRenderInterface();
    Renderer::End2D();
    target->UnbindRenderTarget();
}

// The call must name the base class: a plain OnRender() would start the whole 3D frame again and,
// without an interface target, recurse through OnRenderFinal.
void GameScene::OnRenderInterface() { Moravel::Game::GameScene::OnRender(); }

void GameScene::ReloadModifiedResources()
{
    Moravel::Game::GameScene::ReloadModifiedResources();
    Graphics::theShaderManager.ReloadModifiedShaders();
    Graphics::ReloadModifiedMaterials();
    Graphics::theParticleManager.ReloadModifiedParticleSheets();
    // The GPU copies are rebuilt from the new data in place. Unregistering and registering again would rebuild
    // only a mesh with a single holder: with more, the record survives the unregister and keeps the old data.
    for (const Core::MeshHandle& mesh : Core::theMeshManager.ReloadModifiedMeshes())
    {
        Graphics::RebuildVisualMesh(mesh);
    }
}

} // namespace Game
} // namespace Galvanor
