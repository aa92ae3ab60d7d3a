#include "gvn/graphics/gvn_ambient_occlusion_effects.h"

#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_mesh.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <GL/glew.h>
#include <memory>

namespace Galvanor
{
namespace Graphics
{

using Moravel::Graphics::RenderTarget;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;
using gvnImplementation::GetInternalShader;
using gvnImplementation::InternalShader;

struct AmbientOcclusionEffects::Data
{
    std::unique_ptr<RenderTarget> occlusion;
    std::unique_ptr<RenderTarget> blurred;
};

namespace
{

std::unique_ptr<RenderTarget> MakeOcclusionTarget(Moravel::Graphics::PixelSpace width,
                                                  Moravel::Graphics::PixelSpace height)
{
    return std::make_unique<RenderTarget>(width, height, Moravel::Graphics::ColorARGB8, Moravel::Graphics::Depth24);
}

// The passes read beside the edges: each texture is clamped once, the first time a pass reads it (the
// texture manager's record of it says so from then on, and carries it across a lost graphics context).
void BindClamped(const TextureHandle& texture, Moravel::Core::uint8 unit)
{
    theTextureManager.BindTexture(texture, unit);
    const Moravel::Graphics::TextureSampling sampling = theTextureManager.GetTextureSampling(texture);
    if (!sampling.wrapSet || Moravel::Graphics::ClampToEdge != sampling.wrapHorizontal ||
        Moravel::Graphics::ClampToEdge != sampling.wrapVertical)
    {
        theTextureManager.SetTextureWrapMode(texture, Moravel::Graphics::ClampToEdge,
                                             Moravel::Graphics::ClampToEdge);
    }
}

void DrawWith(InternalShader program)
{
    theShaderManager.BindShader(GetInternalShader(program));
}

} // namespace

// The two targets come with the first pass, at the scene target's size: a scene that never runs the occlusion
// (both of the game's) never holds them.
AmbientOcclusionEffects::AmbientOcclusionEffects() : mData(new Data) {}

AmbientOcclusionEffects::~AmbientOcclusionEffects() { delete mData; }

void AmbientOcclusionEffects::Render(RenderTarget& sceneTarget)
{
    glDisable(GL_DEPTH_TEST);
    if (!mData->occlusion || mData->occlusion->GetWidth() != sceneTarget.GetWidth() ||
        mData->occlusion->GetHeight() != sceneTarget.GetHeight())
    {
        mData->occlusion = MakeOcclusionTarget(sceneTarget.GetWidth(), sceneTarget.GetHeight());
        mData->blurred = MakeOcclusionTarget(sceneTarget.GetWidth(), sceneTarget.GetHeight());
    }
    const MeshHandle& quad = GetUnitQuadMesh();

    mData->occlusion->BindRenderTarget(0);
    DrawWith(InternalShader::AmbientOcclusion);
    BindClamped(sceneTarget.GetDepthTexture(), 0);
    BindClamped(sceneTarget.GetColorTexture(1), 1);
    RenderMesh(quad);
    mData->occlusion->UnbindRenderTarget();

    mData->blurred->BindRenderTarget(0);
    DrawWith(InternalShader::AmbientBlur);
    BindClamped(mData->occlusion->GetColorTexture(0), 0);
    theTextureManager.BindTexture(sceneTarget.GetDepthTexture(), 1);
    RenderMesh(quad);
    mData->blurred->UnbindRenderTarget();

    // Adds ambient times the squared openness onto the scene colour.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    sceneTarget.BindRenderTargetTexture(0, 0);
    DrawWith(InternalShader::AmbientCombine);
    theTextureManager.BindTexture(sceneTarget.GetColorTexture(1), 0);
    theTextureManager.BindTexture(mData->blurred->GetColorTexture(0), 1);
    RenderMesh(quad);
    sceneTarget.UnbindRenderTargetTexture(0);

    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
}

RenderTarget& AmbientOcclusionEffects::GetOcclusionTarget() { return *mData->occlusion; }

RenderTarget& AmbientOcclusionEffects::GetBlurredTarget() { return *mData->blurred; }

} // namespace Graphics
} // namespace Galvanor
