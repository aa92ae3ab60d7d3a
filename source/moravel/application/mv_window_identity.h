#pragma once

// Who the program's windows say they are to the desktop: the class by which a task bar groups them and a
// desktop entry (StartupWMClass) is matched to them, and the icons a task bar and a window switcher show. The
// program sets them before its first window (its message windows carry the class too); the platform layer
// puts them on every window before it is mapped. The framework reads no file for them: the program hands the
// icon pixels over. Main thread only.

#include "moravel/core/mv_types.h"
#include "moravel/graphics/mv_pixel_space.h"

#include <string>
#include <vector>

namespace Moravel
{
namespace Application
{

// One square (or not) picture of the program; desktops pick the size they show, so several are usual
// (16, 32, 48, 64, 128 pixels).
struct WindowIcon
{
    Graphics::PixelSpace width = 0;
    Graphics::PixelSpace height = 0;
    // 0xAARRGGBB with straight (not premultiplied) alpha, rows from the top; width x height of them.
    std::vector<Core::uint32> pixels;
};

// The two names of the window class: the instance name (by custom the program's name in lower case,
// "vantorra") and the class name ("Vantorra"). Empty names take the defaults below.
void SetWindowClass(const std::string& instanceName, const std::string& className);
// An icon whose pixel count is not its width times its height, or which is empty, is reported and left out.
void SetWindowIcons(const std::vector<WindowIcon>& icons);

// The instance name: RESOURCE_NAME from the environment when set (as for every X program), else the name
// given, else the program's own file name. The class name: the name given, else the instance name with its
// first letter in capitals.
std::string GetWindowInstanceName();
std::string GetWindowClassName();
const std::vector<WindowIcon>& GetWindowIcons();

// The icons as the desktop standard lays them out one after another: width, height, then the pixels.
std::vector<Core::uint32> PackWindowIcons(const std::vector<WindowIcon>& icons);

} // namespace Application
} // namespace Moravel
