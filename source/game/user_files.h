#pragma once

// Care of the player's own files in the user-data folders: the copy kept of a file the game could not read
// whole before a save writes over it, and the removal of what saves left behind when a killed game never
// finished them. Main thread only.

#include <string>

namespace Vantorra
{

// Keeps the bytes the file holds now as path + ".damaged" (replacing an older copy) and logs why on channel
// "Gameplay": the reason says what could not be read. A path that is a symbolic link has the bytes of the
// file it names kept, since saves write through the link. Done before any save writes over the file; false
// (logged) when no copy could be made, as on a read-only disk, where the save fails too.
bool KeepDamagedCopy(const std::string& path, const std::string& reason);

// Removes, with a log line each, the temporary files that the game's saves left beside the settings (in the
// user-data folder and the working directory), the profile, the pending leaderboard queue (in the
// leaderboard folder, which must be set) and the ghosts when the game was killed mid-save. Files of a game
// that still runs are left alone. Start-up calls it before it reads any of those files.
void RemoveAbandonedSaveFiles();

} // namespace Vantorra
