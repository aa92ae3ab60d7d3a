// Building or rebuilding a render target makes no CPU copy of a full-size image: its textures are storage
// only, filled on the GPU. This binary replaces the global operator new to note the largest single
// allocation made while a target is built, which a 1920 x 1080 half-float image (about 33 MB) would show.

#include "moravel/graphics/mv_render_target.h"
#include "support/graphics_context_scope.h"
#include "support/replaced_operator_new.h"

#include <GL/glew.h>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace
{

bool sWatching = false;
size_t sLargest = 0;

void* Allocate(size_t size)
{
    if (sWatching)
    {
        sLargest = std::max(sLargest, size);
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
    {
        throw std::bad_alloc();
    }
    return memory;
}

} // namespace

void* WatchedAllocation(size_t size) { return Allocate(size); }

namespace
{

using Moravel::Graphics::RenderTarget;
using VantorraTest::GraphicsContextScope;

const size_t kWellBelowOneImage = 1024 * 1024;

TEST(RenderTargetAllocationTest, BuildAndContextRebuildOfAFullSizeFloatTargetCopyNoImage)
{
    GraphicsContextScope scope;
    sLargest = 0;
    sWatching = true;
    RenderTarget target(1920, 1080, Moravel::Graphics::ColorRGBA16F, Moravel::Graphics::Depth24);
    sWatching = false;
    EXPECT_LT(sLargest, kWellBelowOneImage);

    // A new target starts white, filled on the GPU.
    target.BindRenderTarget(0);
    VantorraTest::Pixel pixel = scope.Context().ReadPixel(100, 100);
    EXPECT_EQ(255, pixel.red);
    EXPECT_EQ(255, pixel.green);
    EXPECT_EQ(255, pixel.blue);
    target.ClearRenderTarget(Moravel::Graphics::Color(1.0f, 0.0f, 0.0f, 0.0f));
    target.UnbindRenderTarget();

    sLargest = 0;
    sWatching = true;
    RenderTarget::DestroyGraphicsContext();
    RenderTarget::CreateGraphicsContext();
    sWatching = false;
    EXPECT_LT(sLargest, kWellBelowOneImage);
    target.BindRenderTarget(0);
    pixel = scope.Context().ReadPixel(1900, 1000);
    EXPECT_EQ(255, pixel.red);
    EXPECT_EQ(255, pixel.blue);
    target.UnbindRenderTarget();
}

} // namespace
