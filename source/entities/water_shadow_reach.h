#pragma once

// The sea drawn in parts: where the shadows of the race's casters can fall on it with the shadow lookup,
// elsewhere with a build of its program that reads "lit" without sampling. A caster's shadow covers a small
// part of the sea, and a software renderer pays every tap of the lookup for every pixel of the plane. The
// parts are scissor rectangles of the target: the screen bounds of the sea's patch inside the shadows'
// reach, and the bands around it; each pixel is drawn once, with the program that gives the same colour.

#include "gvn/graphics/gvn_graphic.h"
#include "moravel/math/mv_matrix.h"

namespace Vantorra
{

// The switch uniform of the water program: 1 looks the shadow map up, 0 reads "lit".
extern const char* const kWaterShadowLookupSwitch;

// Pixel rectangle: left, bottom, width, height.
struct ScissorBox
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// The part of the viewport where the horizontal plane at this height can lie in the reach: the plane's
// points whose light-view x and y fall inside [minimum, maximum], projected through worldToClip, their
// bounds grown by a pixel each way and kept inside the viewport (x, y, width, height). Empty when that
// patch lies behind the camera or the reach is empty; the whole viewport when the light grazes the plane
// (the patch is unbounded).
ScissorBox ComputeShadowReachOnScreen(float planeHeight, const Moravel::Math::Matrix4& lightView,
                                      const float minimum[2], const float maximum[2],
                                      const Moravel::Math::Matrix4& worldToClip, const int viewport[4]);

class WaterShadowReach : public Galvanor::Graphics::GraphicPartsInterface
{
public:
    // The reach of this frame's shadow map (CascadedShadowMaps::GetShadowReach and its light view).
    void SetReach(const Moravel::Math::Matrix4& lightView, const float minimum[2], const float maximum[2]);
    // Without a known reach the sea is drawn whole with the lookup.
    void ClearReach() { mHasReach = false; }

    void DrawParts(Galvanor::Graphics::RenderQueue& queue, Galvanor::Graphics::Graphic& graphic) override;

private:
    void DrawWith(Galvanor::Graphics::RenderQueue& queue, Galvanor::Graphics::Graphic& graphic, int lookup,
                  const ScissorBox* box);

    bool mHasReach = false;
    Moravel::Math::Matrix4 mLightView;
    float mMinimum[2] = {};
    float mMaximum[2] = {};
};

} // namespace Vantorra
