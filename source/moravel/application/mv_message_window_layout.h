#pragma once

// Where the parts of a message window go: its text above, its buttons in a row along the bottom. Kept apart
// from the drawing so that the window's size can be checked without a display: the last line of a message
// is often the one that says the most (the file and line of an error, the folder the game was started from),
// and a window one line too short would hide it under the buttons.

#include <functional>
#include <string>
#include <vector>

namespace Moravel
{
namespace Application
{

// Around the text and the buttons, and between them.
const int kMessageWindowMargin = 16;
// The text is wrapped to this width: the window is never wider than the text's margins and this allow
// (unless its buttons need more).
const int kMessageWindowMaxTextWidth = 560;

// A rectangle in pixels from the window's top-left corner.
struct MessageWindowBox
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The font the window's text is drawn in: its height above and below the baseline, and the width of a text.
struct MessageWindowFont
{
    int ascent = 0;
    int descent = 0;
    std::function<int(const std::string&)> widthOf;
};

struct MessageWindowLayout
{
    std::vector<std::string> lines;
    // The baseline of each line, where the text is drawn; each line starts kMessageWindowMargin from the
    // left.
    std::vector<int> baselines;
    std::vector<MessageWindowBox> buttons;
    int width = 0;
    int height = 0;
};

// The title heads the text (without a window manager, or with one that draws no title bar, it would not show
// at all), then an empty line and the message, wrapped as WrapMessageLines does. The window takes the width
// of its widest line or of its buttons (at least 240 pixels of text) and the height of all its lines; the
// buttons (96 x 28, 12 apart) sit centred along the bottom.
MessageWindowLayout LayOutMessageWindow(const std::string& title, const std::string& message, int buttonCount,
                                        const MessageWindowFont& font);

} // namespace Application
} // namespace Moravel
