#pragma once

// A message the program must show the player before it ends (an error, a start it refuses): a small window of
// its own with a title, the text and a button, which waits until the player closes it. Test runs must never
// wait for a player, so the windows are off until the program turns them on; without a display nothing is
// shown and nothing waits.

#include <functional>
#include <string>
#include <vector>

namespace Moravel
{
namespace Application
{

// Off at program start. The game turns them on; a test that looks at one turns them on for itself.
void EnableMessageWindows(bool enable);
bool AreMessageWindowsEnabled();

// Shows the message with an "Okay" button and returns when the player closed it (Enter, Escape, the button or
// the window's close button). False when nothing was shown: windows off, or no display.
bool ShowMessageWindow(const std::string& title, const std::string& message);

// The message cut into lines no wider than maxWidth as widthOf measures them: at the message's own line
// breaks, and between words where a line would grow too wide. A word wider than the line is cut where it must
// be. Tabs count as spaces and carriage returns as nothing (a core font has no glyph for them).
std::vector<std::string> WrapMessageLines(const std::string& message, int maxWidth,
                                          const std::function<int(const std::string&)>& widthOf);

} // namespace Application
} // namespace Moravel
