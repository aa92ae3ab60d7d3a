#pragma once

// The process-wide size of the window's drawing area, read by the 2D layers.
// Written by the platform layer and by the handler's default resize hook.

#include "moravel/graphics/mv_pixel_space.h"
#include "moravel/math/mv_vector.h"

namespace Moravel
{
namespace Graphics
{

PixelSpace ScreenWidth();
PixelSpace ScreenHeight();
float ScreenAspectRatio();
Math::Vector2 ScreenCenter();

} // namespace Graphics
} // namespace Moravel

namespace mvImplementation
{

void SetScreenSize(const Moravel::Graphics::PixelSpace& width, const Moravel::Graphics::PixelSpace& height);

} // namespace mvImplementation
