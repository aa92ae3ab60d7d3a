// The player's gamepad mappings file as the game meets it at its start; only with SDL's game controllers.
#if VANTORRA_SDL_GAMEPADS

// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include "game/user_folders.h"
#include "support/game_child.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;
using VantorraTest::GameChild;

// Far past any real database: some 500,000 mapping lines for this platform, each its own pad.
const size_t kHugeMappingsBytes = 50u * 1000 * 1000;

// Flushed to the disk before the game starts: its writing back must not slow the game down.
void WriteHugeMappingsFile(const std::string& path)
{
    {
        std::ofstream file(path, std::ios::binary);
        char line[160] = {};
        size_t written = 0;
        for (unsigned number = 0; written < kHugeMappingsBytes; ++number)
        {
            const int length = std::snprintf(line, sizeof(line),
                                             "05000000%08x0000%08x0000,Pad %u,a:b0,b:b1,x:b2,y:b3,leftx:a0,"
                                             "lefty:a1,platform:Linux,\n",
                                             number * 2654435761u, number, number);
            file.write(line, length);
            written += static_cast<size_t>(length);
        }
    }
    sync();
}

// A working folder with the content and a user folder of its own, with the huge file in it or not.
void PrepareMappingsFolders(const VantorraTest::ScratchFolder& scratch, bool hugeMappings)
{
    std::string user;
    VantorraTest::PrepareGameFolders(scratch, user);
    if (hugeMappings)
    {
        WriteHugeMappingsFile(user + "gamecontrollerdb.txt");
    }
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string GameLog()
{
    return VantorraTest::ReadTextFile(Vantorra::GetDiagnosticsFolder() + "debug_log.txt");
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++count;
    }
    return count;
}

// The seconds from a close sent as soon as the game's window shows until the game has ended: the pads open
// after the window shows and the close is taken in at the first frame, so this is what the pads add to the
// start, the first frame and the shut-down (not the launch before the window, which varies most on a busy
// machine). Run in the test's own process with its own X server.
double SecondsToEndOnAnEarlyClose(bool hugeMappings, std::string& log)
{
    VantorraTest::ScratchFolder scratch;
    PrepareMappingsFolders(scratch, hugeMappings);
    GameChild game(scratch.File("output.txt"));
    if (!game.WaitUntilRunning())
    {
        return 0.0;
    }
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(0, game.Close()) << game.Output();
    const double seconds = SecondsSince(start);
    log = GameLog();
    return seconds;
}

// A 50 MB mappings file is cut with one log line, and the game answers a close at once as it does without
// the file: the file adds at most a second to its start. The quicker of two runs each, alternating, so that
// a moment of a busy machine does not count.
TEST(GameGamepadMappings, AHugeMappingsFileAddsUnderASecondToTheStart)
{
    VantorraTest::RunInOwnFreshProcess(
        []
        {
            std::string plainLog;
            std::string hugeLog;
            double plain = 1e9;
            double huge = 1e9;
            for (int round = 0; round < 2; ++round)
            {
                plain = std::min(plain, SecondsToEndOnAnEarlyClose(false, plainLog));
                huge = std::min(huge, SecondsToEndOnAnEarlyClose(true, hugeLog));
            }
            std::printf("window to end on a close: %.2f s without a mappings file, %.2f s with a 50 MB one\n",
                        plain, huge);
            EXPECT_GT(plain, 0.0);
            EXPECT_LT(huge, plain + 1.0) << hugeLog;
            EXPECT_EQ(1u, Occurrences(hugeLog, "are cut after 8 MiB; the rest is not read.")) << hugeLog;
            EXPECT_EQ(0u, Occurrences(plainLog, "Gamepad mappings from")) << plainLog;
        });
}

// SIGTERM while the mappings are still being added ends the game as it does at any other time: status 0,
// a clean shut-down, within the seconds a shut-down takes.
TEST(GameGamepadMappings, SigtermWhileTheMappingsLoadEndsTheGameCleanly)
{
    VantorraTest::RunInOwnFreshProcess(
        []
        {
            VantorraTest::ScratchFolder scratch;
            PrepareMappingsFolders(scratch, true);
            GameChild game(scratch.File("output.txt"));
            ASSERT_TRUE(game.WaitUntilRunning());
            ASSERT_EQ(0, kill(game.Pid(), SIGTERM));
            const Clock::time_point signalled = Clock::now();
            const VantorraTest::ChildEnd end = game.WaitForEnd(std::chrono::seconds(60), "SIGTERM");
            const double seconds = SecondsSince(signalled);
            ASSERT_TRUE(end.ended);
            EXPECT_FALSE(end.bySignal) << game.Output();
            EXPECT_EQ(0, end.status) << game.Output();
            const std::string log = GameLog();
            EXPECT_NE(std::string::npos, log.find("Clean shutdown.")) << log;
            // The whole file takes longer than this to add: the signal came while it was being added.
            EXPECT_EQ(std::string::npos, log.find("10000 taken")) << log;
            EXPECT_LT(seconds, 10.0) << log;
        });
}

} // namespace

#endif
