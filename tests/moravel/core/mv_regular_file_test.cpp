/*
 * Checks what happens when a path to be read holds something other than a readable file of modest
 * size. ReadRegularFile sorts paths into statuses with a reason text, and ReadPlayerFile turns
 * such trouble into an outcome: an oversized file is moved aside, while an unreadable one is left
 * in place and closed to later writes. That block and the notices for the player outlast the call
 * that caused them, so the order of reads, writes and checks matters. The tests that touch files
 * build them in a ScratchFolder of their own.
 */
#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_player_file.h"
#include "moravel/core/mv_regular_file.h"
#include "support/child_process.h"
#include "support/data_fixtures.h"
#include "support/ordinary_user.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using Moravel::Core::FileReadResult;
using Moravel::Core::FileReadStatus;
using Moravel::Core::PlayerFile;
using Moravel::Core::PlayerFileOutcome;
using Moravel::Core::ReadPlayerFile;
using Moravel::Core::ReadRegularFile;
using VantorraTest::ReadTextFile;
using VantorraTest::ScratchFolder;
using VantorraTest::WriteTextFile;

namespace
{

// Leaves a socket's name in the file system. It returns void because a failed ASSERT leaves a
// function by a plain return, which ends only this helper and not its caller.
void MakeSocket(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The length must be strictly smaller, so that at least one zero of the cleared address
    // remains after the copied path as its end mark.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    path.copy(address.sun_path, path.size());
    // Binding is what creates the name on disk. Closing the descriptor does not remove it, so the
    // socket is still there to be tested.
    ASSERT_EQ(0, bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
    close(fd);
}

// What stands at each name of the folder, made as a player's machine can leave it.
void MakeEveryKind(const ScratchFolder& folder)
{
    WriteTextFile(folder.File("file"), "{\"a\":1}");
    // This file and the next stand on either side of the 64-byte limit used by the test: 64 bytes
    // are still read, 65 are refused.
    WriteTextFile(folder.File("limit"), std::string(64, 'x'));
    WriteTextFile(folder.File("above"), std::string(65, 'x'));
    ASSERT_EQ(0, mkdir(folder.File("folder").c_str(), 0755));
    ASSERT_EQ(0, mkfifo(folder.File("fifo").c_str(), 0644));
    ASSERT_EQ(0, symlink(folder.File("fifo").c_str(), folder.File("link_to_fifo").c_str()));
    ASSERT_EQ(0, symlink("/dev/zero", folder.File("zero").c_str()));
    // A symbolic link may be made before its target exists, which lets these two point at each
    // other and never resolve.
    ASSERT_EQ(0, symlink(folder.File("loop_b").c_str(), folder.File("loop_a").c_str()));
    ASSERT_EQ(0, symlink(folder.File("loop_a").c_str(), folder.File("loop_b").c_str()));
    MakeSocket(folder.File("socket"));
}

} // namespace

TEST(RegularFile, TellsEveryKindOfPathApartWithoutWaiting)
{
    ScratchFolder folder;
    MakeEveryKind(folder);
    // Each row gives a name in the folder with the status, the reason and the number of bytes
    // expected from a read limited to 64. Links are judged by what they lead to, so link_to_fifo
    // is reported as a FIFO.
    const struct
    {
        const char* name;
        FileReadStatus status;
        const char* reason;
        size_t bytes;
    } rows[] = {
        {"file", FileReadStatus::Read, "", 7},
        {"limit", FileReadStatus::Read, "", 64},
        {"above", FileReadStatus::TooLarge, "larger than 64 bytes", 0},
        {"missing", FileReadStatus::Missing, "No such file or directory", 0},
        {"folder", FileReadStatus::NotRegularFile, "a folder", 0},
        // A FIFO with no writer: an ordinary open would wait here for good.
        {"fifo", FileReadStatus::NotRegularFile, "a FIFO", 0},
        {"link_to_fifo", FileReadStatus::NotRegularFile, "a FIFO", 0},
        // Read to its end, /dev/zero never ends.
        {"zero", FileReadStatus::NotRegularFile, "a character device", 0},
        {"socket", FileReadStatus::NotRegularFile, "a socket", 0},
        {"loop_a", FileReadStatus::Unreadable, "Too many levels of symbolic links", 0},
    };
    // The reads run in a child process, apart from the process of the test program.
    VantorraTest::RunInChildProcess(
        [&]
        {
            for (const auto& row : rows)
            {
                const FileReadResult read = ReadRegularFile(folder.File(row.name), 64);
                EXPECT_EQ(row.status, read.status) << row.name;
                EXPECT_EQ(row.reason, read.reason) << row.name;
                EXPECT_EQ(row.bytes, read.bytes.size()) << row.name;
            }
            // The size is still filled in for a file that is too large, although its bytes are not
            // handed over.
            EXPECT_EQ(65u, ReadRegularFile(folder.File("above"), 64).size);
        });
}

TEST(RegularFile, AFileTheUserMayNotReadIsUnreadableNotMissing)
{
    ScratchFolder folder;
    WriteTextFile(folder.File("user.dat"), "progress");
    VantorraTest::OpenToOrdinaryUser(folder.Path());
    // Mode 0 denies reading even to the owner, but root passes over it. The read is therefore done
    // as an ordinary user, or it could succeed.
    ASSERT_EQ(0, chmod(folder.File("user.dat").c_str(), 0));
    VantorraTest::RunAsOrdinaryUser(
        [&]
        {
            const FileReadResult read = ReadRegularFile(folder.File("user.dat"), 1024);
            EXPECT_EQ(FileReadStatus::Unreadable, read.status);
            EXPECT_EQ("Permission denied", read.reason);
            // The old bounded read took such a file for a missing one.
            std::vector<uint8_t> bytes;
            EXPECT_FALSE(Moravel::Core::ReadBinaryFileContentsUpTo(folder.File("user.dat"), 1024, bytes));
        });
}

TEST(PlayerFile, AnUnreadableFileIsReportedNoticedAndNeverWrittenOver)
{
    ScratchFolder folder;
    WriteTextFile(folder.File("user.dat"), "progress");
    // The second unusable path is of another kind: a FIFO with ordinary permissions, refused for
    // what it is and not for its mode.
    ASSERT_EQ(0, mkfifo(folder.File("user_settings.cfg").c_str(), 0644));
    VantorraTest::OpenToOrdinaryUser(folder.Path());
    ASSERT_EQ(0, chmod(folder.File("user.dat").c_str(), 0));
    VantorraTest::RunAsOrdinaryUser(
        [&]
        {
            // Starts with one byte, so that the check for emptiness shows that a failed read
            // clears the caller's buffer.
            std::vector<uint8_t> bytes{1};
            EXPECT_EQ(PlayerFileOutcome::Unusable,
                      ReadPlayerFile(PlayerFile{folder.File("user.dat"), "Progress", 1024}, bytes));
            EXPECT_TRUE(bytes.empty());
            EXPECT_EQ(PlayerFileOutcome::Unusable,
                      ReadPlayerFile(PlayerFile{folder.File("user_settings.cfg"), "Settings", 1024}, bytes));

            // Saves and the damaged-file copy both leave them alone for the rest of the run.
            errno = 0;
            // errno is set to 0 just before, so a value left by an earlier call cannot satisfy the
            // next check. EPERM also differs from EACCES, the usual error when a file's mode
            // denies access.
            EXPECT_FALSE(Moravel::Core::WriteFileContents(folder.File("user.dat"), "new player"));
            EXPECT_EQ(EPERM, errno);
            EXPECT_FALSE(Moravel::Core::WriteFileContents(folder.File("user_settings.cfg"), "{}"));
            EXPECT_FALSE(Moravel::Core::KeepFileCopy(folder.File("user_settings.cfg"),
                                                     folder.File("user_settings.cfg.damaged")));

            // There is one notice per failed read, in the order of the reads. The refused saves
            // and the refused copy above add none.
            const std::vector<std::string>& notices = Moravel::Core::GetPlayerFileNotices();
            ASSERT_EQ(2u, notices.size());
            EXPECT_EQ("Progress cannot be saved until this file can be read:\n" + folder.File("user.dat") +
                          "\nIt cannot be read: Permission denied.",
                      notices[0]);
            // The closing sentence depends on the cause: a system error is quoted after "It cannot
            // be read", while a wrong kind of path is named.
            EXPECT_EQ("Settings cannot be saved until this file can be read:\n" +
                          folder.File("user_settings.cfg") + "\nIt is a FIFO, not a file.",
                      notices[1]);
        });
    struct stat info;
    ASSERT_EQ(0, stat(folder.File("user.dat").c_str(), &info));
    // stat needs no read permission on the file itself. The 8 bytes are the length of "progress";
    // the refused text "new player" would have made 10.
    EXPECT_EQ(8, info.st_size);
    // lstat looks at the name itself without following a link, so a link put in place of the FIFO
    // would be noticed.
    ASSERT_EQ(0, lstat(folder.File("user_settings.cfg").c_str(), &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(PlayerFile, AFileAboveItsLimitIsMovedAsideWhole)
{
    ScratchFolder folder;
    // At 5000 bytes it passes the 4096 limit given below. The moved file must hold all 5000, not
    // just the part within the limit.
    const std::string garbage(5000, '\x9c');
    WriteTextFile(folder.File("pending.zip"), garbage);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(PlayerFileOutcome::MovedAside,
              ReadPlayerFile(PlayerFile{folder.File("pending.zip"), "Leaderboard times", 4096}, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(VantorraTest::FileExists(folder.File("pending.zip")));
    EXPECT_EQ(garbage, ReadTextFile(folder.File("pending.zip.damaged")));
    // Its place is free again: the next save writes a new file there.
    EXPECT_TRUE(Moravel::Core::WriteFileContents(folder.File("pending.zip"), "1 0\n"));
    // The read above ran in the test program's own process, so the remembered problems are dropped
    // before other tests run there.
    Moravel::Core::ForgetPlayerFileProblems();
}

TEST(PlayerFile, ShortensTheHomeFolder)
{
    const char* home = std::getenv("HOME");
    // With no home folder there is no prefix to replace, and "/" would be a prefix of every
    // absolute path.
    if (home == nullptr || std::string(home).empty() || std::string(home) == "/")
    {
        GTEST_SKIP() << "no home folder to shorten";
    }
    EXPECT_EQ("~/.config/x/user.dat", Moravel::Core::ShortenHomePath(std::string(home) + "/.config/x/user.dat"));
    EXPECT_EQ("/elsewhere/user.dat", Moravel::Core::ShortenHomePath("/elsewhere/user.dat"));
}
