/*
 * Checks how FitWindowToScreen turns the geometry a window was asked to open with into one the
 * player can reach. A table of rows is run through it on a 1920 x 1080 screen and each result is
 * compared field by field; a second test covers the vertical sync wish and a screen of size 0. The
 * Window helper builds both the asked and the expected side, so a row reads as one geometry
 * becoming another.
 */
#include "moravel/application/mv_window_placement.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Application::FitWindowToScreen;
using Moravel::Application::WindowProperties;

// The casts narrow plain ints, so x and y must fit in 16 signed bits to arrive as written: 15536
// does, 50000 would not. Fields without a parameter, such as verticalSync, keep what the default
// construction gives them.
WindowProperties Window(int width, int height, int x, int y, int mode = 0)
{
    WindowProperties window;
    window.width = static_cast<Moravel::Graphics::PixelSpace>(width);
    window.height = static_cast<Moravel::Graphics::PixelSpace>(height);
    window.positionX = static_cast<Moravel::Core::int16>(x);
    window.positionY = static_cast<Moravel::Core::int16>(y);
    window.windowMode = mode;
    return window;
}

// Every row on a 1920 x 1080 screen: what was asked for and where the window opens.
TEST(WindowPlacement, AWindowOutOfThePlayersReachIsBroughtOntoTheScreen)
{
    // A window out of reach is centred: 640 x 360 goes to (1920 - 640) / 2 = 640 and (1080 - 360)
    // / 2 = 360. One too large is also cut to the screen, so 4000 x 600 at 3000, 100 becomes 1920
    // x 600 at 0, (1080 - 600) / 2 = 240. At the left edge x = -600 leaves 40 pixels in view and
    // stays, while -620 leaves 20 and is moved.
    const struct
    {
        const char* name;
        WindowProperties asked;
        WindowProperties fitted;
    } rows[] = {
        {"on the screen", Window(1280, 720, 100, 80), Window(1280, 720, 100, 80)},
        {"the system places it", Window(1280, 720, -1, -1), Window(1280, 720, -1, -1)},
        {"the system places x, y on the screen", Window(1280, 720, -1, 300), Window(1280, 720, -1, 300)},
        {"off to the right (another monitor)", Window(640, 360, 5000, 100), Window(640, 360, 640, 360)},
        {"off the bottom", Window(640, 360, 100, 3000), Window(640, 360, 640, 360)},
        {"off both (5000, 3000)", Window(640, 360, 5000, 3000), Window(640, 360, 640, 360)},
        {"title bar above the screen", Window(640, 360, 100, -200), Window(640, 360, 640, 360)},
        {"off to the left", Window(640, 360, -700, 100), Window(640, 360, 640, 360)},
        {"a sliver on the left to grab", Window(640, 360, -600, 100), Window(640, 360, -600, 100)},
        {"too little on the left to grab", Window(640, 360, -620, 100), Window(640, 360, 640, 360)},
        {"title bar at the bottom edge", Window(640, 360, 100, 1080 - 32), Window(640, 360, 100, 1048)},
        {"title bar below the grip", Window(640, 360, 100, 1080 - 31), Window(640, 360, 640, 360)},
        // A negative setting keeps its low 16 bits: -50000 and -61072 come back as 15536 and 4464.
        {"a wrapped negative position", Window(640, 360, 15536, 4464), Window(640, 360, 640, 360)},
        {"no size at all", Window(0, 0, -1, -1), Window(1280, 720, -1, -1)},
        {"no width", Window(0, 600, 10, 10), Window(1280, 720, 10, 10)},
        {"no height", Window(1000, 0, 10, 10), Window(1280, 720, 10, 10)},
        {"the default width without a height", Window(1280, 0, 10, 10), Window(1280, 720, 10, 10)},
        {"the default height without a width", Window(0, 720, 10, 10), Window(1280, 720, 10, 10)},
        // -1 in one coordinate alone is still tested: the window must not open off the screen.
        {"the system places x, y off the bottom", Window(640, 360, -1, 3000), Window(640, 360, 640, 360)},
        {"the system places y, x off to the right", Window(640, 360, 5000, -1), Window(640, 360, 640, 360)},
        {"larger than the screen", Window(11520, 2160, 0, 0), Window(1920, 1080, 0, 0)},
        {"larger and off the screen", Window(4000, 600, 3000, 100), Window(1920, 600, 0, 240)},
        {"full screen keeps its windowed geometry fitted", Window(640, 360, 5000, 3000, 1),
         Window(640, 360, 640, 360, 1)},
        {"full screen with a size from a larger screen", Window(3840, 2160, 0, 0, 1),
         Window(1920, 1080, 0, 0, 1)},
    };
    for (const auto& row : rows)
    {
        // The vertical sync wish is not compared in this loop; the next test does that.
        const WindowProperties fitted = FitWindowToScreen(row.asked, 1920, 1080);
        EXPECT_EQ(row.fitted.width, fitted.width) << row.name;
        EXPECT_EQ(row.fitted.height, fitted.height) << row.name;
        EXPECT_EQ(row.fitted.positionX, fitted.positionX) << row.name;
        EXPECT_EQ(row.fitted.positionY, fitted.positionY) << row.name;
        EXPECT_EQ(row.fitted.windowMode, fitted.windowMode) << row.name;
    }
}

TEST(WindowPlacement, TheVerticalSyncWishIsCarriedAndAScreenWithoutSizeChangesNothing)
{
    WindowProperties asked = Window(640, 360, 5000, 3000);
    asked.verticalSync = 0;
    // This position is one the function has to change, so the wish is shown to survive a move and
    // not just a plain copy.
    EXPECT_EQ(0, FitWindowToScreen(asked, 1920, 1080).verticalSync);
    // With no screen size there is nothing to fit into: the position comes back as asked, although
    // it would be off any screen this small.
    const WindowProperties unchanged = FitWindowToScreen(asked, 0, 0);
    EXPECT_EQ(5000, unchanged.positionX);
    EXPECT_EQ(3000, unchanged.positionY);
}

} // namespace
