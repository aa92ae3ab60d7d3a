#pragma once

// How the game's windows introduce themselves to the desktop: the window class the desktop entry names in
// StartupWMClass (so a task bar matches the window to the menu entry and its icon), and the game's icons for
// the window itself, read from the hicolor icons in its content. Main thread only.

#include "moravel/application/mv_window_identity.h"

#include <string>
#include <vector>

namespace Vantorra
{

// WM_CLASS: instance "vantorra", class "Vantorra".
extern const char* const kWindowInstanceName;
extern const char* const kWindowClassName;

// The sizes the window offers a desktop, smallest first.
const std::vector<int>& GetWindowIconSizes();
// "data/icons/hicolor/SIZExSIZE/apps/com.quillmoss.Vantorra.png".
std::string GetWindowIconPath(int size);

// One icon from a PNG file of exactly size x size pixels; false with the reason when the file is missing, is
// no PNG, cannot be decoded or has another size.
bool ReadWindowIcon(const std::string& path, int size, Moravel::Application::WindowIcon& icon,
                    std::string& problem);

// The class for every window of the game, message windows too: set first thing at start.
void SetGameWindowClass();
// The icons of every size that reads, set for the game's window; each one that does not is noted in the log
// (the window then offers the others, or none, and the desktop shows the desktop entry's icon).
void SetGameWindowIcons();

} // namespace Vantorra
