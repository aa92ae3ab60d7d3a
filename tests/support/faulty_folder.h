#pragma once

// Runs a piece of a test against a folder that cannot take new data, as on a full or a read-only disk.

#include <functional>
#include <string>

namespace VantorraTest
{

enum class FolderFault
{
    // Writes fail for want of space (ENOSPC).
    Full,
    // Nothing may be created, written, renamed or removed (EROFS).
    ReadOnly,
};

const char* FolderFaultName(FolderFault fault);

// Runs body in a child process of its own in which the folder and everything below it cannot take new data.
// The files already there stay readable: they are copied onto a small tmpfs that the child mounts over the
// folder in a mount namespace of its own (gone with the child), which is then filled up or made read-only.
// Where mounting is not allowed, the child gets a file-size limit of 0 instead (SIGXFSZ ignored), so every
// write of a byte fails, and a user who is not root also loses the write permission of the folders. The
// child's failed checks are printed to standard error and fail the test.
void RunWithFaultyFolder(const std::string& folder, FolderFault fault, const std::function<void()>& body);

} // namespace VantorraTest
