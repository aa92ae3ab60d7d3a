#pragma once

// Bloom of the bright parts of a high-dynamic-range scene: a bright-pass filter, a separable blur down a mip
// chain of at most six levels, an additive walk back up the chain and an additive combine onto the scene
// colour. Every live instance is on a process-wide list so that its targets follow the graphics context.
// Main thread only.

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

    // Adds the bloom of the scene target's colour texture 0 onto it. The working targets follow its size.
    void Render(Moravel::Graphics::RenderTarget& sceneTarget);

    // The levels the last Render walked (1 to 6).
    unsigned GetLevelCount() const;
    // The blur scratch and the bloom chain; null between the context's destruction and creation.
    Moravel::Graphics::RenderTarget* GetScratchTarget();
    Moravel::Graphics::RenderTarget* GetChainTarget();

private:
    gvnImplementation::BloomEffectsData* mData;
};

} // namespace Graphics
} // namespace Galvanor
