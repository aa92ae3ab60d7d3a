#pragma once

// A private folder for a fuzz target's files, made once and removed when the target exits, and the way a
// target stops at a broken property: the property's text on standard error, then abort, which libFuzzer
// turns into a kept input.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace VantorraFuzz
{

inline std::string MakeScratchFolder(const char* name)
{
    static std::string folder;
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
    if (nullptr == mkdtemp(pattern.data()))
    {
        std::perror("mkdtemp");
        std::abort();
    }
    folder = pattern;
    std::atexit(
        []
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
    return folder;
}

inline void StopIfBroken(const std::string& broken)
{
    if (!broken.empty())
    {
        std::fprintf(stderr, "%s\n", broken.c_str());
        std::abort();
    }
}

} // namespace VantorraFuzz
