// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include "game/game_version.h"
#include "game/user_folder_lock.h"
#include "game/user_folders.h"
#include "scenes/game_startup.h"
#include "support/game_child.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{

using VantorraTest::GameChild;

// A working folder that holds the content, as the game is started from.
void EnterFolderWithContent(const VantorraTest::ScratchFolder& scratch)
{
    ASSERT_EQ(0, symlink((VantorraTest::ContentDirectory() + "/data").c_str(), scratch.File("data").c_str()));
    ASSERT_EQ(0, chdir(scratch.Path().c_str()));
}

// The running game holds the lock of its user-data folder until it ends, not only through its start checks:
// a second copy started at any time while it runs is refused.
TEST(GameStartup, TheRunningGameHoldsItsUserFolderLockUntilItEnds)
{
    VantorraTest::RunInOwnFreshProcess(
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
    VantorraTest::RunInOwnFreshProcess(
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
