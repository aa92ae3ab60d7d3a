#include "game/user_folder_lock.h"
#include "support/child_process.h"
#include "support/faulty_folder.h"
#include "support/log_capture.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using Vantorra::UserFolderLock;
using Result = Vantorra::UserFolderLock::Result;

// A lock is held per opening of the file, so a second lock object in the same process stands for a second
// copy of the game as well as another process does.
TEST(UserFolderLock, OneHolderAtATimeAndTheNextTakesItAfterTheRelease)
{
    VantorraTest::ScratchFolder folder;
    const std::string path = folder.Path() + "/";
    UserFolderLock first;
    UserFolderLock second;
    EXPECT_EQ(Result::Taken, first.Take(path));
    EXPECT_TRUE(VantorraTest::FileExists(path + Vantorra::kUserFolderLockName));
    EXPECT_EQ(Result::HeldByAnother, second.Take(path));
    EXPECT_TRUE(second.Problem().empty());

    first.Release();
    EXPECT_EQ(Result::Taken, second.Take(path));
    {
        UserFolderLock third;
        EXPECT_EQ(Result::HeldByAnother, third.Take(path));
    }
    second.Release();
    EXPECT_EQ(Result::Taken, first.Take(path)) << "the lock file left from before is used again";
}

// A copy of the game that dies (killed, crashed) leaves no stale lock: the kernel lets go of it.
TEST(UserFolderLock, AKilledHolderLeavesNoStaleLock)
{
    VantorraTest::ScratchFolder folder;
    const std::string path = folder.Path() + "/";
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t holder = fork();
    if (holder == 0)
    {
        UserFolderLock lock;
        const char taken = (lock.Take(path) == Result::Taken) ? 'y' : 'n';
        (void)!write(ready[1], &taken, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char taken = 0;
    ASSERT_EQ(1, read(ready[0], &taken, 1));
    close(ready[0]);
    EXPECT_EQ('y', taken);

    UserFolderLock lock;
    EXPECT_EQ(Result::HeldByAnother, lock.Take(path));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(Result::Taken, lock.Take(path));
}

// A full or read-only folder still locks (the folder itself where the lock file cannot be made), so such a
// folder does not stop the game, and a second copy on it is still stopped.
TEST(UserFolderLock, AFullOrReadOnlyFolderIsStillLocked)
{
    VantorraTest::ScratchFolder folder;
    for (const VantorraTest::FolderFault fault :
         {VantorraTest::FolderFault::Full, VantorraTest::FolderFault::ReadOnly})
    {
        VantorraTest::RunWithFaultyFolder(folder.Path(), fault,
                                          [&folder, fault]
                                          {
                                              const std::string path = folder.Path() + "/";
                                              UserFolderLock first;
                                              UserFolderLock second;
                                              EXPECT_EQ(Result::Taken, first.Take(path))
                                                  << VantorraTest::FolderFaultName(fault) << ": "
                                                  << first.Problem();
                                              EXPECT_EQ(Result::HeldByAnother, second.Take(path))
                                                  << VantorraTest::FolderFaultName(fault);
                                          });
    }
}

TEST(UserFolderLock, AFolderThatCannotBeOpenedIsNoLockAndSaysWhy)
{
    VantorraTest::ScratchFolder folder;
    UserFolderLock lock;
    EXPECT_EQ(Result::Unavailable, lock.Take(folder.File("missing/")));
    EXPECT_NE(std::string::npos, lock.Problem().find("missing/")) << lock.Problem();
    EXPECT_NE(std::string::npos, lock.Problem().find("No such file or directory")) << lock.Problem();
}

} // namespace
