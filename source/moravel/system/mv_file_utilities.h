#pragma once

// Files and folders. Nothing keeps a handle open between calls. Failures are answered through results or
// log lines; nothing here throws.

#include <string>
#include <vector>

namespace Moravel
{
namespace System
{

// Whether the path opens for reading (a folder opens too). The open never waits, whatever stands there; the
// player's own files are read through ReadRegularFile (mv_regular_file.h), which tells missing from unreadable.
bool DoesFileExist(const std::string& path);

bool DoesDirectoryExist(const std::string& path);

// Follows symbolic links; a missing or unreadable path is no directory.
bool IsDirectory(const std::string& path);

// Creates the folder and every missing parent with mode 0755; true when the folder exists afterwards.
// Failures are logged, never reported.
bool CreateDirectory(const std::string& path);

// Appends the path of every entry of the folder (not entering subfolders) in the file system's order;
// appends nothing when the folder cannot be listed.
void ListDirectory(const std::string& folder, std::vector<std::string>& entries);

// The absolute working directory, cleaned, with '/' appended.
std::string GetWorkingDirectory();

// Failures are logged as warnings.
void SetWorkingDirectory(const std::string& path);

// Removes the path and everything below it; failures are logged as warnings.
void DeleteDirectory(const std::string& path);

// Renames, replacing an existing file at the target; true on success.
bool MoveFile(const std::string& from, const std::string& to);

} // namespace System
} // namespace Moravel
