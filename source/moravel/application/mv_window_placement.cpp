/*
 * Corrects a window record in a fixed order: the size first, then the position, because both the
 * title bar test and the centring use the corrected size. The caller's record is left alone and a
 * corrected copy returned.
 */
#include "moravel/application/mv_window_placement.h"

#include <algorithm>

namespace Moravel
{
namespace Application
{

namespace
{

const Core::int16 kSystemPlaces = -1;

int AsTested(Core::int16 coordinate)
{
    return (coordinate == kSystemPlaces) ? 0 : coordinate;
}

// The title bar runs along the window's top edge: that edge must be on the screen, with enough of its length
// to grab.
bool IsTitleBarOnScreen(const WindowProperties& window, int screenWidth, int screenHeight)
{
    const int x = AsTested(window.positionX);
    const int y = AsTested(window.positionY);
    const bool topOnScreen = (y >= 0) && (y <= screenHeight - kTitleBarGrip);
    // On a screen 1920 wide, a window 1280 wide passes with x from -1248 to 1888: at either end 32
    // pixels of its bar remain visible.
    const bool grippable = (x + window.width >= kTitleBarGrip) && (x <= screenWidth - kTitleBarGrip);
    return topOnScreen && grippable;
}

} // namespace

WindowProperties FitWindowToScreen(const WindowProperties& requested, int screenWidth, int screenHeight)
{
    WindowProperties window = requested;
    if (screenWidth <= 0 || screenHeight <= 0)
    {
        return window;
    }
    // One zero side replaces both, so a default side is never paired with a stored one.
    if (window.width == 0 || window.height == 0)
    {
        const WindowProperties defaults;
        window.width = defaults.width;
        window.height = defaults.height;
    }
    window.width = static_cast<Graphics::PixelSpace>(std::min<int>(window.width, screenWidth));
    window.height = static_cast<Graphics::PixelSpace>(std::min<int>(window.height, screenHeight));

    // Only -1 in both directions skips the test. A position of (100, -1) is tested as (100, 0)
    // and, if that passes, keeps its -1.
    const bool systemPlaces = (window.positionX == kSystemPlaces) && (window.positionY == kSystemPlaces);
    if (!systemPlaces && !IsTitleBarOnScreen(window, screenWidth, screenHeight))
    {
        // The size was cut to the screen above, so neither difference is negative: 1280 x 720 on
        // 1920 x 1080 goes to (320, 180).
        window.positionX = static_cast<Core::int16>((screenWidth - window.width) / 2);
        window.positionY = static_cast<Core::int16>((screenHeight - window.height) / 2);
    }
    return window;
}

} // namespace Application
} // namespace Moravel
