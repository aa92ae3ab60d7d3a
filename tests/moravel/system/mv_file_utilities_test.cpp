/*
 * Runs the folder and file helpers against real paths in a scratch folder and checks both their
 * answers and what they log. StandardOutputCapture is started just before the call under test, and
 * Finish() hands back the text printed since then. Failure cases are made with ordinary files
 * standing where a folder is needed, or with paths that don't exist. The working directory belongs
 * to the whole process, so the test that changes it must put it back.
 */
#include "moravel/system/mv_file_utilities.h"
#include "support/log_capture.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

using Moravel::System::CreateDirectory;
using Moravel::System::DeleteDirectory;
using Moravel::System::DoesDirectoryExist;
using Moravel::System::DoesFileExist;
using Moravel::System::GetWorkingDirectory;
using Moravel::System::IsDirectory;
using Moravel::System::ListDirectory;
using Moravel::System::MoveFile;
using Moravel::System::SetWorkingDirectory;
using VantorraTest::ScratchFolder;
using VantorraTest::StandardOutputCapture;
using VantorraTest::WriteTextFile;

TEST(FileUtilities, CreateDirectoryMakesEveryMissingLevelQuietly)
{
    ScratchFolder scratch;
    const std::string nested = scratch.File("one/two/three/");

    StandardOutputCapture capture;
    EXPECT_TRUE(CreateDirectory(nested));
    EXPECT_EQ(std::string::npos, capture.Finish().find("Could not CreateDirectory"));
    EXPECT_TRUE(DoesDirectoryExist(scratch.File("one/two/three")));

    struct stat status;
    ASSERT_EQ(0, stat(scratch.File("one/two").c_str(), &status));
    // umask can only be read by setting it, so it is set to 0 and put back at once. New folders
    // get 0755 less the mask: 022 leaves 0755, 027 leaves 0750.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(0755u & ~mask, status.st_mode & 0777u);

    // Already there: the EEXIST branch answers true.
    EXPECT_TRUE(CreateDirectory(nested));
    EXPECT_TRUE(CreateDirectory(scratch.File("one")));
}

TEST(FileUtilities, CreateDirectoryOverAFileFailsAndSaysWhy)
{
    ScratchFolder scratch;
    const std::string file = scratch.File("taken");
    WriteTextFile(file, "x");

    StandardOutputCapture capture;
    // mkdir reports EEXIST for a plain file too, so that error counts as success only when a
    // folder is really there.
    EXPECT_FALSE(CreateDirectory(file));
    const std::string output = capture.Finish();
    EXPECT_NE(std::string::npos,
              output.find("mvInternalError: Could not CreateDirectory at \"" + file + "\"."));
    EXPECT_NE(std::string::npos, output.find("EEXIST however DoesDirectoryExist() returned false"));
}

TEST(FileUtilities, CreateDirectoryBelowAFileFailsWithTheSystemReason)
{
    ScratchFolder scratch;
    WriteTextFile(scratch.File("taken"), "x");

    StandardOutputCapture capture;
    // The parent "taken" is a file, so no level below it can be made and the system's ENOTDIR text
    // must reach the log.
    EXPECT_FALSE(CreateDirectory(scratch.File("taken/below/deeper")));
    const std::string output = capture.Finish();
    EXPECT_NE(std::string::npos, output.find("Error Code: Not a directory"));
}

TEST(FileUtilities, CreateDirectoryWithoutAnyParentFails)
{
    StandardOutputCapture capture;
    EXPECT_FALSE(CreateDirectory(""));
    EXPECT_NE(std::string::npos, capture.Finish().find("Could not CreateDirectory at \"\"."));
}

TEST(FileUtilities, ExistenceTestsTellFilesFoldersAndNothing)
{
    ScratchFolder scratch;
    const std::string file = scratch.File("file.txt");
    WriteTextFile(file, "data");
    const std::string missing = scratch.File("missing");

    EXPECT_TRUE(DoesFileExist(file));
    // DoesFileExist answers true for a folder as well; it tells whether something is at the path,
    // not what kind.
    EXPECT_TRUE(DoesFileExist(scratch.Path()));
    EXPECT_FALSE(DoesFileExist(missing));

    EXPECT_TRUE(DoesDirectoryExist(scratch.Path()));
    EXPECT_FALSE(DoesDirectoryExist(file));
    EXPECT_FALSE(DoesDirectoryExist(missing));

    EXPECT_TRUE(IsDirectory(scratch.Path()));
    EXPECT_FALSE(IsDirectory(file));
    EXPECT_FALSE(IsDirectory(missing));
    // A path below a plain file can't be looked up at all, and that failure must also read as "no
    // folder".
    EXPECT_FALSE(IsDirectory(file + "/below"));
}

TEST(FileUtilities, ListDirectoryJoinsWithOneSlashAndDoesNotDescend)
{
    ScratchFolder scratch;
    WriteTextFile(scratch.File("a.txt"), "a");
    ASSERT_TRUE(CreateDirectory(scratch.File("sub")));
    WriteTextFile(scratch.File("sub/inner.txt"), "b");

    std::vector<std::string> withoutSlash;
    ListDirectory(scratch.Path(), withoutSlash);
    // Directory entries come in no fixed order, so they are sorted before comparing.
    std::sort(withoutSlash.begin(), withoutSlash.end());
    EXPECT_EQ((std::vector<std::string>{scratch.File("a.txt"), scratch.File("sub")}), withoutSlash);

    // The entry already in the vector must survive: ListDirectory appends and doesn't clear. The
    // trailing slash on the folder must not give "//" in the joined paths.
    std::vector<std::string> withSlash = {"kept"};
    ListDirectory(scratch.Path() + "/", withSlash);
    std::sort(withSlash.begin(), withSlash.end());
    EXPECT_EQ((std::vector<std::string>{scratch.File("a.txt"), scratch.File("sub"), "kept"}), withSlash);

    std::vector<std::string> none;
    // A plain file or a missing folder adds nothing to the list.
    ListDirectory(scratch.File("a.txt"), none);
    ListDirectory(scratch.File("missing"), none);
    EXPECT_TRUE(none.empty());
}

TEST(FileUtilities, MoveFileReplacesTheTargetAndReportsFailure)
{
    ScratchFolder scratch;
    WriteTextFile(scratch.File("from"), "new");
    WriteTextFile(scratch.File("to"), "old");

    EXPECT_TRUE(MoveFile(scratch.File("from"), scratch.File("to")));
    EXPECT_FALSE(DoesFileExist(scratch.File("from")));
    EXPECT_EQ("new", VantorraTest::ReadTextFile(scratch.File("to")));

    // "from" went away with the first move, so this one has no source.
    EXPECT_FALSE(MoveFile(scratch.File("from"), scratch.File("again")));
}

TEST(FileUtilities, DeleteDirectoryRemovesEverythingBelowAndSurvivesMissingPaths)
{
    ScratchFolder scratch;
    ASSERT_TRUE(CreateDirectory(scratch.File("tree/branch/leaf")));
    WriteTextFile(scratch.File("tree/branch/file"), "x");

    DeleteDirectory(scratch.File("tree"));
    EXPECT_FALSE(DoesFileExist(scratch.File("tree")));

    // The second call finds nothing there; it must return quietly and leave the parent folder
    // alone.
    DeleteDirectory(scratch.File("tree"));
    EXPECT_TRUE(DoesDirectoryExist(scratch.Path()));
}

TEST(FileUtilities, WorkingDirectoryRoundTripsWithATrailingSlash)
{
    ScratchFolder scratch;
    const std::string original = GetWorkingDirectory();
    ASSERT_FALSE(original.empty());
    EXPECT_EQ('/', original.back());
    EXPECT_EQ('/', original.front());

    SetWorkingDirectory(scratch.Path());
    const std::string changed = GetWorkingDirectory();
    // Put back before the ASSERT below, which would leave the test early and strand later tests in
    // the scratch folder.
    SetWorkingDirectory(original);

    char resolved[4096];
    // The system reports the working directory with symbolic links resolved, so the scratch path
    // is resolved the same way before comparing.
    ASSERT_NE(nullptr, realpath(scratch.Path().c_str(), resolved));
    EXPECT_EQ(std::string(resolved) + "/", changed);
    EXPECT_EQ(original, GetWorkingDirectory());

    StandardOutputCapture capture;
    SetWorkingDirectory(scratch.File("missing"));
    EXPECT_NE(std::string::npos,
              capture.Finish().find("mvInternalWarning: Could not change the working directory"));
    // A failed change must leave the process where it was.
    EXPECT_EQ(original, GetWorkingDirectory());
}

} // namespace
