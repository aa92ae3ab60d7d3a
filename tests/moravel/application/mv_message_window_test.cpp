#include "moravel/application/mv_message_window.h"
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

// A test run never waits for a player: until the program turns them on, nothing is shown, and without a
// display nothing is shown either.
TEST(MessageWindow, NothingIsShownWhileTurnedOffOrWithoutADisplay)
{
    ASSERT_FALSE(Moravel::Application::AreMessageWindowsEnabled()) << "off at program start";
    EXPECT_FALSE(Moravel::Application::ShowMessageWindow("Title", "Not shown."));

    VantorraTest::EnvironmentVariableScope noDisplay("DISPLAY", nullptr);
    Moravel::Application::EnableMessageWindows(true);
    EXPECT_FALSE(Moravel::Application::ShowMessageWindow("Title", "No display to show it on."));
    Moravel::Application::EnableMessageWindows(false);
}

} // namespace
