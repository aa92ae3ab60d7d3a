#pragma once

// Whole-file reads and writes. Writes replace the target only once the new contents are
// safely on disk, so a failed write never costs the old file. After a fatal error (Error::StopSaving,
// mv_fatal_error.h) every write fails with errno ECANCELED without touching the disk.

#include "moravel/core/mv_types.h"

#include <vector>

namespace Moravel
{
namespace Core
{

// The whole file; empty when it cannot be opened or is no regular file (never waits on a FIFO or device).
String ReadFileContents(const String& path, bool trimTrailingWhitespace);
std::vector<uint8> ReadBinaryFileContents(const String& path);

// The whole file, for callers that must tell a missing, unreadable or oversized file from an empty one: false
// (and no contents) when the path does not open, is no regular file, a read fails or the file holds more
// than maximumSize bytes.
bool ReadBinaryFileContentsUpTo(const String& path, size_t maximumSize, std::vector<uint8>& contents);

// True only when the whole text reached the disk under the path.
bool WriteFileContents(const String& path, const String& text);


// Makes copy hold the bytes the file at path holds now (through a symbolic link, the bytes of the file it
// names), written like every save: a new file synced and renamed over the copy, so an older copy stays whole
// until the new one is. Where the copy cannot be written for want of room, the file itself (never a link)
// gets the copy's name as a second name instead, which takes no room: saves replace files rather than write
// into them, so that name keeps the bytes. False (errno set) when neither worked, or the path is no file.
bool KeepFileCopy(const String& path, const String& copy);
// The ending of the name under which a file that could not be read whole is kept before a save writes over
// it: "user.dat" is kept as "user.dat.damaged".
const char* const kDamagedCopySuffix = ".damaged";

// The temporary files that writes through ReplaceFileContents left in the folder when their process was
// killed mid-write: names "<target>.tmp.<pid>.<n>" of a process that no longer runs, or of this process
// (so call it only while this process has no write under way). Gives the names, without the folder.
std::vector<String> FindAbandonedTemporaryFiles(const String& folder);
// The name of the file a temporary file was to replace ("user.dat" for "user.dat.tmp.4711.0"); empty for a
// name that is not one of these temporary files.
String TemporaryFileTarget(const String& name);

namespace mvImplementation
{

enum class FileReplaceResult
{
    Replaced,
    OpenFailed,
    WriteFailed,
};

// Writes the bytes to a new file in the target's folder, syncs it and renames it over the target.
// On any failure the temporary file is removed and the target is left as it was.
FileReplaceResult ReplaceFileContents(const String& path, const char* bytes, size_t size);

} // namespace mvImplementation

} // namespace Core
} // namespace Moravel
