#pragma once

// Bloom of the bright parts of a high-dynamic-range scene: a bright-pass filter taking the scene down to half
// its size (the 2 x 2 mean of its texels' bright parts), a separable blur down a mip chain of at most five
// levels from there, an additive walk back up the chain and an additive combine onto the scene colour. Each
// smaller level is drawn from the one above it (one bilinear fetch a texel, the 2x2 mean), not
// blitted, and every level of the two working targets has a framebuffer of its own, made with the targets.
// Every live instance is on a process-wide list so that its targets follow the graphics context.
// Main thread only.

#include "gvn/graphics/gvn_bloom_tile_mask.h"
#include "moravel/graphics/mv_render_target.h"

namespace gvnImplementation
{
struct BloomEffectsData;
} // namespace gvnImplementation

namespace Galvanor
{
namespace Graphics
{

class BloomEffects
{
public:
    // The most mip levels the blur walks down.
    static constexpr unsigned kMaximumLevels = 5;
    // The working targets are half the scene's size (rounded up), but at least this wide and high: the
    // smallest level is still three texels on a side.
    static constexpr unsigned kMinimumSide = 50;

    // Both working targets for a scene of the window's size; joins the list.
    BloomEffects();
    virtual ~BloomEffects();
    BloomEffects(const BloomEffects&) = delete;
    BloomEffects& operator=(const BloomEffects&) = delete;

    // New targets for the window's size for every listed instance; and none.
    static void CreateGraphicsContext();
    static void DestroyGraphicsContext();

    // The share of the bloom that the picture takes: bloom x kBloomFactor is added onto the scene.
    static constexpr float kBloomFactor = 0.05f;

    // Adds the bloom of the scene target's colour texture 0 onto it. The working targets follow its size.
    void Render(Moravel::Graphics::RenderTarget& sceneTarget);
    // The bloom without its combine onto the scene: level 0 of the chain holds the whole bloom, at half the
    // scene's size, and the scene is left as it was. Level 0 filtered at the pixel is the bloom that Render
    // adds; the scene's resolve adds it there (the texture from GetLevelTarget(0)). Render runs this and then
    // the combine.
    void RenderChain(Moravel::Graphics::RenderTarget& sceneTarget);

    // Whether the blurs of the two largest levels leave out the tiles where they have no work (see
    // BloomTileMask, which searches the bright part in level 0); on from the start unless the full passes
    // are asked for (see FullPassesAsked). The picture is the same either way.
    void SetDarkTilesSkipped(bool skipped);
    // The tiles the last Render found, when it looked for them (a chain half the scene's size).
    BloomTileMask& GetTiles();

    // The levels the last Render walked (1 to 5).
    unsigned GetLevelCount() const;
    // The two working targets; null between the context's destruction and creation. Each level's result lies
    // in one of them at that level: the even levels in the chain, the odd ones in the scratch (so that no
    // pass reads the target it draws into). After Render the chain's level 0 holds the whole bloom.
    Moravel::Graphics::RenderTarget* GetScratchTarget();
    Moravel::Graphics::RenderTarget* GetChainTarget();
    // The target whose texture holds the level's result at that level; null past the last level or without
    // targets.
    Moravel::Graphics::RenderTarget* GetLevelTarget(unsigned level);

private:
    gvnImplementation::BloomEffectsData* mData;
};

} // namespace Graphics
} // namespace Galvanor
