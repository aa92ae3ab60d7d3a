#pragma once

// Paths of the committed data-file fixtures under tests/fixtures/data/.

#include <string>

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

} // namespace VantorraTest
