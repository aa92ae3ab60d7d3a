/*
 * Keeps a map from path to last seen modification time and reports files whose time has grown.
 * WatchFolder lists a folder, descends into subfolders if asked, and passes files with the
 * matching extension to WatchFile, which stores the starting time. GetChangedFiles compares
 * against that time and moves it forward. Files created in a folder later are not noticed until
 * WatchFolder runs again.
 */
#include "moravel/system/mv_file_watcher.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/system/mv_file_utilities.h"
#include "moravel/system/mv_path_utilities.h"

#include <system_error>

Moravel::System::FileWatcher::FileWatcher() {}

Moravel::System::FileWatcher::FileWatcher(const std::string& folder, const std::string& extensionFilter,
                                          bool recursive)
    : mFolder(folder), mExtensionFilter(extensionFilter)
{
    // The filter must already be set here, since WatchFolder compares every file against it.
    WatchFolder(folder, recursive);
}

void Moravel::System::FileWatcher::WatchFile(const std::string& path)
{
    // A path already in the map keeps its stored time, so watching it again cannot hide a change
    // that has not been reported yet.
    if (!DoesFileExist(path) || mWatchedFiles.end() != mWatchedFiles.find(path))
    {
        return;
    }

    std::error_code error;
    const std::filesystem::file_time_type writeTime = std::filesystem::last_write_time(path, error);
    if (error)
    {
        return;
    }

    Core::ScopedLogEntry("mvInternal", 3) << "Now watching file: " << path;

    mWatchedFiles.emplace(path, writeTime);
}

void Moravel::System::FileWatcher::WatchFolder(const std::string& folder, bool recursive)
{
    std::vector<std::string> entries;
    ListDirectory(folder, entries);

    for (const std::string& entry : entries)
    {
        if (IsDirectory(entry))
        {
            const std::string name = entry.substr(entry.rfind('/') + 1);
            if (recursive && "." != name && ".." != name)
            {
                // The entry path already joins folder and name, also for a folder given without its '/'.
                WatchFolder(entry + "/", true);
            }
        }
        else if (GetFileExtension(entry) == mExtensionFilter)
        {
            WatchFile(entry);
        }
    }
}

std::vector<std::string> Moravel::System::FileWatcher::GetChangedFiles()
{
    std::vector<std::string> changedFiles;
    for (auto& watched : mWatchedFiles)
    {
        std::error_code error;
        const std::filesystem::file_time_type writeTime =
            std::filesystem::last_write_time(watched.first, error);
        // Strictly later only: a file replaced by one with an older time is not reported.
        if (!error && writeTime > watched.second)
        {
            // Storing the new time makes one rewrite appear in one result only; the next call
            // compares against it.
            watched.second = writeTime;
            changedFiles.push_back(watched.first);
        }
    }
    return changedFiles;
}
