/*
 * Reads whole files and replaces files through a temporary file and a rename. ReplaceFileContents
 * does the writing for both WriteFileContents and KeepFileCopy; the latter falls back on a hard
 * link through LinkAs. Temporary names carry the process id, and FindAbandonedTemporaryFiles later
 * uses it to tell leftovers from writes that another process may still have under way.
 */
#include "moravel/core/mv_binary_file_contents.h"

#include "moravel/core/mv_fatal_error.h"
#include "moravel/core/mv_regular_file.h"
#include "moravel/core/mv_string_utilities.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace Moravel
{
namespace Core
{

namespace
{

// Gives a folder that can be opened for syncing: "data/user.dat" gives "data", "/user.dat" gives
// "/" and a bare "user.dat" gives ".".
String FolderOf(const String& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == String::npos)
    {
        return ".";
    }
    return slash == 0 ? String("/") : path.substr(0, slash);
}

// A symbolic link is written through to the file it names, as truncating it in place would do.
String ResolveTarget(const String& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
    {
        return path;
    }
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
    {
        return path;
    }
    const String target(resolved);
    std::free(resolved);
    return target;
}

// "<target>.tmp.<pid>.<n>": a name no other write of this process uses, which start-up can tell as one.
String NextTemporaryPath(const String& target)
{
    static std::atomic<unsigned> sCounter{0};
    return target + ".tmp." + std::to_string(getpid()) + "." + std::to_string(sCounter++);
}

// O_EXCL refuses a name that exists, such as a leftover of an earlier process with the same id,
// and the next attempt takes the next counter value. Any other error ends the search at once with
// errno set.
int CreateTemporaryFile(const String& target, String& temporaryPath)
{
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        temporaryPath = NextTemporaryPath(target);
        const int fd =
            open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
        {
            return fd;
        }
    }
    return -1;
}

// write may take fewer bytes than asked: of 10 bytes it may take 4, and the loop goes on with the
// other 6. An interrupted call wrote nothing and is repeated.
bool WriteAll(int fd, const char* bytes, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A rename changes the folder, not the file, so the folder needs its own sync for the new name to
// survive a power loss. Failure is ignored because the rename has already taken effect.
void SyncFolder(const String& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        fsync(fd);
        close(fd);
    }
}

// Gives the file a second name, copy, in one step (a temporary name renamed over the copy).
bool LinkAs(const String& file, const String& copy)
{
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const String temporaryPath = NextTemporaryPath(copy);
        // link refuses a name that exists while rename replaces it, so the link is made under a
        // temporary name first.
        if (link(file.c_str(), temporaryPath.c_str()) != 0)
        {
            if (errno == EEXIST)
            {
                continue;
            }
            return false;
        }
        if (rename(temporaryPath.c_str(), copy.c_str()) != 0)
        {
            // unlink may overwrite errno, and the caller needs the reason the rename failed.
            const int error = errno;
            unlink(temporaryPath.c_str());
            errno = error;
            return false;
        }
        SyncFolder(FolderOf(copy));
        return true;
    }
    return false;
}

} // namespace

String ReadFileContents(const String& path, bool trimTrailingWhitespace)
{
    const std::vector<uint8> bytes = ReadBinaryFileContents(path);
    String contents(bytes.begin(), bytes.end());
    if (trimTrailingWhitespace)
    {
        TrimTrailingWhitespace(contents);
    }
    return contents;
}

std::vector<uint8> ReadBinaryFileContents(const String& path)
{
    // The largest possible limit means no size limit. The read status is dropped, so callers that
    // need it use ReadBinaryFileContentsUpTo.
    FileReadResult read = ReadRegularFile(path, std::numeric_limits<size_t>::max());
    return std::move(read.bytes);
}

bool ReadBinaryFileContentsUpTo(const String& path, size_t maximumSize, std::vector<uint8>& contents)
{
    FileReadResult read = ReadRegularFile(path, maximumSize);
    // The swap happens whatever the status, so the caller's earlier contents are gone even after a
    // failed read.
    contents.swap(read.bytes);
    return read.status == FileReadStatus::Read;
}

String TemporaryFileTarget(const String& name)
{
    // "<target>.tmp.<digits>.<digits>", as CreateTemporaryFile makes them.
    const size_t marker = name.rfind(".tmp.");
    // A marker at the very start would leave an empty target, which is also the answer for a name
    // that does not match.
    if (marker == String::npos || marker == 0)
    {
        return String();
    }
    // Skips the 5 characters of ".tmp.". For "user.dat.tmp.4711.0" this leaves "4711.0", which
    // splits into two runs of digits; "4711.0.bak" is rejected because "0.bak" is not all digits.
    const String numbers = name.substr(marker + 5);
    const size_t dot = numbers.find('.');
    const auto allDigits = [](const String& text)
    { return !text.empty() && text.find_first_not_of("0123456789") == String::npos; };
    if (dot == String::npos || !allDigits(numbers.substr(0, dot)) || !allDigits(numbers.substr(dot + 1)))
    {
        return String();
    }
    return name.substr(0, marker);
}

// Tries a real copy of the bytes first and turns to a hard link when the file is too large or the
// read or write fails.
bool KeepFileCopy(const String& path, const String& copy)
{
    if (Error::IsSavingStopped())
    {
        errno = ECANCELED;
        return false;
    }
    if (IsProtectedFromWrites(path))
    {
        errno = EPERM;
        return false;
    }
    // Files the game keeps copies of are small; a larger one is given a second name instead.
    const size_t kLargestCopy = 64u * 1024u * 1024u;
    std::vector<uint8> bytes;
    if (ReadBinaryFileContentsUpTo(path, kLargestCopy, bytes) &&
        mvImplementation::ReplaceFileContents(copy, reinterpret_cast<const char*>(bytes.data()),
                                              bytes.size()) == mvImplementation::FileReplaceResult::Replaced)
    {
        return true;
    }
    // The second name must go to the file itself, not to a symbolic link. If the link could not be
    // resolved, the path comes back unchanged and the regular file test below rejects it.
    const String file = ResolveTarget(path);
    struct stat info;
    if (lstat(file.c_str(), &info) != 0)
    {
        return false;
    }
    if (!S_ISREG(info.st_mode))
    {
        errno = EINVAL;
        return false;
    }
    return LinkAs(file, copy);
}

std::vector<String> FindAbandonedTemporaryFiles(const String& folder)
{
    std::vector<String> names;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
    {
        return names;
    }
    while (const dirent* entry = readdir(directory))
    {
        const String name = entry->d_name;
        if (TemporaryFileTarget(name).empty())
        {
            continue;
        }
        const size_t pidStart = name.rfind(".tmp.") + 5;
        const unsigned long long pid = std::strtoull(name.c_str() + pidStart, nullptr, 10);
        // To kill, process id 0 means the caller's own process group, and a number beyond pid_t
        // would change in the cast, so neither can be looked up.
        if (pid == 0 || pid > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max()))
        {
            continue;
        }
        // A process that still runs (or that belongs to another user, EPERM) may still be writing.
        const pid_t process = static_cast<pid_t>(pid);
        // Signal 0 sends nothing and only asks whether the process exists; ESRCH means it does
        // not.
        if (process == getpid() || (kill(process, 0) != 0 && errno == ESRCH))
        {
            names.push_back(name);
        }
    }
    closedir(directory);
    // readdir gives entries in no particular order, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool WriteFileContents(const String& path, const String& text)
{
    return mvImplementation::ReplaceFileContents(path, text.data(), text.size()) ==
           mvImplementation::FileReplaceResult::Replaced;
}

namespace mvImplementation
{

// OpenFailed means no temporary file was created; WriteFailed means one was and has been unlinked
// after a failed write, sync, close or rename.
FileReplaceResult ReplaceFileContents(const String& path, const char* bytes, size_t size)
{
    if (Error::IsSavingStopped())
    {
        errno = ECANCELED;
        return FileReplaceResult::OpenFailed;
    }
    if (IsProtectedFromWrites(path))
    {
        errno = EPERM;
        return FileReplaceResult::OpenFailed;
    }
    // No file name: there is nothing a temporary file could be renamed to.
    if (path.empty() || path.back() == '/')
    {
        return FileReplaceResult::OpenFailed;
    }
    const String target = ResolveTarget(path);
    String temporaryPath;
    const int fd = CreateTemporaryFile(target, temporaryPath);
    if (fd < 0)
    {
        return FileReplaceResult::OpenFailed;
    }

    // Keep the permissions of the file being replaced; a new file gets the usual 0666 less umask.
    struct stat old;
    // The mode given to open is reduced by the umask, so an old 0640 file would come back as 0644
    // under umask 022 without the fchmod.
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    {
        fchmod(fd, old.st_mode & 07777);
    }

    // The data is synced before the rename; otherwise a crash could leave the target's name on a
    // file whose bytes never reached the disk.
    bool written = WriteAll(fd, bytes, size) && fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is released even after a failed
    // write, and its own failure counts as a failed write too.
    written = (close(fd) == 0) && written;
    if (!written || rename(temporaryPath.c_str(), target.c_str()) != 0)
    {
        unlink(temporaryPath.c_str());
        return FileReplaceResult::WriteFailed;
    }
    SyncFolder(FolderOf(target));
    return FileReplaceResult::Replaced;
}

} // namespace mvImplementation

} // namespace Core
} // namespace Moravel
