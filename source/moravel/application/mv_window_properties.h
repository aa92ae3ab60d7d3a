#pragma once

// The one window's set-up record, copied by value.

#include "moravel/core/mv_types.h"
#include "moravel/graphics/mv_pixel_space.h"

#include <string>

namespace Moravel
{
namespace Application
{

// 0 windowed; any other value is full screen (1 "FullScreen",
// 2 "Exclusive FullScreen").
using WindowMode = Core::int32;

struct WindowProperties
{
    WindowProperties();
    // Full-screen modes take their size from the monitor when the window opens,
    // so they start at 0x0 at (0, 0).
    explicit WindowProperties(const WindowMode& mode);

    Graphics::PixelSpace width;
    Graphics::PixelSpace height;
    Core::int16 positionX;
    Core::int16 positionY;
    WindowMode windowMode;
    // Non-zero: the buffer swap waits for the vertical blank (swap interval 1) where the driver
    // offers GLX swap control; zero asks for interval 0.
    Core::uint8 verticalSync;
    // The title the window opens with, so it is never shown under another name (UTF-8). Empty keeps the
    // title the window has: the one last set, or the framework's own name when it first opens.
    std::string title;
};

} // namespace Application
} // namespace Moravel
