/*
 * Computes the geometry of a message window without drawing it. The title and message are wrapped
 * as one text, the widest line or the button row sets the width, and the line count sets the
 * height.
 */
#include "moravel/application/mv_message_window_layout.h"

#include "moravel/application/mv_message_window.h"

#include <algorithm>

namespace Moravel
{
namespace Application
{

namespace
{

const int kMinTextWidth = 240;
const int kButtonWidth = 96;
const int kButtonHeight = 28;
const int kButtonGap = 12;

} // namespace

MessageWindowLayout LayOutMessageWindow(const std::string& title, const std::string& message, int buttonCount,
                                        const MessageWindowFont& font)
{
    MessageWindowLayout layout;
    // The title is followed by one blank line. If the message is empty, the wrapping drops the
    // trailing blanks.
    layout.lines = WrapMessageLines(title + "\n\n" + message, kMessageWindowMaxTextWidth, font.widthOf);
    int textWidth = kMinTextWidth;
    for (const std::string& line : layout.lines)
    {
        textWidth = std::max(textWidth, font.widthOf(line));
    }
    // Two pixels between lines.
    const int lineHeight = font.ascent + font.descent + 2;
    for (size_t line = 0; line < layout.lines.size(); ++line)
    {
        layout.baselines.push_back(kMessageWindowMargin + font.ascent + static_cast<int>(line) * lineHeight);
    }
    // Gaps lie only between buttons: two need 2 * 96 + 12 = 204 pixels, less than the minimum text
    // width.
    const int buttonsWidth = buttonCount * kButtonWidth + (buttonCount - 1) * kButtonGap;
    layout.width = std::max(textWidth, buttonsWidth) + 2 * kMessageWindowMargin;
    const int textHeight = static_cast<int>(layout.lines.size()) * lineHeight;
    layout.height =
        kMessageWindowMargin + textHeight + kMessageWindowMargin + kButtonHeight + kMessageWindowMargin;
    // Centres the row; each further button starts 108 pixels to the right.
    int x = (layout.width - buttonsWidth) / 2;
    for (int button = 0; button < buttonCount; ++button)
    {
        layout.buttons.push_back(
            {x, layout.height - kMessageWindowMargin - kButtonHeight, kButtonWidth, kButtonHeight});
        x += kButtonWidth + kButtonGap;
    }
    return layout;
}

} // namespace Application
} // namespace Moravel
