#pragma once

// The engine's abstract 3D scene. The realtime loop drives it like any scene; on top it runs a fixed
// per-frame pipeline: the environment cube maps, the cascaded shadow maps, the perspective pass the game
// draws (OnRenderPerspective, normally RenderSceneGraphics plus its own drawing), ambient occlusion, bloom
// and tone mapping into off-screen targets, then the final composition of the 3D image and the 2D
// interface onto the window. The interface is designed on a 1920 x 1080 screen; with an interface target it
// is drawn there and shown scaled to the window height and centred. All pipeline state lives in one record
// owned by the scene. The big targets (scene, final and interface targets, the shadow atlas) exist only while
// the scene is open: the first update after opening builds them and closing frees them.

#include "gvn/graphics/gvn_camera.h"
#include "gvn/graphics/gvn_cascaded_shadow_maps.h"
#include "gvn/graphics/gvn_cube_render_target.h"
#include "gvn/graphics/gvn_scene_lighting.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "gvn/graphics/gvn_sky.h"
#include "moravel/game/mv_game_scene.h"
#include "moravel/graphics/mv_render_target.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

#include <cstddef>

namespace Galvanor
{
namespace Game
{

struct GameScenePipeline;

class GameScene : public Moravel::Game::GameScene
{
public:
    // The field of view in radians as the 3D camera takes it (the vertical angle times the aspect ratio).
    GameScene(const float& fieldOfView, bool createInterfaceTarget, float nearPlane, float farPlane);
    ~GameScene() override;

    void OnUpdate(float deltaTime) override;
    void OnRender() override;
    void OnSimulate() override;
    void OnOpen() override;
    void OnClose() override;
    // Brings in what changed on disk: textures, shaders, materials, particle sheets, then meshes, whose GPU
    // copies are rebuilt.
    void ReloadModifiedResources() override;

    // The game's 3D drawing, between the scene targets' bind and resolve.
    virtual void OnRenderPerspective() = 0;
    // The 2D interface; the default draws the scene's 2D graphics and entities.
    virtual void OnRenderInterface();
    // The default composes the 3D image and the interface on the window.
    virtual void OnRenderFinal();
    // Whether this frame's drawing reads the final target after the resolve (the game blurs it behind its
    // overlays). When nothing does and the target is the window's size, the resolve draws the image straight
    // onto the window, as the composition would have drawn it, and the final target keeps the picture of
    // the last frame that needed it. The default reads it every frame.
    virtual bool IsFinalTargetRead() const;
    // True when this frame's resolve is to draw the image onto the window, where it writes every pixel.
    bool CoversWindow() const override;

    // The main 3D pass, for OnRenderPerspective.
    void RenderSceneGraphics();

    // Replaces the shadow maps with new ones built from the settings.
    void EnableShadows(const Graphics::ShadowSettings& settings);
    // Without shadow maps the main pass draws with the low-detail shader.
    void DisableShadows();
    // The shadow maps (or the no-shadow values) for every shader on the unit.
    void BindShadowMaps(Moravel::Core::uint8 textureUnit);

    // Map indices 0 to 7. Size 0 disables the map; map 0 cannot be disabled, only stopped from updating.
    void SetEnvironmentMap(std::size_t mapIndex, const Graphics::EnvironmentMapSettings& settings);
    void DisableEnvironmentMap(std::size_t mapIndex);
    void BindEnvironmentMap(std::size_t mapIndex, bool bind, Moravel::Core::uint8 textureUnit);

    // Shaders of the main pass: the invalid handle selects the matching internal program.
    void SetHighDetailShader(const Graphics::ShaderHandle& shader);
    void SetLowDetailShader(const Graphics::ShaderHandle& shader);
    void SetSkyShader(const Graphics::ShaderHandle& shader);
    void SetSkySettings(const Graphics::SkySettings& settings);
    void HideSky();

    // Effect switches; target changes take effect at the next update.
    void EnableHighDynamicRange();
    void DisableHighDynamicRange();
    void EnableBloom();
    void DisableBloom();
    void EnableAmbientOcclusion();
    void DisableAmbientOcclusion();
    void EnableParticles();
    void DisableParticles();
    // 1 to 4; any other factor stores 1.
    void SetSuperSampling(Moravel::Core::uint16 factor);

    Graphics::Camera& GetCamera();
    const Graphics::Camera& GetCamera() const;
    Graphics::SceneLighting& GetLighting();
    const Graphics::SceneLighting& GetLighting() const;
    // The tone-mapped 3D image of the last frame whose drawing read it (see IsFinalTargetRead) or of the last
    // frame while it is kept; null (with a report) before the first update.
    Moravel::Graphics::RenderTarget* GetPerspectiveSceneTarget();
    // Keeps the final target current every frame, for callers that read it between frames (tools, tests).
    void SetFinalTargetKept(bool kept);
    Moravel::Core::uint32 GetFramesPerSecond() const;
    // Applied in view space after the camera (the game passes its camera shake).
    void SetViewOffsetTransform(const Moravel::Math::Matrix4& offset);

    // Window pixels (y down) of a world point and its clip depth; a point behind the camera has a negative
    // clip w and comes out mirrored.
    Moravel::Math::Vector3 WorldToScreen(const Moravel::Math::Vector3& worldPoint);
    Moravel::Math::Vector3 WorldToScreen(const Moravel::Math::Vector3& worldPoint, float screenWidth,
                                         float screenHeight);

    // For tests and tools: the targets as they are now (null before the first update).
    Moravel::Graphics::RenderTarget* GetPerspectiveTarget() const;
    Moravel::Graphics::RenderTarget* GetInterfaceTarget() const;
    const Graphics::ShaderHandle& GetHighDetailShader() const;
    Graphics::CascadedShadowMaps* GetShadowMaps() const;
    Graphics::CubeRenderTarget* GetEnvironmentMap(std::size_t mapIndex) const;
    bool IsHighDynamicRangeEnabled() const;
    bool IsBloomEnabled() const;
    bool IsAmbientOcclusionEnabled() const;
    bool AreParticlesEnabled() const;
    Moravel::Core::uint16 GetSuperSampling() const;

protected:
    GameScenePipeline& GetPipeline() { return *mPipeline; }

private:
    void UpdatePipeline(float deltaTime);
    void RebuildTargetsWhenNeeded();
    void ReleaseTargets();
    void RenderInterfaceTarget();
    void BeginPerspectiveRender();
    void EndPerspectiveRender();
    void Resolve(bool ontoWindow);
    bool ResolvesOntoWindow() const;

    GameScenePipeline* mPipeline;
};

} // namespace Game
} // namespace Galvanor
