#pragma once

// The application icon that desktops show in their menus, task bars and window lists: the "V" of the
// game's wordmark over the title's sky and sea, drawn afresh at every size of the hicolor theme rather
// than scaled, so the small ones stay sharp. The files go where a desktop's icon theme keeps them, under
// data/icons/hicolor/<size>x<size>/apps/, from which the install copies them and the game takes its
// window icon.

#include "picture_art.h"

#include <string>
#include <vector>

namespace Pictures
{

// The sizes drawn, smallest first.
const std::vector<int>& AppIconSizes();

// "data/icons/hicolor/<size>x<size>/apps/com.quillmoss.Vantorra.png".
std::string AppIconPath(int size);

Canvas DrawAppIcon(const Fonts& fonts, int size);

// Every size under outputRoot; false with the reason in error on the first failure.
bool WriteAppIcons(const Fonts& fonts, const std::string& outputRoot, std::string& error);

} // namespace Pictures
