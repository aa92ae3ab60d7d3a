// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "support/game_child.h"

#include "game/game_version.h"
#include "game/user_folders.h"
#include "moravel/system/mv_file_utilities.h"
#include "scenes/game_startup.h"
#include "support/hang_limit.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace VantorraTest
{

// Leaves the process in the scratch folder with its own XDG_CONFIG_HOME, and does not put either
// back, so it suits a child process. The folder comes back through a parameter because ASSERT_EQ
// needs a function returning void. A failed assertion leaves only this function, so the caller
// must check for failures itself.
void PrepareGameFolders(const ScratchFolder& scratch, std::string& userFolder)
{
    ASSERT_EQ(0, symlink((ContentDirectory() + "/data").c_str(), scratch.File("data").c_str()));
    ASSERT_EQ(0, chdir(scratch.Path().c_str()));
    setenv("XDG_CONFIG_HOME", scratch.File("config").c_str(), 1);
    // Asked for after the variable is set, so that the path lies in the scratch folder.
    userFolder = Vantorra::GetUserDataFolder();
    std::filesystem::create_directories(userFolder);
}

namespace
{

// Looks only at direct children of the root window. Hidden windows and those whose attributes
// cannot be read are left out, and a failed query gives an empty list.
std::vector<Window> ViewableWindows(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
    {
        return windows;
    }
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes = {};
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable)
        {
            windows.push_back(children[i]);
        }
    }
    if (children != nullptr)
    {
        XFree(children);
    }
    return windows;
}

// Folds both kinds of end into one number as a shell does: exit code 3 gives 3, a kill by signal 9
// gives 128 + 9 = 137. bySignal tells a real exit code of 137 from the second.
ChildEnd EndOf(int waitStatus)
{
    ChildEnd end;
    end.ended = true;
    end.bySignal = WIFSIGNALED(waitStatus);
    end.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    return end;
}

} // namespace

GameChild::GameChild(const std::string& outputPath)
    : mOutputPath(outputPath), mPlayer(std::make_unique<X11TestDisplay>())
{
    // Text still buffered at the fork would be copied into the child and written a second time
    // from there.
    std::fflush(stdout);
    std::fflush(stderr);
    mPid = fork();
    if (mPid == 0)
    {
        const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Both streams share one open file and so one position, which keeps them from overwriting
        // each other.
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        close(output);
        char program[] = "vantorra";
        char* arguments[] = {program, nullptr};
        // The content is looked for in the working folder alone, as from a player's start there.
        Vantorra::ContentPlaces places;
        places.workingFolder = Moravel::System::GetWorkingDirectory();
        const int status = Vantorra::RunLoggedGame(1, arguments, places);
        std::fflush(stdout);
        std::fflush(stderr);
        // Ends without running the exit handlers and static destructors inherited from the test
        // program. That also skips stdio's own flush, hence the two calls above.
        _exit(status);
    }
}

GameChild::~GameChild()
{
    // The methods that reap the child set mPid to -1. Without this test kill would get -1, which
    // signals every process the user may signal.
    if (mPid > 0)
    {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
}

bool GameChild::WaitUntilRunning()
{
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    const std::string title = Vantorra::GetVersionBanner();
    while (std::chrono::steady_clock::now() < deadline)
    {
        int status = 0;
        // A child that has ended is reaped here and its id dropped, as the system may give that
        // number to another process.
        if (waitpid(mPid, &status, WNOHANG) == mPid)
        {
            mPid = -1;
            ADD_FAILURE() << "the game ended (wait status " << status << ") before its window came:\n"
                          << Output();
            return false;
        }
        for (const Window window : ViewableWindows(mPlayer->Get()))
        {
            const std::string name = mPlayer->WindowName(window);
            // The version banner as title is the sign that the game is running; Close later sends
            // its request to the window kept here.
            if (name == title)
            {
                mWindow = window;
                return true;
            }
            // An untitled window or one with this title counts as still starting, and polling goes
            // on. Any other title fails at once, without waiting out the hang limit.
            if (!name.empty() && name != "Moravel Project")
            {
                ADD_FAILURE() << "the game showed a window titled \"" << name << "\" instead of running:\n"
                              << Output();
                return false;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the game's window did not come within the hang limit";
    return false;
}

// Needs a successful WaitUntilRunning before it, which sets mWindow. The wait has no limit of its
// own, so a game that ignores the request blocks the test here.
int GameChild::Close()
{
    mPlayer->SendDeleteWindow(mWindow);
    mPlayer->Sync();
    int status = 0;
    waitpid(mPid, &status, 0);
    mPid = -1;
    return EndOf(status).status;
}

// Polls so that it can give up at the limit. After a timeout mPid is kept, so the destructor still
// kills the child. A default ChildEnd comes back both then and when the child was reaped earlier;
// only the timeout adds a failure.
ChildEnd GameChild::WaitForEnd(std::chrono::seconds limit, const std::string& what)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (mPid > 0)
    {
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid)
        {
            mPid = -1;
            return EndOf(status);
        }
        if (std::chrono::steady_clock::now() > deadline)
        {
            ADD_FAILURE() << "the game was still running " << limit.count() << " s after " << what << ":\n"
                          << Output();
            return ChildEnd();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ChildEnd();
}

std::string GameChild::Output() const
{
    // Read afresh at each call, so while the game runs this holds only what it has flushed so far.
    return ReadTextFile(mOutputPath);
}

} // namespace VantorraTest
