#pragma once

// The record that holds everything a 3D scene's frame pipeline keeps between frames: its targets, effects,
// sky, light, camera, switches and counters. Owned by the scene; only the scene's code touches it.

#include "gvn/graphics/gvn_ambient_occlusion_effects.h"
#include "gvn/graphics/gvn_bloom_effects.h"
#include "gvn/graphics/gvn_camera.h"
#include "gvn/graphics/gvn_cascaded_shadow_maps.h"
#include "gvn/graphics/gvn_cube_render_target.h"
#include "gvn/graphics/gvn_environment_maps.h"
#include "gvn/graphics/gvn_scene_lighting.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "gvn/graphics/gvn_sky.h"
#include "moravel/graphics/mv_render_target.h"
#include "moravel/math/mv_matrix.h"

#include <memory>

namespace Galvanor
{
namespace Game
{

struct GameScenePipeline
{
    GameScenePipeline(const float& fieldOfView, bool createInterfaceTarget, float nearPlane, float farPlane);
    ~GameScenePipeline();

    // The scene's big targets exist only while the scene is open (its first update builds them, closing
    // frees them), so the game's two 3D scenes never hold theirs at the same time.
    // Built by the first update, rebuilt on a size or switch change.
    std::unique_ptr<Moravel::Graphics::RenderTarget> perspectiveTarget;
    std::unique_ptr<Moravel::Graphics::RenderTarget> finalTarget;
    // Built by the first update when the scene draws its interface off-screen.
    std::unique_ptr<Moravel::Graphics::RenderTarget> interfaceTarget;
    bool usesInterfaceTarget;
    Graphics::ShadowSettings shadowSettings;
    // Null while shadows are disabled, and until the first update or EnableShadows while they are enabled.
    std::unique_ptr<Graphics::CascadedShadowMaps> shadowMaps;
    bool shadowsEnabled;
    std::unique_ptr<Graphics::BloomEffects> bloom;
    std::unique_ptr<Graphics::AmbientOcclusionEffects> ambientOcclusion;
    Graphics::EnvironmentMapSettings environmentMapSettings[Graphics::kEnvironmentMapCount];
    // Declared after the effects so they go first, map 7 down to map 0.
    std::unique_ptr<Graphics::CubeRenderTarget> environmentMaps[Graphics::kEnvironmentMapCount];
    // The plain pointers of the maps, as the environment pass takes them.
    Graphics::CubeRenderTarget* environmentMapList[Graphics::kEnvironmentMapCount];
    Graphics::Sky sky;
    Graphics::SceneLighting lighting;
    Graphics::ShaderHandle highDetailShader;
    Graphics::ShaderHandle lowDetailShader;
    Graphics::ShaderHandle skyShader;
    Graphics::Camera camera;
    Moravel::Math::Matrix4 viewOffset;
    Moravel::Math::Matrix4 savedViewToProjection;
    Moravel::Math::Matrix4 savedWorldToView;
    Moravel::Math::Matrix4 savedObjectToWorld;
    bool perspectiveActive;
    bool particlesEnabled;
    bool hdrEnabled;
    bool bloomEnabled;
    bool ambientOcclusionEnabled;
    bool rebuildTargets;
    // This frame's resolve drew onto the window: the composition leaves the 3D image as it is.
    bool resolvedOntoWindow;
    // The final target is resolved into every frame, read or not.
    bool finalTargetKept;
    float fpsTime;
    Moravel::Core::uint32 fpsFrames;
    Moravel::Core::uint32 framesPerSecond;
    Moravel::Core::uint16 superSampling;
};

} // namespace Game
} // namespace Galvanor
