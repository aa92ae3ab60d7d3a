#include "gvn/graphics/gvn_bloom_effects.h"

#include "gvn/graphics/gvn_bloom_tile_mask.h"
#include "gvn/graphics/gvn_full_passes.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_mesh.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <GL/glew.h>
#include <algorithm>
#include <list>
#include <memory>

namespace gvnImplementation
{

struct BloomEffectsData
{
    std::unique_ptr<Moravel::Graphics::RenderTarget> scratch;
    std::unique_ptr<Moravel::Graphics::RenderTarget> chain;
    unsigned levelCount = 0;
    // The tiles of the scene the blurs of the two largest levels need.
    Galvanor::Graphics::BloomTileMask tiles;
    bool darkTilesSkipped = true;
};

} // namespace gvnImplementation

namespace Galvanor
{
namespace Graphics
{

using gvnImplementation::BloomEffectsData;
using Moravel::Graphics::PixelSpace;
using Moravel::Graphics::RenderTarget;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;
using gvnImplementation::GetInternalShader;
using gvnImplementation::InternalShader;

namespace
{

std::list<BloomEffectsData*> sLiveEffects;

// Nothing in bloom tests depth, so the working targets carry no depth buffer.
std::unique_ptr<RenderTarget> MakeBloomTarget(PixelSpace width, PixelSpace height)
{
    return std::make_unique<RenderTarget>(width, height, Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::Unknown);
}

// Black, as the blur of nothing draws it.
void ClearToBlur()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// A pass over the whole level, or over the level's needed tiles after the level is cleared.
void DrawLevel(BloomEffectsData& data, const MeshHandle& quad, bool tiled)
{
    if (!tiled)
    {
        RenderMesh(quad);
        return;
    }
    ClearToBlur();
    data.tiles.Draw();
}

void MakeTargets(BloomEffectsData& data, PixelSpace width, PixelSpace height)
{
    data.scratch.reset();
    data.scratch = MakeBloomTarget(width, height);
    data.chain.reset();
    data.chain = MakeBloomTarget(width, height);
    data.tiles.Create(width, height);
}

InternalShader BlurProgram(bool brightPart, bool tiled)
{
    if (brightPart)
    {
        return tiled ? InternalShader::BloomBrightBlurTiles : InternalShader::BloomBrightBlur;
    }
    return tiled ? InternalShader::BloomDownTiles : InternalShader::BloomDown;
}

void SetMipLevel(unsigned level) { theShaderManager.SetShaderUniform("uMipLevel", static_cast<int>(level)); }

void SetBlurDirection(float x, float y)
{
    const float direction[2] = {x, y};
    theShaderManager.SetShaderUniform("uBlurDirection", direction, 2);
}

// Limits sampling of the texture to one level, so a draw into another level of it is no feedback loop.
void SampleOnlyLevel(const TextureHandle& texture, int first, int last)
{
    theTextureManager.BindTexture(texture, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, first);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, last);
}

// The blur and the walk up read the chain at a named whole level, where blending two levels would take the
// second with weight 0: picking the nearest level fetches half as many texels for the same result.
void SetLevelSelection(const TextureHandle& texture, GLint minificationFilter)
{
    theTextureManager.BindTexture(texture, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minificationFilter);
}

// With a scene as large as the chain, the first blur reads the scene itself and takes the bright part of
// every texel (the bright-pass filter); otherwise it reads the filtered scene from the chain's level 0.
// At levels 0 and 1 the tiles, when found, leave out what needs no blur.
void BlurDown(BloomEffectsData& data, const MeshHandle& quad, const TextureHandle* sameSizeScene, bool tiled)
{
    const unsigned levels = data.levelCount;
    for (unsigned i = 1; i <= levels; ++i)
    {
        const unsigned level = i - 1;
        const bool brightBlur = level == 0 && sameSizeScene != nullptr;
        const bool tiles = tiled && level <= 1;
        theShaderManager.BindShader(GetInternalShader(BlurProgram(brightBlur, tiles)));
        SetMipLevel(level);
        data.scratch->BindRenderTarget(static_cast<Moravel::Core::uint16>(level));
        theTextureManager.BindTexture(brightBlur ? *sameSizeScene : data.chain->GetColorTexture(0), 0);
        SetBlurDirection(1.0f, 0.0f);
        DrawLevel(data, quad, tiles);
        data.scratch->UnbindRenderTarget();
        if (brightBlur)
        {
            theShaderManager.BindShader(GetInternalShader(BlurProgram(false, tiles)));
        }

        data.chain->BindRenderTarget(static_cast<Moravel::Core::uint16>(level));
        theTextureManager.BindTexture(data.scratch->GetColorTexture(0), 0);
        SetBlurDirection(0.0f, 1.0f);
        DrawLevel(data, quad, tiles);
        data.chain->UnbindRenderTarget();

        if (i < levels)
        {
            data.chain->CopyMipLevel(0, static_cast<Moravel::Core::uint16>(i), static_cast<Moravel::Core::uint16>(i - 1));
        }
    }
}

// Each level from highest down to lowestTarget + 1 is added onto the next larger one, smallest first. The
// level drawn into is never sampled.
void AddUp(BloomEffectsData& data, const MeshHandle& quad, unsigned highest, unsigned lowestTarget)
{
    theShaderManager.BindShader(GetInternalShader(InternalShader::BloomUp));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const TextureHandle chainTexture = data.chain->GetColorTexture(0);
    for (unsigned level = highest; level >= lowestTarget + 1; --level)
    {
        SetMipLevel(level);
        data.chain->BindRenderTarget(static_cast<Moravel::Core::uint16>(level - 1));
        SampleOnlyLevel(chainTexture, static_cast<int>(level), static_cast<int>(level));
        RenderMesh(quad);
        data.chain->UnbindRenderTarget();
    }
    SampleOnlyLevel(chainTexture, 0, static_cast<int>(data.chain->GetMipLevelCount()) - 1);
}

} // namespace

BloomEffects::BloomEffects() : mData(new BloomEffectsData)
{
    mData->darkTilesSkipped = !FullPassesAsked();
    MakeTargets(*mData, Moravel::Graphics::ScreenWidth(), Moravel::Graphics::ScreenHeight());
    sLiveEffects.push_back(mData);
}

BloomEffects::~BloomEffects()
{
    sLiveEffects.remove(mData);
    delete mData;
}

void BloomEffects::CreateGraphicsContext()
{
    for (BloomEffectsData* data : sLiveEffects)
    {
        MakeTargets(*data, Moravel::Graphics::ScreenWidth(), Moravel::Graphics::ScreenHeight());
    }
}

void BloomEffects::DestroyGraphicsContext()
{
    for (BloomEffectsData* data : sLiveEffects)
    {
        data->scratch.reset();
        data->chain.reset();
        data->tiles.Release();
    }
}

void BloomEffects::RenderChain(RenderTarget& sceneTarget)
{
    theTextureManager.BindTexture(sceneTarget.GetColorTexture(0), 0);
    glDisable(GL_DEPTH_TEST);

    const PixelSpace width = std::max<PixelSpace>(sceneTarget.GetWidth(), kMinimumSide);
    const PixelSpace height = std::max<PixelSpace>(sceneTarget.GetHeight(), kMinimumSide);
    if (!mData->scratch || !mData->chain || mData->scratch->GetWidth() != width ||
        mData->scratch->GetHeight() != height)
    {
        MakeTargets(*mData, width, height);
    }
    RenderTarget& scratch = *mData->scratch;
    RenderTarget& chain = *mData->chain;
    scratch.SetMipmapMode(true, true);
    chain.SetMipmapMode(true, true);
    theTextureManager.SetTextureWrapMode(scratch.GetColorTexture(0), Moravel::Graphics::ClampToEdge);
    theTextureManager.SetTextureWrapMode(chain.GetColorTexture(0), Moravel::Graphics::ClampToEdge);
    SetLevelSelection(scratch.GetColorTexture(0), GL_LINEAR_MIPMAP_NEAREST);
    SetLevelSelection(chain.GetColorTexture(0), GL_LINEAR_MIPMAP_NEAREST);
    const MeshHandle& quad = GetUnitQuadMesh();

    // A scene smaller than the chain goes through the bright pass into the chain's level 0 first. Re-made
    // targets and their parameters go through unit 0, so the scene colour is bound again here.
    const TextureHandle sceneColor = sceneTarget.GetColorTexture(0);
    const bool sameSize = sceneTarget.GetWidth() == width && sceneTarget.GetHeight() == height;
    if (!sameSize)
    {
        theShaderManager.BindShader(GetInternalShader(InternalShader::BloomFilter));
        chain.BindRenderTarget(0);
        theTextureManager.BindTexture(sceneColor, 0);
        RenderMesh(quad);
        chain.UnbindRenderTarget();
    }

    // With the scene as large as the chain the bright part is taken in the first blur, which the tiles the
    // blurs need can then limit, where the card's buffer textures hold the scene.
    const bool tiled = sameSize && mData->darkTilesSkipped && mData->tiles.IsAvailable();
    if (tiled)
    {
        CountFrameSaving(FrameSaving::BloomTiles);
        mData->tiles.Find(sceneTarget, quad);
    }
    mData->levelCount = std::min(scratch.GetMipLevelCount(), kMaximumLevels);
    BlurDown(*mData, quad, sameSize ? &sceneColor : nullptr, tiled);
    if (tiled)
    {
        mData->tiles.Unbind();
    }
    AddUp(*mData, quad, mData->levelCount - 1, 1);
    SetLevelSelection(scratch.GetColorTexture(0), GL_LINEAR_MIPMAP_LINEAR);
    SetLevelSelection(chain.GetColorTexture(0), GL_LINEAR_MIPMAP_LINEAR);
    theTextureManager.BindTexture(TextureHandle::InvalidHandle(), 0);

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void BloomEffects::Render(RenderTarget& sceneTarget)
{
    RenderChain(sceneTarget);
    const MeshHandle& quad = GetUnitQuadMesh();
    glDisable(GL_DEPTH_TEST);
    if (mData->levelCount > 1)
    {
        AddUp(*mData, quad, 1, 0);
    }
    SampleOnlyLevel(mData->chain->GetColorTexture(0), 0,
                    static_cast<int>(mData->chain->GetMipLevelCount()) - 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    theShaderManager.BindShader(GetInternalShader(InternalShader::BloomCombine));
    sceneTarget.BindRenderTargetTexture(0, 0);
    theTextureManager.BindTexture(mData->chain->GetColorTexture(0), 0);
    RenderMesh(quad);
    sceneTarget.UnbindRenderTargetTexture(0);

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void BloomEffects::SetDarkTilesSkipped(bool skipped) { mData->darkTilesSkipped = skipped; }

BloomTileMask& BloomEffects::GetTiles() { return mData->tiles; }

unsigned BloomEffects::GetLevelCount() const { return mData->levelCount; }

RenderTarget* BloomEffects::GetScratchTarget() { return mData->scratch.get(); }

RenderTarget* BloomEffects::GetChainTarget() { return mData->chain.get(); }

} // namespace Graphics
} // namespace Galvanor
