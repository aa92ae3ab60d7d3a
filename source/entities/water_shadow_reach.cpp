#include "entities/water_shadow_reach.h"

#include "gvn/graphics/gvn_render_queue.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "gvn/graphics/gvn_transform_uniforms.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>

namespace Vantorra
{

using Moravel::Math::Matrix4;

const char* const kWaterShadowLookupSwitch = "uInShadowReach";

namespace
{

// Below this the light runs (nearly) along the plane: its patch in reach has no useful bounds.
const float kGrazingDeterminant = 1e-4f;
// Clip-space w below this counts as behind the camera.
const float kNearestW = 1e-4f;
// Above this share of the view in reach the sea is drawn whole with the lookup.
const float kMostReachShare = 0.5f;

struct ClipPoint
{
    float x, y, w;
};

ClipPoint ToClip(const float world[3], const Matrix4& worldToClip)
{
    const float* m = worldToClip.m;
    return {world[0] * m[0] + world[1] * m[4] + world[2] * m[8] + m[12],
            world[0] * m[1] + world[1] * m[5] + world[2] * m[9] + m[13],
            world[0] * m[3] + world[1] * m[7] + world[2] * m[11] + m[15]};
}

ClipPoint Between(const ClipPoint& a, const ClipPoint& b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.w + (b.w - a.w) * t};
}

ScissorBox WholeViewport(const int viewport[4])
{
    return {viewport[0], viewport[1], viewport[2], viewport[3]};
}

} // namespace

ScissorBox ComputeShadowReachOnScreen(float planeHeight, const Matrix4& lightView, const float minimum[2],
                                      const float maximum[2], const Matrix4& worldToClip, const int viewport[4])
{
    if (!(minimum[0] <= maximum[0] && minimum[1] <= maximum[1]))
    {
        return {};
    }
    // Light-view x and y of a plane point (x, h, z): solve the 2 x 2 system for each corner of the reach.
    const Matrix4& l = lightView;
    const float a = l(0, 0), b = l(2, 0), c = l(0, 1), d = l(2, 1);
    const float determinant = a * d - b * c;
    if (std::abs(determinant) < kGrazingDeterminant)
    {
        return WholeViewport(viewport);
    }
    const float cornersLight[4][2] = {
        {minimum[0], minimum[1]}, {maximum[0], minimum[1]}, {maximum[0], maximum[1]}, {minimum[0], maximum[1]}};
    ClipPoint corners[4];
    for (int corner = 0; corner < 4; ++corner)
    {
        const float u = cornersLight[corner][0] - planeHeight * l(1, 0) - l(3, 0);
        const float v = cornersLight[corner][1] - planeHeight * l(1, 1) - l(3, 1);
        const float world[3] = {(u * d - b * v) / determinant, planeHeight, (a * v - c * u) / determinant};
        corners[corner] = ToClip(world, worldToClip);
    }
    // The patch is convex: its part in front of the camera has as corners the corners in front and the
    // crossings of its edges with w = kNearestW.
    float low[2] = {INFINITY, INFINITY};
    float high[2] = {-INFINITY, -INFINITY};
    const auto include = [&low, &high](const ClipPoint& point)
    {
        const float ndc[2] = {point.x / point.w, point.y / point.w};
        for (int axis = 0; axis < 2; ++axis)
        {
            low[axis] = std::min(low[axis], ndc[axis]);
            high[axis] = std::max(high[axis], ndc[axis]);
        }
    };
    for (int corner = 0; corner < 4; ++corner)
    {
        const ClipPoint& from = corners[corner];
        const ClipPoint& to = corners[(corner + 1) % 4];
        if (from.w >= kNearestW)
        {
            include(from);
        }
        if ((from.w >= kNearestW) != (to.w >= kNearestW))
        {
            include(Between(from, to, (kNearestW - from.w) / (to.w - from.w)));
        }
    }
    if (!(low[0] <= high[0]))
    {
        return {};
    }
    // Whole pixels around the bounds, one more each way for the rasteriser's rounding.
    const auto toPixels = [](float ndc, int origin, int size, float roundTo)
    {
        const float clamped = std::max(-2.0f, std::min(2.0f, ndc));
        return static_cast<int>(roundTo < 0.0f ? std::floor(origin + (clamped + 1.0f) * 0.5f * size) - 1.0f
                                               : std::ceil(origin + (clamped + 1.0f) * 0.5f * size) + 1.0f);
    };
    const int left = std::max(viewport[0], toPixels(low[0], viewport[0], viewport[2], -1.0f));
    const int right = std::min(viewport[0] + viewport[2], toPixels(high[0], viewport[0], viewport[2], 1.0f));
    const int bottom = std::max(viewport[1], toPixels(low[1], viewport[1], viewport[3], -1.0f));
    const int top = std::min(viewport[1] + viewport[3], toPixels(high[1], viewport[1], viewport[3], 1.0f));
    if (right <= left || top <= bottom)
    {
        return {};
    }
    return {left, bottom, right - left, top - bottom};
}

void WaterShadowReach::SetReach(const Matrix4& lightView, const float minimum[2], const float maximum[2])
{
    mHasReach = true;
    mLightView = lightView;
    for (int axis = 0; axis < 2; ++axis)
    {
        mMinimum[axis] = minimum[axis];
        mMaximum[axis] = maximum[axis];
    }
}

void WaterShadowReach::DrawWith(Galvanor::Graphics::RenderQueue& queue, Galvanor::Graphics::Graphic& graphic,
                                int lookup, const ScissorBox* box)
{
    if (nullptr != box)
    {
        if (box->IsEmpty())
        {
            return;
        }
        glScissor(box->x, box->y, box->width, box->height);
    }
    Galvanor::Graphics::theShaderManager.SetShaderUniform(graphic.GetRenderShader(), kWaterShadowLookupSwitch,
                                                          lookup);
    queue.RenderGraphic(graphic);
}

void WaterShadowReach::DrawParts(Galvanor::Graphics::RenderQueue& queue, Galvanor::Graphics::Graphic& graphic)
{
    if (!mHasReach || !graphic.GetRenderShader().IsValid())
    {
        DrawWith(queue, graphic, 1, nullptr);
        return;
    }
    int viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    Matrix4 worldToClip;
    Moravel::Math::MultiplyMatrices(&worldToClip, &Galvanor::Graphics::GetWorldToView(),
                                    &Galvanor::Graphics::GetViewToProjection());
    const ScissorBox reach = ComputeShadowReachOnScreen(graphic.GetTransform().m[13], mLightView, mMinimum,
                                                        mMaximum, worldToClip, viewport);
    const ScissorBox whole = WholeViewport(viewport);
    if (reach.IsEmpty())
    {
        DrawWith(queue, graphic, 0, nullptr);
        return;
    }
    // Each part is a draw of the whole plane, clipped: it pays only where the lookup is left out of a large
    // share of the view.
    if (static_cast<float>(reach.width) * static_cast<float>(reach.height) >
        kMostReachShare * static_cast<float>(whole.width) * static_cast<float>(whole.height))
    {
        DrawWith(queue, graphic, 1, nullptr);
        return;
    }
    const GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissorWas[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, scissorWas);
    glEnable(GL_SCISSOR_TEST);
    DrawWith(queue, graphic, 1, &reach);
    // The bands around the reach: full-height columns left and right, then below and above it.
    const int right = reach.x + reach.width;
    const int top = reach.y + reach.height;
    const ScissorBox bands[4] = {
        {whole.x, whole.y, reach.x - whole.x, whole.height},
        {right, whole.y, whole.x + whole.width - right, whole.height},
        {reach.x, whole.y, reach.width, reach.y - whole.y},
        {reach.x, top, reach.width, whole.y + whole.height - top},
    };
    for (const ScissorBox& band : bands)
    {
        DrawWith(queue, graphic, 0, &band);
    }
    glScissor(scissorWas[0], scissorWas[1], scissorWas[2], scissorWas[3]);
    if (GL_FALSE == scissorWasOn)
    {
        glDisable(GL_SCISSOR_TEST);
    }
}

} // namespace Vantorra
