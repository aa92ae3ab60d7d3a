#include "gvn/graphics/gvn_bloom_effects.h"

#include "gvn/graphics/gvn_bloom_tile_mask.h"
#include "gvn/graphics/gvn_full_passes.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_mesh.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_framebuffer.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_color.h"
#include "moravel/graphics/mv_texture_clear.h"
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
    // One framebuffer per level of each working target ([0] the chain, [1] the scratch), its texture attached
    // when the targets are made: binding a level attaches nothing and asks nothing.
    unsigned framebuffers[2][Galvanor::Graphics::BloomEffects::kMaximumLevels] = {};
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
using gvnImplementation::GetInternalShader;
using gvnImplementation::InternalShader;
using Moravel::Graphics::PixelSpace;
using Moravel::Graphics::RenderTarget;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;

namespace
{

std::list<BloomEffectsData*> sLiveEffects;

// Nothing in bloom tests depth, so the working targets carry no depth buffer.
std::unique_ptr<RenderTarget> MakeBloomTarget(PixelSpace width, PixelSpace height)
{
    return std::make_unique<RenderTarget>(width, height, Moravel::Graphics::ColorRGBA16F,
                                          Moravel::Graphics::Unknown);
}

namespace Framebuffer = mvImplementation::Framebuffer;

// Which working target holds a level's result: the chain the even levels, the scratch the odd ones. A level
// is taken down from the one above it into its own result's target and blurred there and back through the
// other, so no pass reads the target it draws into, and the walk back up adds each level onto the next larger
// one in the other target.
RenderTarget& LevelResult(BloomEffectsData& data, unsigned level)
{
    return (level % 2 == 0) ? *data.chain : *data.scratch;
}

RenderTarget& LevelWork(BloomEffectsData& data, unsigned level)
{
    return (level % 2 == 0) ? *data.scratch : *data.chain;
}

void BindLevel(BloomEffectsData& data, const RenderTarget& target, unsigned level)
{
    const unsigned which = (&target == data.chain.get()) ? 0 : 1;
    Framebuffer::Bind(data.framebuffers[which][level]);
    Framebuffer::SetViewport(0, 0, std::max(1, static_cast<int>(target.GetWidth()) >> level),
                             std::max(1, static_cast<int>(target.GetHeight()) >> level));
}

void ReleaseFramebuffers(BloomEffectsData& data)
{
    for (auto& levels : data.framebuffers)
    {
        for (unsigned& framebuffer : levels)
        {
            if (mvImplementation::Renderer::HasGraphicsContext())
            {
                Framebuffer::Delete(framebuffer);
            }
            framebuffer = 0;
        }
    }
}

void MakeFramebuffers(BloomEffectsData& data)
{
    const bool colorPresent[4] = {true, false, false, false};
    const RenderTarget* targets[2] = {data.chain.get(), data.scratch.get()};
    for (unsigned which = 0; which < 2; ++which)
    {
        const unsigned levels = std::min(targets[which]->GetMipLevelCount(), BloomEffects::kMaximumLevels);
        const unsigned texture = theTextureManager.GetOpenGLTexture(targets[which]->GetColorTexture(0));
        for (unsigned level = 0; level < levels; ++level)
        {
            data.framebuffers[which][level] = Framebuffer::CreateAndBind();
            Framebuffer::AttachTexture(0, texture, level);
            Framebuffer::SetDrawBuffers(colorPresent);
            const unsigned status = Framebuffer::GetStatus();
            if (!Framebuffer::IsComplete(status))
            {
                Moravel::Core::Error::ReportError(
                    __FILE__, __LINE__,
                    "gvnInternalError: A bloom level's framebuffer is not complete. "
                    "Status: %d",
                    static_cast<int>(status));
            }
        }
    }
    Framebuffer::Bind(0);
}

// The blurs, the walk up and the resolve read the working targets at named whole levels, where blending two
// levels would take the second with weight 0: picking the nearest level fetches half as many texels for the
// same result. Set once when the targets are made, with the edges clamped.
void SetLevelSelection(const TextureHandle& texture, GLint minificationFilter)
{
    theTextureManager.BindTexture(texture, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minificationFilter);
    theTextureManager.BindTexture(TextureHandle::InvalidHandle(), 0);
}

void SetUpSampling(BloomEffectsData& data)
{
    for (RenderTarget* target : {data.scratch.get(), data.chain.get()})
    {
        theTextureManager.SetTextureWrapMode(target->GetColorTexture(0), Moravel::Graphics::ClampToEdge);
        SetLevelSelection(target->GetColorTexture(0), GL_LINEAR_MIPMAP_NEAREST);
    }
}

// Level 0 of the bound target black, as the blur of nothing draws it.
void ClearToBlur(const RenderTarget& target)
{
    if (Moravel::Graphics::ClearsTexturesByThemselves())
    {
        Moravel::Graphics::ClearTextureLevel(theTextureManager.GetOpenGLTexture(target.GetColorTexture(0)), 0,
                                             false, Moravel::Graphics::Color(1.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The blurs draw their mipmapped levels by hand.
std::unique_ptr<RenderTarget> MakeLevelTarget(PixelSpace width, PixelSpace height)
{
    std::unique_ptr<RenderTarget> target = MakeBloomTarget(width, height);
    target->SetMipmapMode(true, true);
    return target;
}

// Half the scene's size, rounded up, and at least kMinimumSide.
PixelSpace ChainSide(PixelSpace sceneSide)
{
    return std::max<PixelSpace>((sceneSide + 1) / 2, BloomEffects::kMinimumSide);
}

// Working targets of the size (half a scene's).
void MakeTargets(BloomEffectsData& data, PixelSpace width, PixelSpace height)
{
    ReleaseFramebuffers(data);
    data.scratch.reset();
    data.scratch = MakeLevelTarget(width, height);
    data.chain.reset();
    data.chain = MakeLevelTarget(width, height);
    SetUpSampling(data);
    MakeFramebuffers(data);
    data.tiles.Create(width, height);
}

InternalShader BlurProgram(bool tiled)
{
    return tiled ? InternalShader::BloomDownTiles : InternalShader::BloomDown;
}

void SetMipLevel(unsigned level)
{
    theShaderManager.SetShaderUniform("uMipLevel", static_cast<int>(level));
}

void SetBlurDirection(float x, float y)
{
    const float direction[2] = {x, y};
    theShaderManager.SetShaderUniform("uBlurDirection", direction, 2);
}

// A pass over the whole level, or over its needed runs of tiles.
void DrawLevel(BloomEffectsData& data, const MeshHandle& quad, bool tiled)
{
    if (tiled)
    {
        data.tiles.Draw();
        return;
    }
    RenderMesh(quad);
}

// Level 0: the blurs of the bright part the bright pass left in the chain's level 0. Each smaller level is
// first taken down from the level above it: one bilinear fetch a texel, the 2x2 mean a halving blit would
// make. Levels 0 and 1 leave out, when the tiles were found, the tiles with no work. The
// second blur (along y) reads the first's rows within its reach of the tiles it draws; of those the first
// did not draw, it writes black instead of clearing the level. Level 0's result is read whole (by the resolve
// and by level 1), so its tiles left out are cleared to black first; level 1's are black already, taken down
// from those.
void BlurDown(BloomEffectsData& data, const MeshHandle& quad, bool tiled)
{
    const unsigned levels = data.levelCount;
    for (unsigned level = 0; level < levels; ++level)
    {
        RenderTarget& result = LevelResult(data, level);
        RenderTarget& work = LevelWork(data, level);
        SetMipLevel(level);
        if (level > 0)
        {
            const ShaderHandle& down = GetInternalShader(InternalShader::BloomUp);
            theShaderManager.BindShader(down);
            theShaderManager.SetShaderUniform(down, "uMipLevel", static_cast<int>(level - 1));
            BindLevel(data, result, level);
            theTextureManager.BindTexture(LevelResult(data, level - 1).GetColorTexture(0), 0);
            RenderMesh(quad);
        }
        const bool tiles = tiled && level <= 1;
        theShaderManager.BindShader(GetInternalShader(BlurProgram(tiles)));
        BindLevel(data, work, level);
        theTextureManager.BindTexture(result.GetColorTexture(0), 0);
        SetBlurDirection(1.0f, 0.0f);
        DrawLevel(data, quad, tiles);
        if (tiles)
        {
            theShaderManager.BindShader(GetInternalShader(InternalShader::BloomTileBlack));
            data.tiles.Draw();
        }

        theShaderManager.BindShader(GetInternalShader(BlurProgram(tiles)));
        BindLevel(data, result, level);
        if (tiles && level == 0)
        {
            ClearToBlur(result);
        }
        theTextureManager.BindTexture(work.GetColorTexture(0), 0);
        SetBlurDirection(0.0f, 1.0f);
        DrawLevel(data, quad, tiles);
    }
}

// Each level from the last up to level 1 is added onto the next larger one, smallest first. The next larger
// level lies in the other working target, so no pass samples the target it draws into. Level 0 stands for the
// two largest levels of a chain at the scene's size (the blurs at the scene's size and at half of it, which
// hold as much light each and reach about as far as level 0 with its bright pass's 2 x 2 mean): the last
// addition doubles it, by its program's alpha of 2 taken as the blend's destination factor.
void AddUp(BloomEffectsData& data, const MeshHandle& quad)
{
    theShaderManager.BindShader(GetInternalShader(InternalShader::BloomUp));
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    for (unsigned level = data.levelCount - 1; level >= 1; --level)
    {
        if (level == 1)
        {
            theShaderManager.BindShader(GetInternalShader(InternalShader::BloomUpDoubling));
            glBlendFunc(GL_ONE, GL_SRC_ALPHA);
        }
        SetMipLevel(level);
        BindLevel(data, LevelResult(data, level - 1), level - 1);
        theTextureManager.BindTexture(LevelResult(data, level).GetColorTexture(0), 0);
        RenderMesh(quad);
    }
}

void UnbindLevels()
{
    Framebuffer::Bind(0);
    Framebuffer::SetViewport(0, 0, Moravel::Graphics::ScreenWidth(), Moravel::Graphics::ScreenHeight());
}

} // namespace

BloomEffects::BloomEffects() : mData(new BloomEffectsData)
{
    mData->darkTilesSkipped = !FullPassesAsked();
    MakeTargets(*mData, ChainSide(Moravel::Graphics::ScreenWidth()),
                ChainSide(Moravel::Graphics::ScreenHeight()));
    sLiveEffects.push_back(mData);
}

BloomEffects::~BloomEffects()
{
    sLiveEffects.remove(mData);
    ReleaseFramebuffers(*mData);
    delete mData;
}

void BloomEffects::CreateGraphicsContext()
{
    for (BloomEffectsData* data : sLiveEffects)
    {
        MakeTargets(*data, ChainSide(Moravel::Graphics::ScreenWidth()),
                    ChainSide(Moravel::Graphics::ScreenHeight()));
    }
}

void BloomEffects::DestroyGraphicsContext()
{
    for (BloomEffectsData* data : sLiveEffects)
    {
        ReleaseFramebuffers(*data);
        data->scratch.reset();
        data->chain.reset();
        data->tiles.Release();
    }
}

void BloomEffects::RenderChain(RenderTarget& sceneTarget)
{
    mvImplementation::Renderer::FlushQuadBatch();
    glDisable(GL_DEPTH_TEST);

    const PixelSpace width = ChainSide(sceneTarget.GetWidth());
    const PixelSpace height = ChainSide(sceneTarget.GetHeight());
    if (!mData->scratch || !mData->chain || mData->scratch->GetWidth() != width ||
        mData->scratch->GetHeight() != height)
    {
        MakeTargets(*mData, width, height);
    }
    RenderTarget& chain = *mData->chain;
    const MeshHandle& quad = GetUnitQuadMesh();

    // The bright pass takes the scene down into the chain's level 0.
    theShaderManager.BindShader(GetInternalShader(InternalShader::BloomFilter));
    BindLevel(*mData, chain, 0);
    theTextureManager.BindTexture(sceneTarget.GetColorTexture(0), 0);
    RenderMesh(quad);

    // The tiles the blurs need are found in the bright part where the card's buffer textures hold it, and
    // only where the chain is half the scene's size: a chain widened to its least size reaches past it.
    const bool halfSize =
        (sceneTarget.GetWidth() + 1) / 2 == width && (sceneTarget.GetHeight() + 1) / 2 == height;
    const bool tiled = halfSize && mData->darkTilesSkipped && mData->tiles.IsAvailable();
    if (tiled)
    {
        CountFrameSaving(FrameSaving::BloomTiles);
        mData->tiles.Find(chain, quad);
    }
    mData->levelCount = std::min(chain.GetMipLevelCount(), kMaximumLevels);
    BlurDown(*mData, quad, tiled);
    if (tiled)
    {
        mData->tiles.Unbind();
    }
    AddUp(*mData, quad);
    UnbindLevels();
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
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    theShaderManager.BindShader(GetInternalShader(InternalShader::BloomCombine));
    sceneTarget.BindRenderTargetTexture(0, 0);
    // The combine reads the chain by the scene's texel size: level 0 filtered where the chain is half the
    // scene's size, the levels around the scene's own where it is widened to its least size.
    const TextureHandle chainColor = mData->chain->GetColorTexture(0);
    SetLevelSelection(chainColor, GL_LINEAR_MIPMAP_LINEAR);
    theTextureManager.BindTexture(chainColor, 0);
    RenderMesh(quad);
    SetLevelSelection(chainColor, GL_LINEAR_MIPMAP_NEAREST);
    sceneTarget.UnbindRenderTargetTexture(0);

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void BloomEffects::SetDarkTilesSkipped(bool skipped)
{
    mData->darkTilesSkipped = skipped;
}

BloomTileMask& BloomEffects::GetTiles()
{
    return mData->tiles;
}

unsigned BloomEffects::GetLevelCount() const
{
    return mData->levelCount;
}

RenderTarget* BloomEffects::GetScratchTarget()
{
    return mData->scratch.get();
}

RenderTarget* BloomEffects::GetChainTarget()
{
    return mData->chain.get();
}

RenderTarget* BloomEffects::GetLevelTarget(unsigned level)
{
    RenderTarget* target = (level % 2 == 0) ? mData->chain.get() : mData->scratch.get();
    return (target != nullptr && level < kMaximumLevels) ? target : nullptr;
}

} // namespace Graphics
} // namespace Galvanor
