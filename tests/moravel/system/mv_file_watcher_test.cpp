/*
 * Checks that the watcher reports a file once for each look that finds its modification time later
 * than the recorded one. Tests write files, start watching them, shift their times and then call
 * GetChangedFiles, which also records the new time. The order matters: a shift made before
 * watching starts becomes part of the recorded time and is no change. Shifting times by whole
 * seconds avoids waiting for the file system's clock to move on.
 */
#include "moravel/system/mv_file_utilities.h"
#include "moravel/system/mv_file_watcher.h"
#include "support/log_capture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

using Moravel::System::FileWatcher;
using VantorraTest::ScratchFolder;
using VantorraTest::StandardOutputCapture;
using VantorraTest::WriteTextFile;

// Moves the file's modification time by the given amount from what it is now.
void ShiftWriteTime(const std::string& path, std::chrono::seconds shift)
{
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + shift);
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The search resumes after the whole match, so overlapping matches count once. The part must
    // not be empty, or the position would never advance and the loop would not end.
    for (size_t at = text.find(part); std::string::npos != at; at = text.find(part, at + part.size()))
    {
        ++count;
    }
    return count;
}

// Takes a copy, so temporaries can be passed and the caller's list keeps its order.
std::vector<std::string> Sorted(std::vector<std::string> paths)
{
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(FileWatcher, WatchingLogsOnceAndIgnoresMissingFiles)
{
    ScratchFolder scratch;
    const std::string file = scratch.File("watched.txt");
    WriteTextFile(file, "a");

    FileWatcher watcher;
    StandardOutputCapture capture;
    watcher.WatchFile(file);
    watcher.WatchFile(file);
    watcher.WatchFile(scratch.File("missing.txt"));
    const std::string output = capture.Finish();
    EXPECT_EQ(1u, CountOf(output, "Now watching file: " + file));
    // The bare prefix also counts one, which shows that neither the second call nor the missing
    // file logged a line.
    EXPECT_EQ(1u, CountOf(output, "Now watching file: "));

    // One entry: a change is reported once.
    ShiftWriteTime(file, std::chrono::seconds(5));
    EXPECT_EQ(std::vector<std::string>{file}, watcher.GetChangedFiles());
}

TEST(FileWatcher, ReportsAChangeOnceAndNotMovesIntoThePast)
{
    ScratchFolder scratch;
    const std::string file = scratch.File("data.json");
    WriteTextFile(file, "{}");

    FileWatcher watcher;
    watcher.WatchFile(file);
    // WatchFile records the current time, so a first look without a change is empty.
    EXPECT_TRUE(watcher.GetChangedFiles().empty());

    ShiftWriteTime(file, std::chrono::seconds(2));
    EXPECT_EQ(std::vector<std::string>{file}, watcher.GetChangedFiles());
    EXPECT_TRUE(watcher.GetChangedFiles().empty());

    // Two rewrites between looks give one report.
    ShiftWriteTime(file, std::chrono::seconds(1));
    ShiftWriteTime(file, std::chrono::seconds(1));
    EXPECT_EQ(std::vector<std::string>{file}, watcher.GetChangedFiles());

    // With T as the first time, the recorded one is now T+4 after shifts of 2, 1 and 1. This goes
    // to T-56, and the later 30 s forward only reaches T-26, still short of T+4.
    ShiftWriteTime(file, std::chrono::seconds(-60));
    EXPECT_TRUE(watcher.GetChangedFiles().empty());
    // The recorded time stayed at the later value: moving forward but not past it is no change either.
    ShiftWriteTime(file, std::chrono::seconds(30));
    EXPECT_TRUE(watcher.GetChangedFiles().empty());
}

TEST(FileWatcher, KeepsWorkingWhenAWatchedFileIsDeletedAndSeesItReturn)
{
    ScratchFolder scratch;
    const std::string doomed = scratch.File("doomed.png");
    const std::string other = scratch.File("other.png");
    WriteTextFile(doomed, "x");
    WriteTextFile(other, "y");

    FileWatcher watcher;
    watcher.WatchFile(doomed);
    watcher.WatchFile(other);

    ASSERT_EQ(0, std::remove(doomed.c_str()));
    ShiftWriteTime(other, std::chrono::seconds(3));
    // The deleted file must neither stop the look nor hide a change in the files after it.
    EXPECT_EQ(std::vector<std::string>{other}, watcher.GetChangedFiles());
    EXPECT_TRUE(watcher.GetChangedFiles().empty());

    WriteTextFile(doomed, "back");
    // The rewritten file could carry nearly the same time as the recorded one; 10 s ahead makes it
    // clearly later.
    ShiftWriteTime(doomed, std::chrono::seconds(10));
    EXPECT_EQ(std::vector<std::string>{doomed}, watcher.GetChangedFiles());
}

TEST(FileWatcher, FolderWatcherFiltersByExtensionAndRecursesOnRequest)
{
    ScratchFolder scratch;
    const std::string folder = scratch.File("content/");
    ASSERT_TRUE(Moravel::System::CreateDirectory(folder + "sub/"));
    WriteTextFile(folder + "a.json", "{}");
    WriteTextFile(folder + "b.png", "png");
    WriteTextFile(folder + "sub/c.json", "{}");

    const std::string scratchPath = scratch.Path();
    // GetFileExtension counts from the first dot of the whole path, so a dot in a folder name
    // would give an extension that never equals ".json".
    ASSERT_EQ(std::string::npos, scratchPath.find('.')) << "a dot in the folder path hides every extension";

    const std::vector<std::string> all = {folder + "a.json", folder + "b.png", folder + "sub/c.json"};
    const auto touchAll = [&all]
    {
        for (const std::string& path : all)
        {
            ShiftWriteTime(path, std::chrono::seconds(5));
        }
    };

    // The files must exist by now: the constructors pick the matching ones and record their times,
    // so the touch has to follow.
    FileWatcher flat(folder, ".json", false);
    FileWatcher deep(folder, ".json", true);
    touchAll();
    EXPECT_EQ(std::vector<std::string>{folder + "a.json"}, flat.GetChangedFiles());
    // Sorted on both sides because the order in which files are found is not part of the contract.
    EXPECT_EQ(Sorted({folder + "a.json", folder + "sub/c.json"}), Sorted(deep.GetChangedFiles()));

    // A folder given without its trailing '/' reaches the same files.
    FileWatcher deepWithoutSlash(scratch.File("content"), ".json", true);
    // This watcher was made after the first touch and recorded those times, so it needs a fresh
    // one.
    touchAll();
    EXPECT_EQ(Sorted({folder + "a.json", folder + "sub/c.json"}), Sorted(deepWithoutSlash.GetChangedFiles()));
}

TEST(FileWatcher, MissingFolderWatchesNothing)
{
    ScratchFolder scratch;
    FileWatcher watcher(scratch.File("absent/"), ".json", true);
    EXPECT_TRUE(watcher.GetChangedFiles().empty());
}

} // namespace
