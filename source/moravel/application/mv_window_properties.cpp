/*
 * Gives a new window record its starting values: the windowed defaults, which the mode constructor
 * takes first and then zeroes for full screen.
 */
#include "moravel/application/mv_window_properties.h"

namespace Moravel
{
namespace Application
{

WindowProperties::WindowProperties()
    : width(1280), height(720), positionX(-1), positionY(-1), windowMode(0), verticalSync(1)
{
}

WindowProperties::WindowProperties(const WindowMode& mode) : WindowProperties()
{
    windowMode = mode;
    if (mode != 0)
    {
        width = 0;
        height = 0;
        positionX = 0;
        positionY = 0;
    }
}

} // namespace Application
} // namespace Moravel
