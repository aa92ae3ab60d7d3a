#pragma once

// Notices which of a set of files were rewritten since it last looked, so resources can be reloaded while the
// game runs. Paths are kept exactly as given; files enter through WatchFile or WatchFolder and never leave.

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace Moravel
{
namespace System
{

class FileWatcher
{
public:
    FileWatcher();

    // Watches every file below the folder whose extension (dot included) equals the filter.
    FileWatcher(const std::string& folder, const std::string& extensionFilter, bool recursive);

    ~FileWatcher() = default;

    // Watches an existing file not watched yet; anything else is ignored without a message.
    void WatchFile(const std::string& path);

    void WatchFolder(const std::string& folder, bool recursive);

    // The watched files whose modification time moved forward since the last look. A file that is missing or
    // unreadable is skipped and returned again once it reappears with a later time.
    std::vector<std::string> GetChangedFiles();

private:
    std::string mFolder;
    std::string mExtensionFilter;
    std::unordered_map<std::string, std::filesystem::file_time_type> mWatchedFiles;
};

} // namespace System
} // namespace Moravel
