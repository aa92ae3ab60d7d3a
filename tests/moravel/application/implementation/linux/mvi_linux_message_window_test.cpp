// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "moravel/application/implementation/linux/mvi_linux_ending_signals.h"
#include "moravel/application/implementation/mvi_platform.h"
#include "moravel/application/mv_message_window.h"
#include "support/environment_variable_scope.h"
#include "support/message_window_player.h"
#include "support/x11_test_display.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

using VantorraTest::MessageWindowAnswer;

const char* const kLongMessage =
    "mvDataError: The sprite sheet \"data/interface/interface_sheet.json\" could not be read, and this line "
    "is "
    "long enough to need more than one line of the window.\n\ninterface_sheet.cpp  LINE: 42";

// Each way a player closes the window gives the button it stands for: Enter the first, Escape and the
// window's close button the last. The player sees the text drawn and the window holding the keyboard focus.
TEST(LinuxMessageWindow, EachWayOfClosingGivesItsButton)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            const struct
            {
                const char* name;
                std::vector<std::string> labels;
                MessageWindowAnswer answer;
                int chosen;
            } rows[] = {
                {"Enter", {"Okay"}, MessageWindowAnswer::Return, 1},
                {"Enter on the keypad", {"Okay"}, MessageWindowAnswer::KeypadEnter, 1},
                {"Escape", {"Okay"}, MessageWindowAnswer::Escape, 1},
                {"a click on the button", {"Okay"}, MessageWindowAnswer::ClickOnlyButton, 1},
                {"the close button", {"Okay"}, MessageWindowAnswer::CloseButton, 1},
                {"Enter with two buttons", {"Okay", "Cancel"}, MessageWindowAnswer::Return, 1},
                {"Escape with two buttons", {"Okay", "Cancel"}, MessageWindowAnswer::Escape, 2},
                {"a click on the first of two", {"Okay", "Cancel"}, MessageWindowAnswer::ClickFirstOfTwo, 1},
                {"a click on the second of two",
                 {"Okay", "Cancel"},
                 MessageWindowAnswer::ClickSecondOfTwo,
                 2},
                {"the close button with two", {"Okay", "Cancel"}, MessageWindowAnswer::CloseButton, 2},
            };
            for (const auto& row : rows)
            {
                const std::string title = std::string("Message: ") + row.name;
                const pid_t player = VantorraTest::StartMessageWindowPlayer(title, row.answer);
                EXPECT_EQ(row.chosen, mvImplementation::RunMessageWindow(title, kLongMessage, row.labels))
                    << row.name;
                EXPECT_EQ(0, VantorraTest::WaitForPlayer(player)) << row.name;
            }
        });
}

// How a program that shows a message window of two buttons in a process of its own ended: its exit status is
// the button the window gave (a program still waiting after 50 s is ended by SIGALRM). before runs first in
// that program.
struct ProgramEnd
{
    bool bySignal = false;
    int status = -1;
};

ProgramEnd ShowInProgramOfItsOwn(const std::string& title, MessageWindowAnswer answer,
                                 const std::function<void()>& before, bool withPlayer = true)
{
    std::fflush(nullptr);
    const pid_t program = fork();
    if (program == 0)
    {
        alarm(50);
        before();
        _exit(mvImplementation::RunMessageWindow(title, kLongMessage, {"Okay", "Cancel"}));
    }
    const pid_t player = withPlayer ? VantorraTest::StartMessageWindowPlayer(title, answer, program) : 0;
    int status = 0;
    waitpid(program, &status, 0);
    if (withPlayer)
    {
        EXPECT_EQ(0, VantorraTest::WaitForPlayer(player));
    }
    ProgramEnd end;
    end.bySignal = WIFSIGNALED(status);
    end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return end;
}

// However the window goes, the program gets an answer and ends as it chooses, never by a signal: a signal
// that asks it to end (log-out, kill, Ctrl+C, a closed terminal) and the window destroyed by another program
// count as the close button; the window's connection killed from outside ends the program with status 1.
TEST(LinuxMessageWindow, EveryEndOfTheWindowGivesAnAnswerOrStatusOne)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            const struct
            {
                const char* name;
                MessageWindowAnswer answer;
                int status;
            } rows[] = {
                {"the close button", MessageWindowAnswer::CloseButton, 2},
                {"SIGTERM", MessageWindowAnswer::Terminated, 2},
                {"SIGHUP", MessageWindowAnswer::HungUp, 2},
                {"SIGINT", MessageWindowAnswer::Interrupted, 2},
                {"destroyed by another program", MessageWindowAnswer::Destroyed, 2},
                {"its connection killed", MessageWindowAnswer::Killed, 1},
            };
            for (const auto& row : rows)
            {
                SCOPED_TRACE(row.name);
                const ProgramEnd end =
                    ShowInProgramOfItsOwn(std::string("Message: ") + row.name, row.answer, [] {});
                EXPECT_FALSE(end.bySignal) << "ended by signal " << end.status - 128;
                EXPECT_EQ(row.status, end.status);
                // A program that waited out its time limit says enough; the next would only wait too.
                if (::testing::Test::HasFailure())
                {
                    break;
                }
            }
        });
}

// A signal that came while the program went from its game to its message window (the handlers installed,
// the window not yet shown) is not lost: the window closes at once as by its close button, instead of
// waiting for an answer the signal already gave.
TEST(LinuxMessageWindow, AnEndingSignalJustBeforeTheWindowShowsIsNotLost)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            {
                SCOPED_TRACE(strsignal(signal));
                const ProgramEnd end = ShowInProgramOfItsOwn(
                    std::string("Message after ") + strsignal(signal), MessageWindowAnswer::Return,
                    [signal]
                    {
                        mvImplementation::InstallEndingSignalHandlers();
                        std::raise(signal);
                    },
                    false);
                EXPECT_FALSE(end.bySignal) << "ended by signal " << end.status - 128;
                EXPECT_EQ(2, end.status);
                if (::testing::Test::HasFailure())
                {
                    break;
                }
            }
        });
}

// The program's message box is the message window once the program turned the windows on; it gives the
// button chosen. Turned off, it answers 1 at once, as a box that showed nothing.
// The player looks at windows of another program, which may close one at any moment (the game's own window
// when its message window opens): a look at a window that is gone finds nothing and the player goes on.
TEST(LinuxMessageWindow, ThePlayerOutlivesAWindowThatIsGoneWhileItLooks)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            VantorraTest::X11TestDisplay player;
            ASSERT_TRUE(player.IsOpen());
            Display* program = XOpenDisplay(nullptr);
            ASSERT_NE(nullptr, program);
            const Window window =
                XCreateSimpleWindow(program, DefaultRootWindow(program), 0, 0, 64, 64, 0, 0, 0);
            XStoreName(program, window, "Soon gone");
            XMapWindow(program, window);
            XSync(program, False);
            EXPECT_EQ(window, player.FindWindow("Soon gone"));
            XDestroyWindow(program, window);
            XSync(program, False);

            EXPECT_EQ("", player.WindowName(window));
            XWindowAttributes attributes = {};
            EXPECT_EQ(0, XGetWindowAttributes(player.Get(), window, &attributes));
            EXPECT_EQ(nullptr, XGetImage(player.Get(), window, 0, 0, 8, 8, AllPlanes, ZPixmap));
            player.Sync();
            EXPECT_EQ(0u, player.FindWindow("Soon gone"));
            XCloseDisplay(program);
        });
}

TEST(LinuxMessageWindow, TheMessageBoxIsShownOnlyOnceTurnedOn)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            EXPECT_EQ(1, mvImplementation::ShowMessageBox("Not shown", "Off.", "Okay", "Cancel"));
            VantorraTest::X11TestDisplay user;
            EXPECT_EQ(0u, user.FindWindow("Not shown"));

            Moravel::Application::EnableMessageWindows(true);
            pid_t player = VantorraTest::StartMessageWindowPlayer("Shown", MessageWindowAnswer::Escape);
            EXPECT_EQ(2, mvImplementation::ShowMessageBox("Shown", "Message windows are on.", "Okay", "Cancel"));
            EXPECT_EQ(0, VantorraTest::WaitForPlayer(player));

            player = VantorraTest::StartMessageWindowPlayer("Shown too", MessageWindowAnswer::Return);
            EXPECT_TRUE(Moravel::Application::ShowMessageWindow("Shown too", "Message windows are on."));
            EXPECT_EQ(0, VantorraTest::WaitForPlayer(player));
            Moravel::Application::EnableMessageWindows(false);
        });
}

TEST(LinuxMessageWindow, WithoutADisplayNothingIsShownAndNothingWaits)
{
    VantorraTest::EnvironmentVariableScope noDisplay("DISPLAY", nullptr);
    EXPECT_EQ(0, mvImplementation::RunMessageWindow("Title", "No display.", {"Okay"}));
}

} // namespace
