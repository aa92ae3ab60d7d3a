/*
 * Checks the program and config folder lookups, which web addresses may be opened, and how helper
 * programs are launched. Environment variables are replaced for the length of a scope, so results
 * don't depend on the machine's own settings. OpenURL filters an address before it starts
 * anything, and the launch tests use LaunchDetached directly. After a launch the tests ask at once
 * whether a child process remains, because a launch must not leave one to be waited for.
 */
#include "moravel/system/implementation/mvi_process_launcher.h"
#include "moravel/system/mv_system_utilities.h"
#include "support/environment_variable_scope.h"
#include "support/log_capture.h"

#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

namespace
{

using Moravel::System::DoesFileExist;
using Moravel::System::GetUserConfigFolder;
using Moravel::System::IsOpenableUrl;
using Moravel::System::OpenURL;
using VantorraTest::ScratchFolder;
using VantorraTest::StandardOutputCapture;

// No child of this process is left over, finished or not.
bool HasNoChildProcess()
{
    int status = 0;
    // waitpid gives 0 while a child still runs and a process id for a finished one; only -1 with
    // ECHILD means there is none. A finished child found here is collected by the call.
    return waitpid(-1, &status, WNOHANG) < 0 && ECHILD == errno;
}

bool WaitForFile(const std::string& path)
{
    // 200 tries 25 ms apart give up after about 5 seconds.
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        if (DoesFileExist(path))
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

struct ConfigCase
{
    // A null pointer means the variable is unset, which is not the same case as an empty string.
    const char* configHome;
    const char* home;
    const char* expected;
};

// An empty XDG_CONFIG_HOME counts as unset, but an empty HOME is still used and gives "/.config/".
// A slash is added without looking for one, hence "/cfg//".
const ConfigCase kConfigCases[] = {
    {"/cfg", "/home/u", "/cfg/"},
    {"/cfg/", nullptr, "/cfg//"},
    {"", "/home/u", "/home/u/.config/"},
    {nullptr, "/home/u", "/home/u/.config/"},
    {nullptr, "", "/.config/"},
    {"", nullptr, ""},
    {nullptr, nullptr, ""},
};

// The folder of this test program itself, whatever folder the test runs in.
TEST(ProgramFolder, IsTheAbsoluteFolderThatHoldsTheRunningProgram)
{
    const std::string folder = Moravel::System::GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ('/', folder.front());
    EXPECT_EQ('/', folder.back());
    EXPECT_TRUE(Moravel::System::IsDirectory(folder));
    // The folder ends in '/', so the program's own name can be appended directly.
    EXPECT_TRUE(DoesFileExist(folder + program_invocation_short_name)) << folder;
}

TEST(UserConfigFolder, FollowsXdgConfigHomeThenHome)
{
    for (const ConfigCase& entry : kConfigCases)
    {
        SCOPED_TRACE(std::string(entry.configHome ? entry.configHome : "(unset)") + " / " +
                     (entry.home ? entry.home : "(unset)"));
        VantorraTest::EnvironmentVariableScope configHome("XDG_CONFIG_HOME", entry.configHome);
        VantorraTest::EnvironmentVariableScope home("HOME", entry.home);
        EXPECT_EQ(entry.expected, GetUserConfigFolder());
    }
}

TEST(OpenUrl, AcceptsOnlyWebAddresses)
{
    // The scheme is matched without regard to case, and a line break refuses an address even when
    // its scheme is right. "--help" stands for text a launched program would read as an option.
    const struct
    {
        const char* url;
        bool accepted;
    } cases[] = {
        {"http://example.com/", true},
        {"https://example.com/path?q=1&r=2", true},
        {"HTTPS://example.com/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"ftp://example.com/", false},
        {"http:/missing-slash", false},
        {"", false},
        {"https://example.com/\nsecond-line", false},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.url);
        EXPECT_EQ(entry.accepted, IsOpenableUrl(entry.url));
    }
}

TEST(OpenUrl, RefusedAddressStartsNothing)
{
    StandardOutputCapture capture;
    OpenURL("file:///etc/passwd");
    const std::string output = capture.Finish();
    EXPECT_NE(std::string::npos, output.find("Refused to open \"file:///etc/passwd\""));
    // A refused address must not get the advice to open it by hand either.
    EXPECT_EQ(std::string::npos, output.find("please manually browse"));
    EXPECT_TRUE(HasNoChildProcess());
}

TEST(OpenUrl, WebAddressIsLoggedAndLeavesNoZombie)
{
    // Whether or not an opener is installed, nothing may reach a real browser from a test.
    VantorraTest::EnvironmentVariableScope browser("BROWSER", "true");
    // With no display or desktop named, an opener has only BROWSER to go by, and "true" exits
    // without showing anything.
    VantorraTest::EnvironmentVariableScope display("DISPLAY", nullptr);
    VantorraTest::EnvironmentVariableScope wayland("WAYLAND_DISPLAY", nullptr);
    VantorraTest::EnvironmentVariableScope desktop("XDG_CURRENT_DESKTOP", nullptr);

    StandardOutputCapture capture;
    OpenURL("https://example.com/a?b=c");
    const std::string output = capture.Finish();
    EXPECT_NE(std::string::npos,
              output.find("If browser window has not opened automatically, please manually browse to the "
                          "following URL to continue:\nhttps://example.com/a?b=c"));
    EXPECT_TRUE(HasNoChildProcess());
}

TEST(ProcessLauncher, PassesTheArgumentWithoutAShell)
{
    ScratchFolder scratch;
    // A shell would split this at the blank and run the part after ';'.
    const std::string target = scratch.File("a b;touch injected $(id)");

    ASSERT_TRUE(mvImplementation::LaunchDetached("/usr/bin/touch", target));
    EXPECT_TRUE(HasNoChildProcess());
    // The launched program runs on its own, so the file may appear only after LaunchDetached has
    // returned.
    EXPECT_TRUE(WaitForFile(target));
    // Through a shell, touch would have made "a" in the scratch folder and "injected" in the
    // working directory.
    EXPECT_FALSE(DoesFileExist(scratch.File("a")));
    EXPECT_FALSE(DoesFileExist("injected"));
}

TEST(ProcessLauncher, MissingProgramLeavesNoZombie)
{
    // The answer is true although the program can't run: it doesn't tell whether the program was
    // found.
    EXPECT_TRUE(mvImplementation::LaunchDetached("/nonexistent/program", "argument"));
    EXPECT_TRUE(HasNoChildProcess());
}

} // namespace
