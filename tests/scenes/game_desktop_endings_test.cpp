// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include "game/user_folders.h"
#include "game/user_settings.h"
#include "support/game_child.h"
#include "support/hang_limit.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

using VantorraTest::ChildEnd;
using VantorraTest::GameChild;

// Once the desktop has ended the game, its shut-down takes a second or two; a game that ignores the desktop
// would otherwise be waited for until the hang limit.
constexpr std::chrono::seconds kEndingWatchdog{60};

// Settings as a player's hand wrote them: one line, which the game's own save never writes.
const char* const kSettingsByHand =
    "{\"music_volume\": 0.3, \"window_width\": 640, \"window_height\": 360}\n";

// What the desktop does to the running game, and how the game must end then.
struct DesktopEnding
{
    const char* name;
    const char* what;
    std::function<void(GameChild&)> act;
    int status;
    // In the game's log.
    const char* logLine;
};

// Names the case in the test's output.
void PrintTo(const DesktopEnding& ending, std::ostream* out)
{
    *out << ending.what;
}

void SendSignal(GameChild& game, int signal)
{
    ASSERT_EQ(0, kill(game.Pid(), signal));
}

void DestroyWindow(GameChild& game)
{
    XDestroyWindow(game.Desktop(), game.GameWindow());
    XSync(game.Desktop(), False);
}

void EndXServer(GameChild& game)
{
    game.CloseDesktop();
    VantorraTest::EndOwnXServer();
}

const DesktopEnding kEndings[] = {
    {"Terminated", "SIGTERM", [](GameChild& game) { SendSignal(game, SIGTERM); }, 0, "Clean shutdown."},
    {"HungUp", "SIGHUP", [](GameChild& game) { SendSignal(game, SIGHUP); }, 0, "Clean shutdown."},
    {"WindowDestroyed", "the window destroyed by another program", DestroyWindow, 0,
     "The game's window was destroyed by another program; the game closes."},
    {"XServerEnded", "the X server ended", EndXServer, 1, "The connection to the X display was lost"},
};

// A working folder that holds the content, and a user-data folder with the player's settings in it.
void PrepareFolders(const VantorraTest::ScratchFolder& scratch)
{
    std::string user;
    VantorraTest::PrepareGameFolders(scratch, user);
    std::ofstream(user + "user_settings.cfg") << kSettingsByHand;
}

bool Exists(const std::string& path)
{
    struct stat status = {};
    return stat(path.c_str(), &status) == 0;
}

// The settings were saved by the game at its end (its own layout, not the hand-written line) and keep what
// the player had; the profile was saved (there was none before) and reads back without damage.
void ExpectPlayerFilesSaved(const std::string& what)
{
    const std::string user = Vantorra::GetUserDataFolder();
    const std::string settings = VantorraTest::ReadTextFile(user + "user_settings.cfg");
    EXPECT_NE(kSettingsByHand, settings) << "the settings were not saved after " << what;
    Vantorra::LoadUserSettings();
    EXPECT_FLOAT_EQ(0.3f, Vantorra::GetUserSettings().music_volume) << what << ":\n" << settings;
    EXPECT_EQ(640, Vantorra::GetUserSettings().window_width) << what << ":\n" << settings;
    EXPECT_EQ(360, Vantorra::GetUserSettings().window_height) << what << ":\n" << settings;
    EXPECT_FALSE(Exists(user + "user_settings.cfg.damaged")) << what;

    const std::string profile = Vantorra::GetSavesFolder() + "user.dat";
    EXPECT_TRUE(Exists(profile)) << "the profile was not saved after " << what;
    EXPECT_FALSE(Exists(profile + ".damaged")) << what;
}

class GameDesktopEndings : public ::testing::TestWithParam<DesktopEnding>
{
};

// Whatever the desktop does to the running game (log-out, a closed terminal, kill, a window killed from
// outside, the X server gone), the game ends by itself without a signal, with the status and the log line
// the ending calls for, and with the player's settings and profile saved.
TEST_P(GameDesktopEndings, EndsWithoutASignalAndSavesThePlayerFiles)
{
    const DesktopEnding& ending = GetParam();
    VantorraTest::RunInOwnFreshProcess(
        [&ending]
        {
            VantorraTest::ScratchFolder scratch;
            PrepareFolders(scratch);
            GameChild game(scratch.File("output.txt"));
            ASSERT_TRUE(game.WaitUntilRunning());

            ending.act(game);
            const ChildEnd end = game.WaitForEnd(kEndingWatchdog, ending.what);
            ASSERT_TRUE(end.ended);
            EXPECT_FALSE(end.bySignal) << "status " << end.status << ":\n" << game.Output();
            EXPECT_EQ(ending.status, end.status) << game.Output();

            const std::string log =
                VantorraTest::ReadTextFile(Vantorra::GetDiagnosticsFolder() + "debug_log.txt");
            EXPECT_NE(std::string::npos, log.find(ending.logLine)) << log;
            // Only an end without the display is not clean.
            EXPECT_EQ(ending.status == 0, log.find("Clean shutdown.") != std::string::npos) << log;
            ExpectPlayerFilesSaved(ending.what);
        });
}

INSTANTIATE_TEST_SUITE_P(Desktop, GameDesktopEndings, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<DesktopEnding>& info)
                         { return std::string(info.param.name); });

// Whether the process has taken every signal sent to it (its handler ran, or the signal ended it).
bool HasTakenItsSignals(pid_t process)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    bool pending = false;
    while (std::getline(status, line))
    {
        if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos)
        {
            return true;
        }
        if ((line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) &&
            line.find_first_not_of("0\t ", 7) != std::string::npos)
        {
            pending = true;
        }
    }
    return !pending;
}

// The next event of the kind on the connection, waiting at most until the deadline; false without one.
bool NextEventOfType(Display* display, int type, XEvent& event,
                     std::chrono::steady_clock::time_point deadline)
{
    while (std::chrono::steady_clock::now() < deadline)
    {
        while (XPending(display) > 0)
        {
            XNextEvent(display, &event);
            if (event.type == type)
            {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A signal that asks the game to end while it is still opening (its window just made, its first frame not yet
// run) ends it as it does once it runs: status 0, "Clean shutdown." and the player's files saved. The X
// server is held from the moment the game creates its window, so the game waits at its next request, still
// opening, until its signal has reached it; only then does it go on.
TEST(GameDesktopEndingsWhileOpening, ASignalWhileTheGameOpensEndsItCleanly)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
    {
        SCOPED_TRACE(strsignal(signal));
        VantorraTest::RunInOwnFreshProcess(
            [signal]
            {
                VantorraTest::ScratchFolder scratch;
                PrepareFolders(scratch);
                Display* watcher = XOpenDisplay(nullptr);
                ASSERT_NE(nullptr, watcher);
                XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
                XSync(watcher, False);
                GameChild game(scratch.File("output.txt"));

                // The game starts its services before it makes its window: slow on a busy machine.
                const auto deadline = std::chrono::steady_clock::now() + VantorraTest::kHangLimit;
                XEvent created = {};
                ASSERT_TRUE(NextEventOfType(watcher, CreateNotify, created, deadline))
                    << "the game made no window:\n"
                    << game.Output();
                XGrabServer(watcher);
                XSync(watcher, False);
                ASSERT_EQ(0, kill(game.Pid(), signal));
                while (!HasTakenItsSignals(game.Pid()) && std::chrono::steady_clock::now() < deadline)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                XUngrabServer(watcher);
                XCloseDisplay(watcher);

                const ChildEnd end =
                    game.WaitForEnd(kEndingWatchdog, std::string(strsignal(signal)) + " while opening");
                ASSERT_TRUE(end.ended);
                EXPECT_FALSE(end.bySignal) << "status " << end.status << ":\n" << game.Output();
                EXPECT_EQ(0, end.status) << game.Output();
                const std::string log =
                    VantorraTest::ReadTextFile(Vantorra::GetDiagnosticsFolder() + "debug_log.txt");
                EXPECT_NE(std::string::npos, log.find("Clean shutdown.")) << log;
                ExpectPlayerFilesSaved(std::string(strsignal(signal)) + " while the game opened");
            });
    }
}

} // namespace
