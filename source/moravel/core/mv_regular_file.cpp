/*
 * Reads whole regular files up to a size limit and keeps the set of paths that must not be
 * written. ReadRegularFile opens through OpenRegularFile, which turns away folders, FIFOs and
 * devices, then checks the reported size and reads with ReadUpTo, which enforces the limit again
 * on the bytes that arrive. Failures come back as a status and a readable reason. The protected
 * set is separate: it does nothing by itself, and writers have to ask IsProtectedFromWrites.
 */
#include "moravel/core/mv_regular_file.h"

#include "moravel/core/mv_error_report.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace Moravel
{
namespace Core
{

namespace
{

std::set<String> sProtectedPaths;

// Other errors, such as a missing permission or a file where a folder should be, must not pass as
// "not there", since a caller may then save anew.
FileReadStatus StatusOfFailedOpen(int error)
{
    return error == ENOENT ? FileReadStatus::Missing : FileReadStatus::Unreadable;
}

// Returns -1 so that an opener can fill in the problem and fail in one statement.
int Fail(FileReadResult& result, FileReadStatus status, const String& reason)
{
    result.status = status;
    result.reason = reason;
    return -1;
}

// The path as the file system resolves it (links followed), or the path itself where that fails.
String RealPathOf(const String& path)
{
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
    {
        return path;
    }
    const String real(resolved);
    std::free(resolved);
    return real;
}

// Reads to the end; false with errno set on a read error, or with contents one byte past the limit.
bool ReadUpTo(int fd, size_t maximumSize, std::vector<uint8>& contents)
{
    uint8 buffer[65536];
    for (;;)
    {
        const ssize_t count = read(fd, buffer, sizeof(buffer));
        // A signal interrupted the call before any data came; nothing is lost by reading again.
        if (count < 0 && errno == EINTR)
        {
            continue;
        }
        if (count < 0)
        {
            return false;
        }
        if (count == 0)
        {
            return true;
        }
        // The contents never exceed the limit at this point, so the subtraction cannot wrap. With
        // a limit of 10, 8 bytes held and 5 read, room is 2 and 3 bytes are added; the total of 11
        // tells the caller the file is too large. A file of exactly 10 bytes passes.
        const size_t room = maximumSize - contents.size();
        if (static_cast<size_t>(count) > room)
        {
            contents.insert(contents.end(), buffer, buffer + room + 1);
            return true;
        }
        contents.insert(contents.end(), buffer, buffer + count);
    }
}

} // namespace

String DescribeFileKind(unsigned mode)
{
    switch (mode & S_IFMT)
    {
    case S_IFDIR:
        return "a folder";
    case S_IFIFO:
        return "a FIFO";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device";
    case S_IFSOCK:
        return "a socket";
    default:
        return "not a regular file";
    }
}

// Uses a larger unit only when it divides evenly, so the text is exact: 1048576 gives "1 MiB",
// 1572864 gives "1536 KiB" and 1536 gives "1536 bytes".
String DescribeSize(uint64 bytes)
{
    const uint64 mebibyte = 1024u * 1024u;
    if (bytes >= mebibyte && bytes % mebibyte == 0)
    {
        return std::to_string(bytes / mebibyte) + " MiB";
    }
    if (bytes >= 1024u && bytes % 1024u == 0)
    {
        return std::to_string(bytes / 1024u) + " KiB";
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// On success the caller owns the descriptor and must close it; on failure the result is -1 and
// problem holds the status and reason.
int OpenRegularFile(const String& path, FileReadResult& problem)
{
    // Looked at before any open: opening a FIFO or a device may wait or act on the device.
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
    {
        const int error = errno;
        return Fail(problem, StatusOfFailedOpen(error), Error::ErrnoToString(error));
    }
    if (!S_ISREG(info.st_mode))
    {
        return Fail(problem, FileReadStatus::NotRegularFile, DescribeFileKind(info.st_mode));
    }
    // Non-blocking all the same: the path may have been swapped for a FIFO since.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        const int error = errno;
        return Fail(problem, StatusOfFailedOpen(error), Error::ErrnoToString(error));
    }
    // Asks the descriptor, not the path, so the check applies to the file actually opened.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        close(fd);
        return Fail(problem, FileReadStatus::NotRegularFile, DescribeFileKind(info.st_mode));
    }
    // Non-blocking mode was wanted just for the open; the reads that follow expect ordinary
    // blocking behaviour.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
    {
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

FileReadResult ReadRegularFile(const String& path, size_t maximumSize)
{
    FileReadResult result;
    const int fd = OpenRegularFile(path, result);
    if (fd < 0)
    {
        return result;
    }
    struct stat info;
    const bool sized = fstat(fd, &info) == 0;
    // Turns an oversized file away before reading it, and here the real size is known for the
    // message.
    if (sized && static_cast<uint64>(info.st_size) > maximumSize)
    {
        close(fd);
        result.status = FileReadStatus::TooLarge;
        result.size = static_cast<uint64>(info.st_size);
        result.reason = "larger than " + DescribeSize(maximumSize);
        return result;
    }
    // The size is a hint for the allocation only. A file that reports 0 is still read to its end.
    if (sized && info.st_size > 0)
    {
        result.bytes.reserve(static_cast<size_t>(info.st_size));
    }
    const bool whole = ReadUpTo(fd, maximumSize, result.bytes);
    // Saved before close, which may overwrite errno. It has meaning only when the read failed.
    const int error = errno;
    close(fd);
    if (!whole)
    {
        // A partial read is dropped, so bytes are handed out only with the status Read.
        result.bytes.clear();
        result.status = FileReadStatus::Unreadable;
        result.reason = Error::ErrnoToString(error);
        return result;
    }
    // The size reported here is the limit plus one, where reading stopped, not the file's full
    // length.
    if (result.bytes.size() > maximumSize)
    {
        // It grew while it was read.
        result.size = result.bytes.size();
        result.bytes.clear();
        result.status = FileReadStatus::TooLarge;
        result.reason = "larger than " + DescribeSize(maximumSize);
        return result;
    }
    result.status = FileReadStatus::Read;
    return result;
}

// Stores the path as given and as resolved, so protecting a link also covers its target under the
// target's own name.
void ProtectFromWrites(const String& path)
{
    sProtectedPaths.insert(path);
    sProtectedPaths.insert(RealPathOf(path));
}

bool IsProtectedFromWrites(const String& path)
{
    // Skips the file system lookup in the usual case where nothing is protected.
    if (sProtectedPaths.empty())
    {
        return false;
    }
    // The path is resolved only if its given spelling is not found, which catches another link or
    // a relative spelling of the same file.
    return sProtectedPaths.count(path) != 0 || sProtectedPaths.count(RealPathOf(path)) != 0;
}

void ForgetProtectedPaths()
{
    sProtectedPaths.clear();
}

} // namespace Core
} // namespace Moravel
