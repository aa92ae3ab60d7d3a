/*
 * Checks how paths are split and how their separators are cleaned. A table gives each path with
 * its expected parts, and one loop compares them all; the cleaning test covers the copying and the
 * in-place forms. Splitting works on the text alone, so none of these paths has to exist.
 */
#include "moravel/system/mv_path_utilities.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::System::CleanPath;
using Moravel::System::CleanPathInPlace;
using Moravel::System::GetFileExtension;
using Moravel::System::GetFilename;
using Moravel::System::GetPathDirectory;
using Moravel::System::IsCleanPath;
using Moravel::System::NormalizePath;

struct PathCase
{
    const char* path;
    const char* directory;
    const char* filename;
    const char* stem;
    const char* extension;
};

// Folder part, name with and without extension, and extension of each path.
const PathCase kPathCases[] = {
    {"a/b\\c.txt", "a/b\\", "c.txt", "c", ".txt"},
    {"file.txt", "", "file.txt", "file", ".txt"},
    {"dir/arch.tar.gz", "dir/", "arch.tar.gz", "arch", ".tar.gz"},
    {"data/x.png", "data/", "x.png", "x", ".png"},
    // Dots in folder names count for the extension.
    {"./data/x.png", "./data/", "x.png", "x", "./data/x.png"},
    {"folder/", "folder/", "", "", ""},
    {"dir/.hidden", "dir/", ".hidden", "", ".hidden"},
    {"plain", "", "plain", "plain", ""},
    {"", "", "", "", ""},
};

TEST(PathUtilities, SplitsPathsAtEitherSeparator)
{
    for (const PathCase& entry : kPathCases)
    {
        SCOPED_TRACE(entry.path);
        EXPECT_EQ(entry.directory, GetPathDirectory(entry.path));
        EXPECT_EQ(entry.filename, GetFilename(entry.path, true));
        EXPECT_EQ(entry.stem, GetFilename(entry.path, false));
        // The extension runs from the first dot of the whole path, so "dir/arch.tar.gz" gives
        // ".tar.gz" and not ".gz".
        EXPECT_EQ(entry.extension, GetFileExtension(entry.path));
    }
}

TEST(PathUtilities, CleaningTurnsEveryBackslashIntoSlash)
{
    const std::string messy = "a\\b\\\\c/d";
    EXPECT_FALSE(IsCleanPath(messy));
    // Each backslash is replaced one for one: two in a row become "//" and are not merged.
    EXPECT_EQ("a/b//c/d", CleanPath(messy));
    EXPECT_EQ("a/b//c/d", NormalizePath(messy));
    EXPECT_EQ("a\\b\\\\c/d", messy);

    std::string inPlace = messy;
    std::string& returned = CleanPathInPlace(inPlace);
    // The same string comes back by reference, not a copy.
    EXPECT_EQ(&inPlace, &returned);
    EXPECT_EQ("a/b//c/d", inPlace);
    EXPECT_TRUE(IsCleanPath(inPlace));
}

} // namespace
