#pragma once

// Sun shadows for the 3D scene: four orthographic cascades covering successive depth slices of the camera's
// view, drawn into the four quarters of one square depth atlas, and the uniforms through which every shader
// looks them up. Each frame the scene calls Update and Render before its main pass, then binds the atlas for
// the main pass, the particles and the billboards. Main thread only.

#include "gvn/graphics/gvn_scene_lighting.h"
#include "gvn/graphics/gvn_shadow_caster_grid.h"
#include "moravel/core/mv_types.h"
#include "moravel/graphics/mv_render_target.h"
#include "moravel/math/mv_matrix.h"

#include <string>
#include <string_view>

namespace Galvanor
{
namespace Graphics
{

using Moravel::Core::uint16;
using Moravel::Core::uint32;
using Moravel::Core::uint8;

struct ShadowSettings
{
    ShadowSettings();

    // Far end of the last cascade in world units; also the depth range of the light projection.
    float shadowDistance;
    // Weight of the logarithmic split scheme against the uniform one.
    float splitBlend;
    // Snap each cascade's scale and offset to steps, so a moving camera does not make the edges shimmer.
    bool stabilizeCascades;
    // Side of one cascade in texels; the atlas is twice this on each side.
    uint16 shadowMapSize;
    uint32 poissonSamples;
    float poissonRadii[4];
    float depthBias[4];
    float normalOffset[4];
    // Draw all four cascades in one instanced pass where the platform allows it.
    bool singlePass;
    // Give the atlas an RGBA8 colour attachment as well.
    bool colorAttachment;
    // Where RedrawsFarCascadesAlternately(): draw the two near cascades every frame and the two far ones in
    // turn, each looked up with the matrix it was drawn with.
    bool alternateFarCascades;
};

// The depth slice [nearDepth, farDepth] of one cascade, in view-space distance from the camera.
struct CascadeSlice
{
    float nearDepth;
    float farDepth;
};

// The four slices the settings give: a blend of uniform and logarithmic splits, each far end reaching 0.5 %
// into the next cascade.
void ComputeCascadeSlices(const ShadowSettings& settings, CascadeSlice slices[4]);

// The world-to-light rotation for a direction towards the sun (any length): columns right, up and the
// direction away from the sun. A sun straight above, or no direction at all, still gives a proper rotation.
Moravel::Math::Matrix4 ComputeLightView(const Moravel::Math::Vector3& sunDirection);

// The viewport (x, y, width, height) of a cascade in the atlas: cascade i takes quarter (i mod 2, i div 2).
void GetCascadeViewport(const ShadowSettings& settings, int cascade, int viewport[4]);

class CascadedShadowMaps
{
public:
    explicit CascadedShadowMaps(const ShadowSettings& settings);
    virtual ~CascadedShadowMaps();
    CascadedShadowMaps(const CascadedShadowMaps&) = delete;
    CascadedShadowMaps& operator=(const CascadedShadowMaps&) = delete;

    // Recomputes the light view and the cascade projections for the camera and the sun.
    void Update(const ShadowSettings& settings, const Moravel::Math::Matrix4& cameraViewToProjection,
                const Moravel::Math::Matrix4& cameraWorldToView, const SceneLighting& lighting);
    // Draws every graphic of the render queue that casts shadows into the atlas.
    void Render(const ShadowSettings& settings);

    // The lookup uniforms on every shader and the atlas depth texture on the unit.
    void BindShadowMap(uint8 textureUnit, const ShadowSettings& settings);
    void UnbindShadowMap(uint8 textureUnit);

    const Moravel::Math::Matrix4& GetLightView() const;
    // Where the last Render's casters can be read by a lookup.
    const ShadowCasterGrid& GetCasterGrid() const;
    // The projection the last Update asks for.
    const Moravel::Math::Matrix4& GetCascadeProjection(int cascade) const;
    // The projection the cascade's quarter of the atlas was last drawn with, through which it is looked up.
    const Moravel::Math::Matrix4& GetDrawnCascadeProjection(int cascade) const;
    // Whether the last Render drew (and cleared) the cascade's quarter.
    bool WasCascadeRedrawn(int cascade) const;
    // 1 or 4: the viewports the last Render drew through in one draw.
    uint8 GetViewportCount() const;
    Moravel::Graphics::RenderTarget& GetShadowAtlas();

private:
    struct Data;
    Data* mData;
};

// The same uniforms as BindShadowMap with identity matrices, and no texture on the unit.
void BindNoShadowMap(uint8 textureUnit, const ShadowSettings& settings);

// Whether the main pass draws the nodes that ask for it (Graphic::SetShadowLookupSplit) in two sets of parts,
// those no caster's shadow can reach without the lookup, and the shadow pass builds the caster grid that
// tells them apart: only on a software rasteriser, where each fragment's lookup costs processor time. On a
// graphics processor the taps saved cost far less than the grid and the parts' questions cost the processor.
bool SplitsShadowLookups();

// Whether the far cascades are redrawn on alternate frames (ShadowSettings::alternateFarCascades): only on a
// software rasteriser, where a quarter of the atlas drawn costs processor time each frame. On a graphics
// processor the casters cost little, and every cascade is drawn for the frame it is seen in.
bool RedrawsFarCascadesAlternately();

// Whether the GL context lists the extension; the list is read once per process.
bool IsExtensionSupported(std::string_view name);

} // namespace Graphics
} // namespace Galvanor
