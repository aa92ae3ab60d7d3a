#pragma once

// Where the one window may open on a screen. A stored size or position can come from another screen (a
// monitor that was unplugged) or from a damaged settings file; a window opened there would be out of the
// player's reach, and its geometry would be saved again at every exit.

#include "moravel/application/mv_window_properties.h"

namespace Moravel
{
namespace Application
{

// How much of the title bar must lie on the screen for the player to grab it.
const int kTitleBarGrip = 32;

// The record with its windowed geometry fitted to a screen of the given size: a size of 0 in either direction
// becomes the default 1280 x 720, a size larger than the screen is cut to the screen's, and a window whose
// title bar would not be on the screen is centred on it. A position of -1 (the window system places the
// window) stands for the top-left corner in that test and is kept when the window fits. The full-screen mode
// and the vertical-sync wish are copied unchanged (a full-screen window takes the screen's size where it
// opens; the fitted size is the one it returns to). A screen without a size changes nothing.
WindowProperties FitWindowToScreen(const WindowProperties& requested, int screenWidth, int screenHeight);

} // namespace Application
} // namespace Moravel
