#pragma once

// Helpers for the data-file tests: paths of the committed fixtures under tests/fixtures/data/ and
// listings of scratch folders.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace VantorraTest
{

// Found from this header's own location, so it works from any working directory.
inline std::string DataFixturePath(const std::string& name)
{
    const std::string header = __FILE__;
    const std::string supportFolder = header.substr(0, header.find_last_of('/'));
    const std::string testsFolder = supportFolder.substr(0, supportFolder.find_last_of('/'));
    return testsFolder + "/fixtures/data/" + name;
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
