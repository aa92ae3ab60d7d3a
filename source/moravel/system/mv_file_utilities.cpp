/*
 * Wraps POSIX calls and std::filesystem so that each failure ends in a result or a log line.
 * Folder creation is a mutual recursion: CreateDirectory tries mkdir first and, when a parent is
 * missing, passes the path to CreateMissingParentThenFolder, which calls CreateDirectory on the
 * parent and then tries again. The std::filesystem calls take an error_code, which keeps their
 * file errors from being thrown. No state is shared between calls.
 */
#include "moravel/system/mv_file_utilities.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/system/mv_path_utilities.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace
{

const mode_t kFolderMode = 0755;

void LogCreateFailure(const std::string& path)
{
    Moravel::Core::LogInternal(1, "mvInternalError: Could not CreateDirectory at \"%s\".", path.c_str());
}

void LogCreateFailureWithCode(const std::string& path, int errorNumber)
{
    const std::string reason = Moravel::Core::Error::ErrnoToString(errorNumber);
    Moravel::Core::LogInternal(1, "mvInternalError: Could not CreateDirectory at \"%s\".\n\tError Code: %s",
                               path.c_str(), reason.c_str());
}

// Reached after mkdir answered ENOENT. With only "a" present, "a/b/c" first has "a/b" created
// through CreateDirectory, then the folder itself. Each level cuts the path at its last '/', so
// the recursion ends at an existing parent or at a text without a slash. An empty path ends there
// too and fails.
bool CreateMissingParentThenFolder(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
    {
        LogCreateFailure(path);
        return false;
    }

    // The failing level has already logged its own reason; each level above adds a line with its
    // longer path.
    if (!Moravel::System::CreateDirectory(path.substr(0, slash)))
    {
        LogCreateFailure(path);
        return false;
    }

    if (0 == mkdir(path.c_str(), kFolderMode))
    {
        return true;
    }

    // Copied at once, because the stat inside DoesDirectoryExist may overwrite errno before it is
    // logged.
    const int errorNumber = errno;
    // A trailing '/' names the folder the recursive call has just made.
    if (EEXIST == errorNumber && Moravel::System::DoesDirectoryExist(path))
    {
        return true;
    }
    LogCreateFailureWithCode(path, errorNumber);
    return false;
}

} // namespace

bool Moravel::System::DoesFileExist(const std::string& path)
{
    // Never waits: a FIFO with no writer opens at once without blocking, and no device becomes our terminal.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
    {
        return false;
    }
    close(descriptor);
    return true;
}

bool Moravel::System::DoesDirectoryExist(const std::string& path)
{
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat status;
    return 0 == stat(path.c_str(), &status) && S_ISDIR(status.st_mode);
}

bool Moravel::System::IsDirectory(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool Moravel::System::CreateDirectory(const std::string& path)
{
    // Trying mkdir before looking keeps the common case to one call and leaves no gap between a
    // check and the creation.
    if (0 == mkdir(path.c_str(), kFolderMode))
    {
        return true;
    }

    const int errorNumber = errno;
    // EEXIST only says that the name is taken, possibly by a plain file, so success still depends
    // on what stands there.
    if (EEXIST == errorNumber)
    {
        if (DoesDirectoryExist(path))
        {
            return true;
        }
        Core::LogInternal(
            1,
            "mvInternalError: Could not CreateDirectory at \"%s\".\n\tError Code: EEXIST however "
            "DoesDirectoryExist() returned false.\n\t[The path exists already but is not a "
            "directory].",
            path.c_str());
        return false;
    }

    if (ENOENT == errorNumber)
    {
        return CreateMissingParentThenFolder(path);
    }

    LogCreateFailureWithCode(path, errorNumber);
    return false;
}

void Moravel::System::ListDirectory(const std::string& folder, std::vector<std::string>& entries)
{
    if (!DoesDirectoryExist(folder))
    {
        return;
    }

    // Keeps joined paths free of a doubled slash: both "res" and "res/" give "res/a.png".
    const bool endsWithSlash = !folder.empty() && '/' == folder.back();
    std::error_code error;
    // The increment that takes an error_code replaces ++, which would throw. If reading fails
    // midway, the loop stops and the entries appended so far stay in the vector.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        entries.push_back(endsWithSlash ? folder + name : folder + "/" + name);
    }
}

std::string Moravel::System::GetWorkingDirectory()
{
    std::error_code error;
    std::string directory = std::filesystem::current_path(error).string();
    // On failure current_path returns an empty path, so without this check the result would be
    // "/", which names the root folder.
    if (error)
    {
        Core::LogInternal(2, "mvInternalWarning: Could not read the working directory: %s\n",
                          error.message().c_str());
        return std::string();
    }
    directory += "/";
    return CleanPath(directory);
}

void Moravel::System::SetWorkingDirectory(const std::string& path)
{
    std::error_code error;
    std::filesystem::current_path(path, error);
    if (error)
    {
        Core::LogInternal(2, "mvInternalWarning: Could not change the working directory to \"%s\": %s\n",
                          path.c_str(), error.message().c_str());
    }
}

void Moravel::System::DeleteDirectory(const std::string& path)
{
    std::error_code error;
    // A path that does not exist is no error here, so nothing is logged for it. A symbolic link is
    // removed itself, not what it points to.
    std::filesystem::remove_all(path, error);
    if (error)
    {
        Core::LogInternal(2, "mvInternalWarning: Could not delete \"%s\": %s\n", path.c_str(),
                          error.message().c_str());
    }
}

bool Moravel::System::MoveFile(const std::string& from, const std::string& to)
{
    // rename does not copy data, so a move between two file systems fails and returns false.
    return 0 == std::rename(from.c_str(), to.c_str());
}
