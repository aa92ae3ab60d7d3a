// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include "game/game_version.h"
#include "game/user_folder_lock.h"
#include "game/user_folders.h"
#include "scenes/game_startup.h"
#include "support/hang_limit.h"
#include "support/log_capture.h"
#include "support/test_paths.h"
#include "support/x11_test_display.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

// The game as a player starts it, through the program's start-up (RunLoggedGame) in a child process of its
// own, with its output in a file; it runs in the working folder and with the environment of this process.
class GameChild
{
public:
    explicit GameChild(const std::string& outputPath) : mOutputPath(outputPath)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        mPid = fork();
        if (mPid == 0)
        {
            const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
            close(output);
            char program[] = "vantorra";
            char* arguments[] = {program, nullptr};
            const int status = Vantorra::RunLoggedGame(1, arguments);
            std::fflush(stdout);
            std::fflush(stderr);
            _exit(status);
        }
    }

    ~GameChild()
    {
        if (mPid > 0)
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }

    GameChild(const GameChild&) = delete;
    GameChild& operator=(const GameChild&) = delete;

    // Waits until the game's window is on the screen with the game's title, which the game gives it once it
    // has started its services and before its first frame. A window of another title is a message the game
    // shows instead (a refused start, an error): the wait fails at once, as it does when the game has ended.
    bool WaitUntilRunning()
    {
        const auto deadline = std::chrono::steady_clock::now() + VantorraTest::kHangLimit;
        const std::string title = Vantorra::GetVersionBanner();
        while (std::chrono::steady_clock::now() < deadline)
        {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid)
            {
                mPid = -1;
                ADD_FAILURE() << "the game ended (wait status " << status << ") before its window came:\n"
                              << Output();
                return false;
            }
            for (const Window window : ViewableWindows())
            {
                const std::string name = mPlayer.WindowName(window);
                if (name == title)
                {
                    mWindow = window;
                    return true;
                }
                if (!name.empty() && name != "Moravel Project")
                {
                    ADD_FAILURE() << "the game showed a window titled \"" << name
                                  << "\" instead of running:\n"
                                  << Output();
                    return false;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "the game's window did not come within the hang limit";
        return false;
    }

    // Closes the game's window as a window manager would and gives the status the game ends with.
    int Close()
    {
        mPlayer.SendDeleteWindow(mWindow);
        mPlayer.Sync();
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string Output() const { return VantorraTest::ReadTextFile(mOutputPath); }

private:
    std::vector<Window> ViewableWindows() const
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        std::vector<Window> windows;
        if (XQueryTree(mPlayer.Get(), DefaultRootWindow(mPlayer.Get()), &root, &parent, &children, &count) ==
            0)
        {
            return windows;
        }
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes = {};
            if (XGetWindowAttributes(mPlayer.Get(), children[i], &attributes) != 0 &&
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

    std::string mOutputPath;
    pid_t mPid = -1;
    VantorraTest::X11TestDisplay mPlayer;
    Window mWindow = 0;
};

// A working folder that holds the content, as the game is started from.
void EnterFolderWithContent(const VantorraTest::ScratchFolder& scratch)
{
    ASSERT_EQ(0, symlink((VantorraTest::SourceDirectory() + "/data").c_str(), scratch.File("data").c_str()));
    ASSERT_EQ(0, chdir(scratch.Path().c_str()));
}

// The running game holds the lock of its user-data folder until it ends, not only through its start checks:
// a second copy started at any time while it runs is refused.
TEST(GameStartup, TheRunningGameHoldsItsUserFolderLockUntilItEnds)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            VantorraTest::ScratchFolder scratch;
            EnterFolderWithContent(scratch);
            setenv("XDG_CONFIG_HOME", scratch.File("config").c_str(), 1);
            const std::string user = Vantorra::GetUserDataFolder();

            GameChild game(scratch.File("output.txt"));
            ASSERT_TRUE(game.WaitUntilRunning());
            Vantorra::UserFolderLock secondCopy;
            EXPECT_EQ(Vantorra::UserFolderLock::Result::HeldByAnother, secondCopy.Take(user))
                << secondCopy.Problem();
            EXPECT_EQ(0, game.Close()) << game.Output();
            EXPECT_EQ(Vantorra::UserFolderLock::Result::Taken, secondCopy.Take(user))
                << "after the game ended";
        });
}

// Where no lock can be taken (here a user-data folder below a plain file), a lone copy is not taken for a
// second one: it starts, says in its log that the folder is not locked, and runs until it is closed.
TEST(GameStartup, WithoutALockALoneCopyStartsAndSaysSo)
{
    VantorraTest::RunInOwnProcess(
        []
        {
            VantorraTest::ScratchFolder scratch;
            EnterFolderWithContent(scratch);
            std::ofstream(scratch.File("plain")) << "a file, not a folder";
            setenv("XDG_CONFIG_HOME", scratch.File("plain/config").c_str(), 1);

            GameChild game(scratch.File("output.txt"));
            ASSERT_TRUE(game.WaitUntilRunning());
            EXPECT_EQ(0, game.Close()) << game.Output();
            const std::string output = game.Output();
            EXPECT_NE(std::string::npos, output.find("not locked")) << output;
            EXPECT_EQ(std::string::npos, output.find(Vantorra::kAlreadyRunningMessage)) << output;
        });
}

} // namespace
