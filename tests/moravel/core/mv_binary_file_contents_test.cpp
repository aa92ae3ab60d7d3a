/*
 * Exercises whole-file reading, replacing writes, kept copies and the search for leftover
 * temporary files, against real files in scratch folders. Plain reads answer a failure with an
 * empty result, while the bounded read, the write and the copy report it through a bool. Writes
 * are checked both by content and by folder listing, since a failed or finished write must leave
 * neither a damaged target nor a stray temporary file.
 */
#include "moravel/core/mv_binary_file_contents.h"
#include "support/child_process.h"
#include "support/data_fixtures.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Moravel::Core::ReadBinaryFileContents;
using Moravel::Core::ReadFileContents;
using Moravel::Core::WriteFileContents;
using VantorraTest::ScratchFolder;
using VantorraTest::WriteTextFile;

namespace
{

} // namespace

TEST(FileContents, ReadsEveryByteAndTrimsOnRequest)
{
    ScratchFolder folder;
    const std::string path = folder.File("shader.vert");
    // The explicit length of 14 keeps the zero byte and the "{}" after it; without it the string
    // would end at "main()".
    const std::string text = std::string("void main()\0{}", 14) + "  \t\n\n";
    WriteTextFile(path, text);

    EXPECT_EQ(text, ReadFileContents(path, false));
    // Trimming takes the spaces, tab and newlines off the end and stops at the brace, so the zero
    // byte inside survives.
    EXPECT_EQ(std::string("void main()\0{}", 14), ReadFileContents(path, true));
    const std::vector<uint8_t> bytes = ReadBinaryFileContents(path);
    EXPECT_EQ(std::vector<uint8_t>(text.begin(), text.end()), bytes);
}

TEST(FileContents, UnopenableFileGivesAnEmptyResult)
{
    ScratchFolder folder;
    EXPECT_EQ("", ReadFileContents(folder.File("missing.txt"), false));
    EXPECT_TRUE(ReadBinaryFileContents(folder.File("missing.bin")).empty());
    // A folder reads as empty text too, even though its path exists.
    EXPECT_EQ("", ReadFileContents(folder.Path(), true));
}

TEST(FileContents, BoundedReadTellsMissingOversizedAndEmptyFilesApart)
{
    ScratchFolder folder;
    WriteTextFile(folder.File("four.bin"), "ABCD");
    WriteTextFile(folder.File("empty.bin"), "");
    // Starts with old content, so the comparisons below show that a read replaces the vector and
    // does not append to it.
    std::vector<uint8_t> bytes{1, 2};

    // The limit is inclusive: four bytes fit a limit of 4.
    EXPECT_TRUE(Moravel::Core::ReadBinaryFileContentsUpTo(folder.File("four.bin"), 4, bytes));
    EXPECT_EQ((std::vector<uint8_t>{'A', 'B', 'C', 'D'}), bytes);
    EXPECT_TRUE(Moravel::Core::ReadBinaryFileContentsUpTo(folder.File("empty.bin"), 4, bytes));
    EXPECT_TRUE(bytes.empty());

    const std::string refused[] = {folder.File("missing.bin"), folder.Path()};
    for (const std::string& path : refused)
    {
        // Refilled on each pass, so an empty vector afterwards proves that the refusal cleared it.
        bytes = {1};
        EXPECT_FALSE(Moravel::Core::ReadBinaryFileContentsUpTo(path, 4, bytes)) << path;
        EXPECT_TRUE(bytes.empty()) << path;
    }
    bytes = {1};
    // One byte over the limit refuses the whole file; no shortened content is handed back.
    EXPECT_FALSE(Moravel::Core::ReadBinaryFileContentsUpTo(folder.File("four.bin"), 3, bytes));
    EXPECT_TRUE(bytes.empty());
}

// A FIFO with no writer would hold an ordinary open for good: every read refuses it at once, whatever it
// could have delivered.
TEST(FileContents, NoReadWaitsOnAPipe)
{
    ScratchFolder folder;
    const std::string path = folder.File("pipe");
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    VantorraTest::RunInChildProcess(
        [&]
        {
            std::vector<uint8_t> bytes{1};
            EXPECT_FALSE(Moravel::Core::ReadBinaryFileContentsUpTo(path, 64, bytes));
            EXPECT_TRUE(bytes.empty());
            EXPECT_EQ("", ReadFileContents(path, false));
            EXPECT_TRUE(ReadBinaryFileContents(path).empty());
        });
}

TEST(FileContents, WriteCreatesOrReplaces)
{
    ScratchFolder folder;
    const std::string path = folder.File("pending.zip");
    EXPECT_TRUE(WriteFileContents(path, "first, longer text"));
    EXPECT_EQ("first, longer text", VantorraTest::ReadTextFile(path));
    // Shorter than the first text, so a tail left over from the old content would show.
    EXPECT_TRUE(WriteFileContents(path, "second"));
    EXPECT_EQ("second", VantorraTest::ReadTextFile(path));
    EXPECT_TRUE(WriteFileContents(path, ""));
    EXPECT_EQ("", VantorraTest::ReadTextFile(path));
    // The target is the sole entry, so no temporary file outlives a successful write.
    EXPECT_EQ(std::vector<std::string>{"pending.zip"}, VantorraTest::FolderEntries(folder.Path()));
}

TEST(FileContents, FailedWriteReturnsFalseAndKeepsTheOldFile)
{
    ScratchFolder folder;
    const std::string path = folder.File("pending.zip");
    WriteTextFile(path, "old queue");
    {
        // The limit covers this inner scope alone. Writing 8192 bytes under a limit of 1024 fails,
        // and the checks after it run without the limit.
        VantorraTest::FileSizeLimitScope limit(1024);
        ASSERT_TRUE(limit.IsActive());
        EXPECT_FALSE(WriteFileContents(path, std::string(8192, 'n')));
    }
    EXPECT_EQ("old queue", VantorraTest::ReadTextFile(path));
    EXPECT_EQ(std::vector<std::string>{"pending.zip"}, VantorraTest::FolderEntries(folder.Path()));

    // Parent folders are not created, and a folder, a path ending in a slash and an empty path are
    // refused as targets.
    EXPECT_FALSE(WriteFileContents(folder.File("no/such/folder.txt"), "x"));
    EXPECT_FALSE(WriteFileContents(folder.Path(), "x"));
    EXPECT_FALSE(WriteFileContents(folder.Path() + "/", "x"));
    EXPECT_FALSE(WriteFileContents("", "x"));
}

// A kept copy holds the bytes as they were, apart from the file: a change written into the file later leaves
// it alone. Through a symbolic link the bytes of the file it names are copied, into a file of its own.
// Without room for a copy, the file itself (never the link) gets the copy's name, which takes no room; a
// save, which replaces the file, then leaves that name with the old bytes.
TEST(FileContents, AKeptCopyHoldsTheBytesAsTheyWere)
{
    ScratchFolder folder;
    const std::string file = folder.File("user.dat");
    WriteTextFile(file, "damaged bytes");
    ASSERT_TRUE(Moravel::Core::KeepFileCopy(file, file + ".damaged"));
    WriteTextFile(file, "written into the file");
    EXPECT_EQ("damaged bytes", VantorraTest::ReadTextFile(file + ".damaged"));

    const std::string target = folder.File("elsewhere.dat");
    const std::string link = folder.File("link.dat");
    WriteTextFile(target, "linked damage");
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
    ASSERT_TRUE(Moravel::Core::KeepFileCopy(link, link + ".damaged"));
    struct stat info;
    // lstat does not follow links, so a regular file here means that the copy is not itself a
    // link.
    ASSERT_EQ(0, lstat((link + ".damaged").c_str(), &info));
    EXPECT_TRUE(S_ISREG(info.st_mode));
    WriteTextFile(target, "written through the link");
    EXPECT_EQ("linked damage", VantorraTest::ReadTextFile(link + ".damaged"));

    const std::string full = folder.File("full.damaged");
    {
        // The source now holds 24 bytes, so a copy cannot be written under a limit of 4 and the
        // second name has to be used instead.
        VantorraTest::FileSizeLimitScope limit(4);
        ASSERT_TRUE(limit.IsActive());
        EXPECT_TRUE(Moravel::Core::KeepFileCopy(link, full));
    }
    struct stat named;
    ASSERT_EQ(0, lstat(full.c_str(), &info));
    // stat looks at the target itself and lstat at the new name. Equal inode numbers mean two
    // names for one file, not a copy with the same bytes.
    ASSERT_EQ(0, stat(target.c_str(), &named));
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(named.st_ino, info.st_ino) << "a second name for the file the link names";
    // The save goes through the link and puts a new file under the target's name. The old inode
    // keeps the name "full.damaged", and with it the old bytes.
    ASSERT_TRUE(WriteFileContents(link, "saved"));
    EXPECT_EQ("saved", VantorraTest::ReadTextFile(target));
    EXPECT_EQ("written through the link", VantorraTest::ReadTextFile(full));

    EXPECT_FALSE(Moravel::Core::KeepFileCopy(folder.File("missing"), folder.File("missing.damaged")));
    EXPECT_FALSE(Moravel::Core::KeepFileCopy(folder.Path(), folder.File("folder.damaged")));
    // A refused copy must not leave an empty file under the new name.
    EXPECT_FALSE(VantorraTest::FileExists(folder.File("missing.damaged")));
    EXPECT_FALSE(VantorraTest::FileExists(folder.File("folder.damaged")));
}

// A write killed mid-way leaves "<target>.tmp.<pid>.<n>" behind. Those of a process that no longer runs, or
// of this one, are abandoned; those of a running process may still be written.
TEST(FileContents, AbandonedTemporaryFilesAreThoseOfProcessesThatNoLongerRun)
{
    // Supplies the id of a process that is known to have ended, instead of guessing an unused
    // number.
    const pid_t child = fork();
    if (child == 0)
    {
        // _exit skips the exit handlers and stream flushing that the child inherited from the test
        // program.
        _exit(0);
    }
    ASSERT_GT(child, 0);
    // Until it is waited for, an ended child still holds its process id and could be taken for a
    // running one.
    waitpid(child, nullptr, 0);
    const std::string gone = std::to_string(child);
    const std::string self = std::to_string(getpid());

    ScratchFolder folder;
    // Process 1 is running, so its file must be left out. The other names left out lack a numeric
    // process id, the last number or a target before ".tmp".
    for (const std::string& name : std::vector<std::string>{"user.dat", "user.dat.tmp." + gone + ".0", "pending.zip.tmp." + self + ".12", "user.dat.tmp.1.0",
          "notes.tmp.x.0", "notes.tmp.7", ".tmp.9.9", "a.rec.7.new.tmp." + gone + ".3"})
    {
        WriteTextFile(folder.File(name), "bytes");
    }
    // Compared as a vector, so the order counts as well: the names come back sorted.
    const std::vector<std::string> expected = {"a.rec.7.new.tmp." + gone + ".3", "pending.zip.tmp." + self + ".12",
                                               "user.dat.tmp." + gone + ".0"};
    EXPECT_EQ(expected, Moravel::Core::FindAbandonedTemporaryFiles(folder.Path()));
    EXPECT_TRUE(Moravel::Core::FindAbandonedTemporaryFiles(folder.File("missing")).empty());

    // Just the final ".tmp.12.3" is removed; the dots and the number inside the target's own name
    // stay.
    EXPECT_EQ("a.rec.7.new", Moravel::Core::TemporaryFileTarget("a.rec.7.new.tmp.12.3"));
    // A name that does not fit the pattern has no target, which is told by an empty string. Both
    // numbers must be present and numeric, and the part before ".tmp" must not be empty.
    for (const char* name : {"user.dat", "notes.tmp.x.0", "notes.tmp.7", ".tmp.9.9", "a.tmp.1.", "a.tmp..1"})
    {
        EXPECT_EQ("", Moravel::Core::TemporaryFileTarget(name)) << name;
    }
}

