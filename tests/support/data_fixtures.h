#pragma once

// Helpers for the data-file tests: paths of the committed fixtures under tests/fixtures/data/ and
// listings of scratch folders.

#include "support/test_paths.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace VantorraTest
{

// Found from the source tree's root, so it works from any working directory (a compiler cache
// may give __FILE__ as a path relative to the build folder).
inline std::string DataFixturePath(const std::string& name)
{
    return SourceDirectory() + "/tests/fixtures/data/" + name;
}

// Every file below a folder of tests/fixtures/ (a path relative to it), the hostile/ ones included, sorted.
inline std::vector<std::string> FixtureFilesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(SourceDirectory() + "/tests/fixtures/" + folder))
    {
        if (entry.is_regular_file())
        {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline bool IsHostileFixture(const std::string& path)
{
    return std::string::npos != path.find("/hostile/");
}

// What a reader owes a committed fixture: a hostile one is refused or reported, a well-formed one loads
// without a report.
inline void ExpectFixtureOutcome(const std::string& file, bool loaded, const std::vector<std::string>& reports)
{
    if (IsHostileFixture(file))
    {
        EXPECT_TRUE(!loaded || !reports.empty()) << file;
    }
    else
    {
        EXPECT_TRUE(loaded) << file;
        EXPECT_EQ(std::vector<std::string>(), reports) << file;
    }
}

// Names of the entries in a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace VantorraTest
