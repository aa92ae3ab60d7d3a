#pragma once

// The one way the game reads a file a player may have put anything in place of: only a regular file is
// read, never through an open that can wait (a FIFO with no writer, a device), and never more than a limit
// fitting the file's kind. Paths the game found it must not write over are kept here too, so every save
// (ReplaceFileContents) refuses them for the rest of the run.

#include "moravel/core/mv_types.h"

#include <vector>

namespace Moravel
{
namespace Core
{

enum class FileReadStatus : uint8
{
    Read,           // the whole file is in the result
    Missing,        // nothing there (ENOENT, or a folder on the way is missing)
    NotRegularFile, // a folder, FIFO, device or socket, or a link to one
    Unreadable,     // there, but open or read failed: permission, an I/O error, a link loop
    TooLarge,       // a regular file above the limit; nothing of it was kept
};

struct FileReadResult
{
    FileReadStatus status = FileReadStatus::Missing;
    std::vector<uint8> bytes;
    // What stands in the way, for a message: "a FIFO", "Permission denied", "larger than 1 MiB".
    String reason;
    // The file's size for TooLarge (what stat gave, or more than the limit for a file that grew).
    uint64 size = 0;
};

// Reads the file whole when it is a regular file of at most maximumSize bytes.
FileReadResult ReadRegularFile(const String& path, size_t maximumSize);

// Opens a regular file for reading, or gives -1 with the result's status and reason set. The descriptor is
// blocking again once it is known to be a regular file; the caller closes it.
int OpenRegularFile(const String& path, FileReadResult& problem);

// "a folder", "a FIFO", "a character device", "a block device", "a socket" or "not a regular file".
String DescribeFileKind(unsigned mode);

// "1 MiB", "512 KiB" or "300 bytes".
String DescribeSize(uint64 bytes);

// A path this run must leave as it is: every later ReplaceFileContents of it (or of what a link there
// names) fails with EPERM, and KeepFileCopy makes no copy beside it. Main thread only.
void ProtectFromWrites(const String& path);
bool IsProtectedFromWrites(const String& path);
// Tests and a new session only.
void ForgetProtectedPaths();

} // namespace Core
} // namespace Moravel
