#pragma once

// Bloom of the bright parts of a high-dynamic-range scene: a bright-pass filter, a separable blur down a mip
// chain of at most six levels, an additive walk back up the chain and an additive combine onto the scene
// colour. Each smaller level is drawn from the one above it (one bilinear fetch a texel, the 2x2 mean), not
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
    static constexpr unsigned kMaximumLevels = 6;
    // The working targets are at least this wide and high.
    static constexpr unsigned kMinimumSide = 100;

    // Both working targets at the window size; joins the list.
    BloomEffects();
    virtual ~BloomEffects();
    BloomEffects(const BloomEffects&) = delete;
    BloomEffects& operator=(const BloomEffects&) = delete;

    // New targets at the window size for every listed instance; and none.
    static void CreateGraphicsContext();
    static void DestroyGraphicsContext();

    // The share of the bloom that the picture takes: bloom x kBloomFactor is added onto the scene.
    static constexpr float kBloomFactor = 0.05f;

    // Adds the bloom of the scene target's colour texture 0 onto it. The working targets follow its size.
    void Render(Moravel::Graphics::RenderTarget& sceneTarget);
    // The bloom without its last two full-size passes: level 0 holds the blur of the bright part and level 1
    // every smaller level added up, and the scene is left as it was. Level 0 plus level 1 filtered at the
    // pixel is the bloom that Render adds; the scene's resolve adds it there (the textures from
    // GetLevelTarget(0) and GetLevelTarget(1)). Render runs this and then the two passes.
    void RenderChain(Moravel::Graphics::RenderTarget& sceneTarget);

    // Whether the blurs of the two largest levels leave out the tiles where they have no work (see
    // BloomTileMask); on from the start unless the full passes are asked for (see FullPassesAsked). The
    // picture is the same either way.
    void SetDarkTilesSkipped(bool skipped);
    // The tiles the last Render found, when it looked for them (a scene as large as the chain).
    BloomTileMask& GetTiles();

    // The levels the last Render walked (1 to 6).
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
