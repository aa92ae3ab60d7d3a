#include "game/start_conditions.h"
#include "game/user_folders.h"
#include "support/environment_variable_scope.h"
#include "support/faulty_folder.h"
#include "support/log_capture.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace
{

Vantorra::ContentSearch FoundContentAt(const std::string& folder)
{
    Vantorra::ContentSearch content;
    content.found = true;
    content.folder = folder;
    return content;
}

// Without the content, the player is told the search's message and the user-data folder is not even made;
// with it, the lock is taken, and a second copy is refused while the first holds it.
TEST(StartConditions, MayStartOnlyWithTheContentAndAsTheOnlyCopy)
{
    VantorraTest::ScratchFolder folder;
    VantorraTest::EnvironmentVariableScope config("XDG_CONFIG_HOME", folder.File("config").c_str());
    const std::string working = folder.Path() + "/";
    Vantorra::ContentSearch missing;
    missing.message = "Vantorra cannot find its content: the search's own words";
    Vantorra::UserFolderLock first;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Vantorra::MayStart(missing, first));
    EXPECT_EQ(missing.message + "\n", testing::internal::GetCapturedStderr());
    EXPECT_FALSE(VantorraTest::FileExists(folder.File("config")));

    EXPECT_TRUE(Vantorra::MayStart(FoundContentAt(working), first));
    EXPECT_TRUE(first.Problem().empty());
    Vantorra::UserFolderLock second;
    EXPECT_FALSE(Vantorra::MayStart(FoundContentAt(working), second));
    first.Release();
    EXPECT_TRUE(Vantorra::MayStart(FoundContentAt(working), second));
}

// Where no lock can be taken (a user-data folder below a plain file, a file system without locks), the game
// cannot tell a second copy from none: it starts, and the lock says why it holds nothing.
TEST(StartConditions, ALockThatCannotBeTakenLetsTheGameStart)
{
    VantorraTest::ScratchFolder folder;
    std::ofstream(folder.File("plain")) << "a file, not a folder";
    VantorraTest::EnvironmentVariableScope config("XDG_CONFIG_HOME", folder.File("plain/config").c_str());
    const std::string working = folder.Path() + "/";
    Vantorra::UserFolderLock lock;
    VantorraTest::StandardOutputCapture log;
    EXPECT_TRUE(Vantorra::MayStart(FoundContentAt(working), lock));
    log.Finish();
    EXPECT_NE(std::string::npos, lock.Problem().find("Not a directory")) << lock.Problem();
}

// The errno the lock call below fails with.
int sLockFailure = 0;

int FailingLockCall(int, int)
{
    errno = sLockFailure;
    return -1;
}

// Every lock fails with sLockFailure while it exists; the real call comes back however the test ends.
struct FailingLocks
{
    FailingLocks() { Vantorra::theFolderLockCall = FailingLockCall; }
    ~FailingLocks() { Vantorra::theFolderLockCall = flock; }
    FailingLocks(const FailingLocks&) = delete;
    FailingLocks& operator=(const FailingLocks&) = delete;
};

// Only EWOULDBLOCK means that another copy holds the lock. Any other failure of the lock call (ENOLCK where a
// network file system keeps no locks, EIO from a failing disk) means that no lock can be had here: a lone
// copy that took it for a second one could never be started at all. It starts, and its log line says why the
// folder is not locked.
TEST(StartConditions, OnlyALockHeldByAnotherCopyRefusesTheStart)
{
    using Result = Vantorra::UserFolderLock::Result;
    struct Case
    {
        int error;
        Result result;
        // Empty where the start is refused.
        const char* reason;
    };
    const Case cases[] = {
        {EWOULDBLOCK, Result::HeldByAnother, ""},
        {ENOLCK, Result::Unavailable, "No locks available"},
        {EIO, Result::Unavailable, "Input/output error"},
    };
    VantorraTest::ScratchFolder folder;
    VantorraTest::EnvironmentVariableScope config("XDG_CONFIG_HOME", folder.File("config").c_str());
    const std::string working = folder.Path() + "/";
    const std::string lockFile =
        folder.File("config") + "/Quillmoss/VantorraDemo/" + Vantorra::kUserFolderLockName;
    FailingLocks failing;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.error);
        sLockFailure = row.error;
        const bool refused = row.result == Result::HeldByAnother;
        VantorraTest::StandardOutputCapture log;
        Vantorra::UserFolderLock start;
        EXPECT_EQ(!refused, Vantorra::MayStart(FoundContentAt(working), start));
        Vantorra::UserFolderLock lock;
        EXPECT_EQ(row.result, lock.Take(Vantorra::GetUserDataFolder()));
        log.Finish();
        EXPECT_EQ(start.Problem(), lock.Problem());
        if (refused)
        {
            EXPECT_EQ("", lock.Problem());
            continue;
        }
        EXPECT_EQ("The user-data folder is not locked (cannot lock " + lockFile + ": " + row.reason +
                      "): a second copy of the game started on it would not be refused, and both would run.",
                  Vantorra::UnlockedFolderNote(start.Problem()));
    }
}

// On a read-only disk without the user-data folder, no lock can be taken: the game still starts (nothing can
// be saved there, which the saves log), and the log line says why the folder is not locked and that a second
// copy would not be refused.
TEST(StartConditions, AReadOnlyPlaceWithoutTheUserFolderStartsUnlockedAndTheLogSaysWhy)
{
    VantorraTest::ScratchFolder folder;
    const std::string working = folder.Path() + "/";
    ASSERT_EQ(0, mkdir((working + "config").c_str(), 0755));
    VantorraTest::EnvironmentVariableScope config("XDG_CONFIG_HOME", folder.File("config").c_str());
    VantorraTest::RunWithFaultyFolder(
        folder.File("config"), VantorraTest::FolderFault::ReadOnly,
        [&]
        {
            Vantorra::UserFolderLock lock;
            ASSERT_TRUE(Vantorra::MayStart(FoundContentAt(working), lock));
            const std::string note = Vantorra::UnlockedFolderNote(lock.Problem());
            EXPECT_EQ("The user-data folder is not locked (cannot open " + folder.File("config") +
                          "/Quillmoss/VantorraDemo/: No such file or directory; the folder cannot be made there: "
                          "Read-only file system): a second copy of the game started on it would not be "
                          "refused, and both would run.",
                      note);
            EXPECT_FALSE(VantorraTest::FileExists(folder.File("config/Quillmoss")));
        });
}

} // namespace
