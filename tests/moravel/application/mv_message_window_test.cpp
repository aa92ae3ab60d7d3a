/*
 * Checks how a message window's text is broken into lines and placed, without opening a window.
 * Wrapping and layout take the width of a text from a function passed in, so simple arithmetic
 * stands in for a real font. The layout wraps the message, sets a baseline for each line and puts
 * the buttons below, and the tests check these against the margins. The last test covers the
 * switch that turns message windows on and the case of having no display.
 */
#include "moravel/application/mv_message_window.h"
#include "moravel/application/mv_message_window_layout.h"
#include "support/environment_variable_scope.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Application::WrapMessageLines;

// Every character 6 pixels wide, as in the core font "fixed".
int FixedWidth(const std::string& text)
{
    return static_cast<int>(text.size()) * 6;
}

TEST(MessageWindow, LinesBreakAtTheMessagesOwnBreaksAndBetweenWords)
{
    using Lines = std::vector<std::string>;
    // The widths are in pixels at 6 per character: 6 * 9 holds nine characters, so "one two" fits
    // with seven and "three four" with ten does not.
    const struct
    {
        const char* name;
        const char* message;
        int maxWidth;
        Lines lines;
    } rows[] = {
        {"fits on one line", "Vantorra is already running.", 600, {"Vantorra is already running."}},
        {"breaks between words", "one two three four", 6 * 9, {"one two", "three", "four"}},
        {"a word exactly as wide as the line", "abcde fghij", 30, {"abcde", "fghij"}},
        {"the message's own breaks, an empty line kept", "first\n\nsecond", 600, {"first", "", "second"}},
        {"breaks at the end leave no empty band", "text\n\n", 600, {"text"}},
        {"a word wider than the line is cut",
         "data/interface/interface_sheet.json",
         60,
         {"data/inter", "face/inter", "face_sheet", ".json"}},
        {"a cut word's last piece takes the next word", "abcdefghijkl mn", 60, {"abcdefghij", "kl mn"}},
        {"runs of spaces between words count once at a break", "aaaa    bbbb", 30, {"aaaa", "bbbb"}},
        {"an empty message is one empty line", "", 600, {""}},
        {"a tab is a space, a return nothing",
         "file: a.json\r\n\tbecause: missing",
         600,
         {"file: a.json", "because: missing"}},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.lines, WrapMessageLines(row.message, row.maxWidth, FixedWidth)) << row.name;
    }
}

// The message's lines one below the other, the first "line 1".
std::string NumberedLines(int count)
{
    std::string message;
    for (int line = 1; line <= count; ++line)
    {
        // The break goes before each line but the first, so the text does not end in one and the
        // number of lines is exactly count.
        message += (line > 1 ? "\n" : "") + std::string("line ") + std::to_string(line);
    }
    return message;
}

// The window fits all of its text inside its margins, and the last line (the file and line of an error, the
// working folder) ends a margin above the buttons, whatever the number of lines and the size of the font.
TEST(MessageWindow, EveryLineEndsAMarginAboveTheButtons)
{
    using Moravel::Application::kMessageWindowMargin;
    using Moravel::Application::kMessageWindowMaxTextWidth;
    using Moravel::Application::MessageWindowFont;
    const MessageWindowFont fixed = {11, 2, FixedWidth};
    // Twice the width makes a character 12 pixels, so the same text needs more lines than in the
    // fixed font.
    const MessageWindowFont large = {20, 6, [](const std::string& text) { return 2 * FixedWidth(text); }};
    // Wrapped at 93 characters of 6 pixels and 46 of 12: the path's last 43 and 46 characters end the text.
    const std::string longLine = "Working folder: /home/player/" + std::string(300, 'x') + "/vantorra";
    // The title adds two lines to those of the message, so one line of text makes 3. In the long
    // line "Working folder:" takes a line of its own, and the path of 322 characters needs 4 lines
    // of 93 or 7 of 46, which gives 7 and 10 in total.
    const struct
    {
        const char* name;
        MessageWindowFont font;
        std::string message;
        int buttons;
        size_t lines;
        std::string last;
    } rows[] = {
        {"one line", fixed, NumberedLines(1), 1, 3, "line 1"},
        {"three lines", fixed, NumberedLines(3), 1, 5, "line 3"},
        {"twelve lines", fixed, NumberedLines(12), 1, 14, "line 12"},
        {"twelve lines, two buttons", fixed, NumberedLines(12), 2, 14, "line 12"},
        {"a line longer than the widest window", fixed, longLine, 1, 7,
         longLine.substr(longLine.size() - 43)},
        {"one line, a large font", large, NumberedLines(1), 1, 3, "line 1"},
        {"twelve lines, a large font", large, NumberedLines(12), 2, 14, "line 12"},
        {"a long line, a large font", large, longLine, 1, 10, longLine.substr(longLine.size() - 46)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const Moravel::Application::MessageWindowLayout layout = Moravel::Application::LayOutMessageWindow(
            "Error Condition Triggered", row.message, row.buttons, row.font);
        // The sizes are asserted and not just expected, because the loop below indexes baselines
        // by line and back() needs at least one line.
        ASSERT_EQ(row.lines, layout.lines.size());
        ASSERT_EQ(layout.lines.size(), layout.baselines.size());
        ASSERT_EQ(static_cast<size_t>(row.buttons), layout.buttons.size());
        EXPECT_EQ(row.last, layout.lines.back());
        EXPECT_LE(layout.width, kMessageWindowMaxTextWidth + 2 * kMessageWindowMargin);
        // Starts at 0 so that the margin decides for the first line; after that each line must
        // begin at or below the bottom of the one above it.
        int previousBottom = 0;
        for (size_t i = 0; i < layout.lines.size(); ++i)
        {
            SCOPED_TRACE("line " + std::to_string(i) + ": " + layout.lines[i]);
            const int top = layout.baselines[i] - row.font.ascent;
            const int bottom = layout.baselines[i] + row.font.descent;
            EXPECT_GE(top, std::max(kMessageWindowMargin, previousBottom));
            EXPECT_LE(kMessageWindowMargin + row.font.widthOf(layout.lines[i]),
                      layout.width - kMessageWindowMargin);
            // Holds each line against each button, so a long text must push the buttons down and
            // not run behind them.
            for (const Moravel::Application::MessageWindowBox& button : layout.buttons)
            {
                EXPECT_LE(bottom + kMessageWindowMargin, button.y);
            }
            previousBottom = bottom;
        }
        // The buttons are expected from left to right without overlap, inside the side margins,
        // and with their bottom edge exactly one margin above the window's.
        int previousRight = 0;
        for (const Moravel::Application::MessageWindowBox& button : layout.buttons)
        {
            EXPECT_GE(button.x, std::max(kMessageWindowMargin, previousRight));
            EXPECT_LE(button.x + button.width, layout.width - kMessageWindowMargin);
            EXPECT_EQ(layout.height - kMessageWindowMargin, button.y + button.height);
            previousRight = button.x + button.width;
        }
    }
}

// A test run never waits for a player: until the program turns them on, nothing is shown, and without a
// display nothing is shown either.
TEST(MessageWindow, NothingIsShownWhileTurnedOffOrWithoutADisplay)
{
    // Has to come before anything in the process turns the windows on. It is an assertion, so that
    // the test ends here and does not go on to open a window that waits for an answer.
    ASSERT_FALSE(Moravel::Application::AreMessageWindowsEnabled()) << "off at program start";
    EXPECT_FALSE(Moravel::Application::ShowMessageWindow("Title", "Not shown."));

    // Set up before the windows are turned on, so the second call gets past the switch and fails
    // for want of a display.
    VantorraTest::EnvironmentVariableScope noDisplay("DISPLAY", nullptr);
    Moravel::Application::EnableMessageWindows(true);
    EXPECT_FALSE(Moravel::Application::ShowMessageWindow("Title", "No display to show it on."));
    // The switch belongs to the process, so it is turned off again for the tests that follow.
    Moravel::Application::EnableMessageWindows(false);
}

} // namespace
