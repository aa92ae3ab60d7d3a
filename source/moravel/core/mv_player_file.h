#pragma once

// The rule every file the player keeps is read by (settings, profile, ghosts, the leaderboard queue, the
// diagnostics layout, the pad mappings), so that no reader can forget a case:
// - missing (ENOENT) is the only "not there": the caller uses its defaults and may save anew;
// - a folder, FIFO, device or socket in its place, or a file that cannot be read (permission, I/O error, a
//   link loop) is reported on stderr and in the log with the path and the reason, is never written over in
//   this run (ProtectFromWrites) and leaves a notice for the title screen; the caller uses its defaults;
// - a file above its kind's size limit is moved aside as "<path>.damaged" with all its bytes (a rename keeps
//   any size); the caller uses its defaults.
// Main thread only.

#include "moravel/core/mv_types.h"

#include <vector>

namespace Moravel
{
namespace Core
{

struct PlayerFile
{
    String path;
    // What the player loses while it cannot be read, as the notice's subject: "Settings", "Progress".
    const char* subject;
    size_t largestSize;
};

enum class PlayerFileOutcome : uint8
{
    Read,       // bytes hold the whole file
    Missing,    // nothing there
    Unusable,   // reported and protected; use the defaults
    MovedAside, // too large, now "<path>.damaged"; use the defaults
};

PlayerFileOutcome ReadPlayerFile(const PlayerFile& file, std::vector<uint8>& bytes);

// One notice per file this run found unusable, in the order found, for the player to read on screen: three
// lines (what cannot be saved, the file, what is wrong with it) parted by newlines.
const std::vector<String>& GetPlayerFileNotices();

// The path as a player reads it: the home folder as "~".
String ShortenHomePath(const String& path);

// Tests only: forgets the notices and the protected paths.
void ForgetPlayerFileProblems();

} // namespace Core
} // namespace Moravel
