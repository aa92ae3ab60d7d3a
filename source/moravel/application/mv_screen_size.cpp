/*
 * Holds one width and height for the process, which SetScreenSize replaces together and the
 * readers turn into a ratio or a centre on each call, so no derived value can go stale.
 */
#include "moravel/application/mv_screen_size.h"

namespace
{

// The default window properties' size.
Moravel::Graphics::PixelSpace sScreenWidth = 1280;
Moravel::Graphics::PixelSpace sScreenHeight = 720;

} // namespace

namespace Moravel
{
namespace Graphics
{

PixelSpace ScreenWidth()
{
    return sScreenWidth;
}

PixelSpace ScreenHeight()
{
    return sScreenHeight;
}

float ScreenAspectRatio()
{
    // The starting size gives 1280 / 720, about 1.78; a usable ratio needs a height other than 0.
    return static_cast<float>(sScreenWidth) / static_cast<float>(sScreenHeight);
}

Math::Vector2 ScreenCenter()
{
    Math::Vector2 center;
    center.x = static_cast<float>(sScreenWidth) * 0.5f;
    center.y = static_cast<float>(sScreenHeight) * 0.5f;
    return center;
}

} // namespace Graphics
} // namespace Moravel

namespace mvImplementation
{

void SetScreenSize(const Moravel::Graphics::PixelSpace& width, const Moravel::Graphics::PixelSpace& height)
{
    sScreenWidth = width;
    sScreenHeight = height;
}

} // namespace mvImplementation
